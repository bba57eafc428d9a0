/*
 * Answers a help or version option straight from the raw arguments, so that main can return before
 * it makes its QApplication. The scan runs left to right and the first match decides: the text is
 * built, written to standard output and turned into an exit code. Help makes a short-lived core
 * application first, because its text is translated; the version needs none.
 */
#include "program_help.h"

#include "data_folder.h"
#include "texts.h"
#include "update_check.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLocale>
#include <cstdio>
#include <cstring>

namespace vantrel {

namespace {

QString helpText()
{
    // Only the sentence about the place differs between the two kinds of installation; it fills
    // the single %1 of the text below. A percent sign followed by a digit is a place marker to
    // arg, so a new one in the text needs its own argument.
    const QString dataFolder =
        thisInstallation() == Installation::Portable
            ? Texts::tr("beside the program, in the folder it was installed into")
            : Texts::tr("in $XDG_DATA_HOME/vantrel (by default ~/.local/share/vantrel)");
    return Texts::tr(
               "Usage: vantrel [options]\n"
               "Keeps the logins of servers, web sites, bank cards and shopping sites in named groups,\n"
               "each with a memo, in a window with a Chinese interface that lives in the tray.\n"
               "\n"
               "The data (Config.ini and the folder Config/) is kept %1;\n"
               "the keys that encrypt the passwords in the desktop's keyring (the Secret Service), or\n"
               "where none answers in $XDG_DATA_HOME/vantrel; VANTREL_KEY_STORE=file|keyring|auto\n"
               "chooses. Closing the window hides it in the tray; a second start brings it to the\n"
               "front. vantrel-cli reads and changes the same data from a terminal.\n"
               "\n"
               "With a master passphrase (main menu, or vantrel-cli key passphrase) the window\n"
               "starts locked, and locks on Ctrl+L, after some minutes without input and when the\n"
               "screen locks. The minutes (10 by default, 0 never) are idleMinutes under [lock] in\n"
               "$XDG_CONFIG_HOME/vantrel/vantrel.conf (by default ~/.config/vantrel/vantrel.conf).\n"
               "\n"
               "Options:\n"
               "  -h, --help     Displays this help.\n"
               "  -v, --version  Displays version information.\n")
        .arg(dataFolder);
}

} // namespace

std::optional<int> answerHelpOrVersion(int &argc, char *argv[])
{
    // Starts at 1 because argv[0] is the program's name. With "-v --help" the version is printed
    // and the help is never reached.
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        QByteArray text;
        if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
            // The help is for a terminal: in the user's language, as vantrel-cli's is. A core
            // application needs no display.
            QCoreApplication application(argc, argv);
            // Has to come before helpText(), which translates its strings while it builds them.
            installTexts(application, QLocale::system());
            text = helpText().toUtf8();
        } else if (std::strcmp(argument, "-v") == 0 || std::strcmp(argument, "--version") == 0) {
            text = "vantrel " + currentVersion.toUtf8() + '\n';
        } else {
            // Other arguments are stepped over, not refused, so "-style fusion -h" still gives the
            // help.
            continue;
        }
        // A failed write (a closed pipe, a full disk) is an error, not a help shown.
        const bool written = std::fprintf(stdout, "%s", text.constData()) == int(text.size());
        // Standard output is buffered, so a write error may only show at the flush. The flush
        // stands first in the condition and so runs even after a short write.
        return std::fflush(stdout) == 0 && written ? 0 : 1;
    }
    return std::nullopt;
}

} // namespace vantrel
