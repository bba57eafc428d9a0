// Test helper: copies a text as the window's copy commands do, as a password (with its mark) or as
// an account name, holds the clipboard for a while, then ends, clearing a password still there.
// Usage: clipboard_copier secret|text TEXT (on a real X display: clipboard managers watch it)
#include "secret_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>

using namespace vantrel;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3 || (arguments[1] != u"secret" && arguments[1] != u"text"))
        return 2;
    SecretClipboard clipboard(QApplication::clipboard());
    if (arguments[1] == u"secret")
        clipboard.copySecret(arguments[2]);
    else
        clipboard.copyText(arguments[2]);
    // Long enough for a clipboard manager to ask for the text and its formats.
    QTimer::singleShot(1500, &app, &QApplication::quit);
    return QApplication::exec();
}
