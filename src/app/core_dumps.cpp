// Core dumps off: setrlimit for the dump itself, prctl for /proc and ptrace access.
#include "core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace vantrel {

bool forbidCoreDumps()
{
    const rlimit none{0, 0};
    const bool noCore = setrlimit(RLIMIT_CORE, &none) == 0;
    const bool notDumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return noCore && notDumpable;
}

} // namespace vantrel
