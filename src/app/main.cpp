// vantrel: the window program.
#include "core_dumps.h"
#include "launcher.h"
#include "main_form.h"
#include "qt_prompter.h"
#include "qt_translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Before anything holds a password.
    vantrel::forbidCoreDumps();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel2012"));
    // Closing or minimising hides the window in the tray; only the exit command ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    vantrel::installQtTranslations(app);

    const std::unique_ptr<vantrel::Launcher> launcher = vantrel::systemLauncher();
    // Boxes belong to the application, not to the window: they show while it is hidden too.
    vantrel::QtPrompter prompter(nullptr);
    vantrel::TMainForm MainForm(QCoreApplication::applicationDirPath(), prompter, *launcher);
    MainForm.show();
    return QApplication::exec();
}
