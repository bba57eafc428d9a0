// What the window program says on the command line: its help and its version, printed before any
// window or display is needed, so that its manual page can be made from them at build time.
#pragma once

#include <optional>

namespace vantrel {

// Prints the help for -h or --help, in the user's language, the version for -v or --version, and
// gives the exit code; gives nothing for any other command line, which is left to Qt (-platform,
// -style and the like).
std::optional<int> answerHelpOrVersion(int &argc, char *argv[]);

} // namespace vantrel
