/*
 * Both commands go through the store's catalogue: one prints its daily backups in the order the
 * list gives them, the other passes on the name it was given.
 */
#include "backup_commands.h"

namespace vantrel::cli {

int listBackups(AccountStore &store, const Invocation &)
{
    for (const DailyBackup::Listed &backup : store.catalogue().backup().list()) {
        const QString count = backup.entries < 0 ? QStringLiteral("?") : QString::number(backup.entries);
        printLine(backup.name + u'\t' + count, stdout);
    }
    return 0;
}

// The caller must have made sure that there is an argument, as it is read here without a check.
int restoreBackup(AccountStore &store, const Invocation &invocation)
{
    store.catalogue().restoreBackup(invocation.arguments[0]);
    return 0;
}

} // namespace vantrel::cli
