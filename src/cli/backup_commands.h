// The daily backups from the command line: listing them and restoring one.
#pragma once

#include "cli_support.h"

namespace vantrel::cli {

// One line per backup, newest first: its name, a tab, the number of entries ("?" when unreadable).
int listBackups(AccountStore &store, const Invocation &invocation);
// Makes the backup named by the argument the store's files, as the window's 恢复备份 does.
int restoreBackup(AccountStore &store, const Invocation &invocation);

} // namespace vantrel::cli
