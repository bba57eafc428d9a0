/*
 * Manages the key ring and moves keys or whole data folders through files sealed with a
 * passphrase. The commands follow one order: arguments and folders are checked first, then the
 * ring is unlocked, then the passphrase of the file is asked for, and only then is anything
 * written or read in. Backing up and restoring data also hold the folder's lock until they end.
 * What goes wrong leaves as an exception, so a normal return gives 0.
 */
#include "key_commands.h"

#include "data_archive.h"
#include "folder_lock.h"
#include "interrupted_change.h"
#include "key_backup.h"
#include "passphrase_input.h"
#include "texts.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace vantrel::cli {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

int listKeys(const UserKey &ring)
{
    const std::vector<UserKey::Member> members = ring.members();
    // The ring's own order is kept, and an empty ring prints just the count of 0 and the place.
    for (const UserKey::Member &member : members)
        printLine(Texts::tr("%1  made %2  kept in %3")
                      .arg(member.id, member.madeAt.toString(Qt::ISODate), ring.placeOf(member.id)),
                  stdout);
    printLine(Texts::tr("%1 key(s)").arg(QString::number(members.size())), stdout);
    printKeyPlace(ring);
    return 0;
}

int setMasterPassphrase(UserKey &ring, bool remove)
{
    // Remembered before the change, because afterwards it could no longer tell a first passphrase
    // from a changed one.
    const bool sealed = ring.isSealed();
    // Refused before anyone is asked for a passphrase.
    if (remove && !sealed)
        throw CliError{Texts::tr("no master passphrase is set; nothing was changed")};
    unlockRing(ring, Texts::tr("Current master passphrase: "));
    if (remove) {
        ring.removePassphrase();
        printLine(Texts::tr("the master passphrase is removed; the keys are kept unsealed"), stdout);
    } else {
        // The new passphrase is obtained in full before the ring is touched; if asking for it
        // throws, the ring stays as it was.
        ring.setPassphrase(newMasterPassphrase());
        printLine(sealed ? Texts::tr("the master passphrase is changed")
                         : Texts::tr("the master passphrase is set"),
                  stdout);
    }
    // These go to standard error, apart from the command's result.
    for (const QString &line : ring.resolved())
        printLine(line, stderr);
    printKeyPlace(ring);
    return 0;
}

void printAdded(const KeysAdded &outcome)
{
    // The two lists are told apart so that importing the same backup twice shows which keys were
    // already there.
    for (const QString &id : outcome.added)
        printLine(Texts::tr("key %1: added").arg(id), stdout);
    for (const QString &id : outcome.alreadyHeld)
        printLine(Texts::tr("key %1: already in the key ring").arg(id), stdout);
}

bool holdsOnlyData(const QString &folder)
{
    // The lock file is on the list because restoreData takes the lock before it makes this check;
    // its own lock must not make the folder count as used.
    const QStringList data{QFileInfo(FolderLock::lockFilePath(folder)).fileName(),
                           QStringLiteral("Config.ini"), QStringLiteral("Config")};
    // Hidden and system entries are listed too, so a dot file or a dangling link also counts as
    // something else in the folder.
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // True for an empty folder as well. Names must match exactly: "config" is not "Config".
    return std::all_of(names.begin(), names.end(), [&](const QString &name) { return data.contains(name); });
}

} // namespace

int key(const Invocation &invocation)
{
    const QStringList &arguments = invocation.arguments;
    UserKey ring(UserKey::defaultFolder());
    // Without arguments this is empty, matches no action and ends in the usage error.
    const QString action = arguments.value(0);
    // Handled ahead of the common check because it alone accepts --remove and asks for the current
    // passphrase in its own words. With an extra argument it falls through to the usage error.
    if (action == u"passphrase" && arguments.size() == 1)
        return setMasterPassphrase(ring, invocation.remove);
    const bool known = (action == u"list" && arguments.size() == 1) ||
                       ((action == u"export" || action == u"import") && arguments.size() == 2);
    if (!known || invocation.remove)
        throw CliError{
            Texts::tr("key takes list, export FILE, import FILE or passphrase [--remove]; try --help")};
    unlockRing(ring, masterPassphrasePrompt());
    if (action == u"list")
        return listKeys(ring);
    if (action == u"export") {
        // Comes before the passphrase prompt, so that a ring with nothing to export does not ask
        // for one.
        requireKeysToExport(ring);
        // passphrase gets true where a file is about to be sealed, here and in backupData, and
        // false where an existing one is opened.
        exportKeys(ring, arguments[1], passphrase(true));
        printLine(Texts::tr("%1 key(s) written to %2")
                      .arg(QString::number(ring.ids().size()), native(arguments[1])),
                  stdout);
        return 0;
    }
    // Only import is left at this point, as the check above let no other action through.
    printAdded(importKeys(ring, arguments[1], passphrase(false)));
    return 0;
}

int backupData(const Invocation &invocation)
{
    // Checked before the lock and the store are given the path, so a mistyped folder is named in a
    // plain error.
    if (!QFileInfo(invocation.folder).isDir())
        throw CliError{Texts::tr("there is no folder %1").arg(native(invocation.folder))};
    // An interrupted change is finished first: the archive holds one whole state.
    const FolderLock lock(invocation.folder);
    AccountStore store(invocation.folder, Catalogue::Use::ReadOnly, UserKey::defaultFolder());
    unlockRing(store.protection().userKey(), masterPassphrasePrompt());
    const QString file = invocation.arguments[0];
    const ArchiveSummary summary =
        writeDataArchive(store.catalogue(), store.protection(), file, passphrase(true));
    printLine(Texts::tr("%1 file(s) and %2 key(s) written to %3")
                  .arg(QString::number(summary.files), QString::number(summary.keyIds.size()), native(file)),
              stdout);
    // A missing key is a warning and not a failure: the archive is already written, and the exit
    // code stays 0.
    for (const QString &id : summary.missingKeyIds)
        printLine(QStringLiteral("vantrel-cli: ") +
                      Texts::tr("the key %1 is not in the key ring; the passwords "
                                "it protects will not read after a restore")
                          .arg(id),
                  stderr);
    return 0;
}

int restoreData(const Invocation &invocation)
{
    const QString &file = invocation.arguments[0];
    const QString &folder = invocation.arguments[1];
    // The folder becomes a data folder with this command as its one writer, which first finishes or
    // undoes a restore into it that was cut off. Then it may hold that restore's data, which gets
    // its keys, but nothing else.
    std::optional<FolderLock> lock;
    // A folder that does not exist yet has nothing to lock or check. The lock is declared outside
    // this block so that, once taken, it lasts until the restore is done.
    if (QFileInfo(folder).isDir()) {
        lock.emplace(folder);
        if (const std::optional<QString> refusal = lock->writeRefusal())
            throw CliError{*refusal};
        resolveInterruptedChange(folder);
        if (!holdsOnlyData(folder))
            throw CliError{Texts::tr("%1 is not empty; restore into an empty folder").arg(native(folder))};
    }
    // Opened after the folder checks, so an unsuitable folder is refused before any passphrase is
    // asked for.
    UserKey ring(UserKey::defaultFolder());
    unlockRing(ring, masterPassphrasePrompt());
    // The ring must be unlocked by now, since the archive's keys go into it along with the files
    // going into the folder.
    const ArchiveSummary summary = restoreDataArchive(file, passphrase(false), folder, ring);
    printLine(
        Texts::tr("%1 file(s) restored to %2; %3 key(s) in the key ring")
            .arg(QString::number(summary.files), native(folder), QString::number(summary.keyIds.size())),
        stdout);
    return 0;
}

} // namespace vantrel::cli
