// vantrel: the window program.
#include "core_dumps.h"
#include "data_folder.h"
#include "error_guard.h"
#include "heap_reuse.h"
#include "launcher.h"
#include "main_form.h"
#include "program_help.h"
#include "qt_prompter.h"
#include "single_instance.h"
#include "texts.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    if (const std::optional<int> answered = vantrel::answerHelpOrVersion(argc, argv))
        return *answered;
    // Before anything holds a password.
    vantrel::forbidCoreDumps();
    vantrel::keepFreedHeapForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel2012"));
    // Closing or minimising hides the window in the tray; only the exit command ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // The window speaks Chinese whatever the system's language.
    vantrel::installTexts(app, QLocale(QLocale::Chinese));

    // Beside the program for a portable copy; in the user's data folder when installed.
    const QString appFolder = vantrel::dataFolderFor(QCoreApplication::applicationDirPath());
    // Boxes belong to the application, not to the window: they show while it is hidden too.
    vantrel::QtPrompter prompter(nullptr);
    // One writer per folder: a second start raises the window that has the folder, then ends.
    vantrel::SingleInstance instance(appFolder);
    if (const auto start = instance.claim(prompter); start != vantrel::SingleInstance::Start::Open)
        return start == vantrel::SingleInstance::Start::RaisedOther ? 0 : 1;

    const std::unique_ptr<vantrel::Launcher> launcher = vantrel::systemLauncher();
    // A data folder that a cut-off change left half changed, and that cannot be put right, is
    // never shown: the error box says why, and the program ends.
    std::unique_ptr<vantrel::TMainForm> MainForm;
    if (!vantrel::runGuarded(prompter, [&] {
            MainForm = std::make_unique<vantrel::TMainForm>(appFolder, prompter, *launcher);
        }))
        return 1;
    QObject::connect(&instance, &vantrel::SingleInstance::raiseRequested, MainForm.get(),
                     &vantrel::TMainForm::restoreFromTray);
    MainForm->show();
    return QApplication::exec();
}
