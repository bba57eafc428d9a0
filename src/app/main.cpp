// vantrel: the window program.
#include "launcher.h"
#include "main_form.h"
#include "qt_prompter.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel2012"));
    // Closing or minimising hides the window in the tray; only the exit command ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::unique_ptr<vantrel::Launcher> launcher = vantrel::systemLauncher();
    // Boxes belong to the application, not to the window: they show while it is hidden too.
    vantrel::QtPrompter prompter(nullptr);
    vantrel::TMainForm MainForm(QCoreApplication::applicationDirPath(), prompter, *launcher);
    MainForm.show();
    return QApplication::exec();
}
