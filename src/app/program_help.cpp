#include "program_help.h"

#include "data_folder.h"
#include "update_check.h"

#include <QByteArray>
#include <cstdio>
#include <cstring>

namespace vantrel {

namespace {

QByteArray helpText()
{
    const QByteArray dataFolder = thisInstallation() == Installation::Portable
                                      ? "beside the program, in the folder it was installed into"
                                      : "in $XDG_DATA_HOME/vantrel (by default ~/.local/share/vantrel)";
    return "Usage: vantrel [options]\n"
           "Keeps the logins of servers, web sites, bank cards and shopping sites in named groups,\n"
           "each with a memo, in a window with a Chinese interface that lives in the tray.\n"
           "\n"
           "The data (Config.ini and the folder Config/) is kept " +
           dataFolder +
           ";\n"
           "the keys that encrypt the passwords always in $XDG_DATA_HOME/vantrel. Closing the window\n"
           "hides it in the tray; a second start brings it to the front. vantrel-cli reads and\n"
           "changes the same data from a terminal.\n"
           "\n"
           "Options:\n"
           "  -h, --help     Displays this help.\n"
           "  -v, --version  Displays version information.\n";
}

} // namespace

std::optional<int> answerHelpOrVersion(int argc, const char *const argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        QByteArray text;
        if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0)
            text = helpText();
        else if (std::strcmp(argument, "-v") == 0 || std::strcmp(argument, "--version") == 0)
            text = "vantrel " + currentVersion.toUtf8() + '\n';
        else
            continue;
        // A failed write (a closed pipe, a full disk) is an error, not a help shown.
        const bool written = std::fprintf(stdout, "%s", text.constData()) == int(text.size());
        return std::fflush(stdout) == 0 && written ? 0 : 1;
    }
    return std::nullopt;
}

} // namespace vantrel
