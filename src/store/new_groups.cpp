/*
 * Adds groups and their entries by preparing every changed file aside and committing them
 * together. Names and the key are checked first; then a batch collects the new catalogue while the
 * entries' data files gather in a list. These are written to the staging folder, each with a
 * rename step that would put it in place, and commitChange receives the steps. Whether the
 * journal's record exists decides if a failure may throw the staging folder away. At the end the
 * tree is loaded again from the store.
 */
#include "new_groups.h"

#include "account_store.h"
#include "atomic_file.h"
#include "catalogue_keys.h"
#include "change_journal.h"
#include "interrupted_change.h"
#include "name_rules.h"
#include "regular_file.h"
#include "store_error.h"
#include "texts.h"
#include "tree_editor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

namespace vantrel {

namespace {

void requireKey(AccountStore &store)
{
    // Runs before any entry is staged. A folder that may have a new key gets only the permission
    // here; a missing key stops the import, and the message lists the key files that were skipped,
    // since one of them may be the key looked for.
    switch (store.keyReadiness()) {
    case KeyReadiness::Ready:
        return;
    case KeyReadiness::MayCreate:
        store.protection().userKey().allowNewKey();
        return;
    case KeyReadiness::Missing:
        throw StoreError(
            (QStringList{Texts::tr("The passwords of this folder are protected with the key %1, "
                                   "which is not in the key folder %2; restore it first. "
                                   "Nothing was imported.")
                             .arg(store.missingKeys().join(QStringLiteral(", ")),
                                  QDir::toNativeSeparators(store.protection().userKey().folder()))} +
             store.protection().userKey().skippedFiles())
                .join(u'\n'));
    }
}

void requireFreeNames(const AccountTree &tree, const IniDocument &catalogue, const QList<NewGroup> &groups)
{
    QStringList names;
    for (const NewGroup &group : groups) {
        names << group.name;
        for (const NewEntry &entry : group.entries)
            names << entry.name;
    }
    // Groups and entries share one list, because each name becomes a section of the same
    // catalogue. checkName knows only what is already stored, so names are also compared with
    // those before them: with a group "Mail" holding an entry "mail", the second is refused as a
    // duplicate.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const NameCheck check = checkName(tree, catalogue, names[i]);
        const bool repeated = std::any_of(names.cbegin(), names.cbegin() + i, [&](const QString &earlier) {
            return sameName(earlier, names[i]);
        });
        if (check != NameCheck::Accepted || repeated)
            throw StoreError(refusalNotice(repeated ? NameCheck::Duplicate : check) + u' ' + names[i]);
    }
}

// The staged file's permissions are those of the file it replaces, as the one writer gives them.
void keepPermissions(const QString &staged, const QString &replaced)
{
    struct stat info = {};
    // The mask drops the file type bits and keeps the permissions, such as 0640. When the old file
    // cannot be examined, the staged one keeps the mode it was written with.
    if (::stat(QFile::encodeName(replaced).constData(), &info) == 0)
        ::chmod(QFile::encodeName(staged).constData(), info.st_mode & 07777);
}

void stageFile(const QString &path, const QByteArray &bytes)
{
    if (const std::optional<QString> reason = replaceFileAtomically(path, bytes))
        throw StoreError::cannotCreate(path, *reason);
}

} // namespace

void addNewGroups(AccountStore &store, const QList<NewGroup> &groups)
{
    if (groups.isEmpty())
        return;
    AccountTree &tree = store.tree();
    // Both checks come before the backup and the staging, so a refusal leaves no trace in the
    // folder.
    requireFreeNames(tree, store.catalogue().configIni().document(), groups);
    requireKey(store);
    Catalogue &catalogue = store.catalogue();
    catalogue.backup().beforeWrite();

    ProfileBatch batch(catalogue.configIni());
    QStringList groupNames;
    // The listing of groups is written whole below, so the existing names must go in first; a
    // group left out here would drop out of the listing.
    for (const auto &group : tree.groups())
        groupNames << group->name();
    QList<EntryStore::StagedFile> files;
    for (const NewGroup &group : groups) {
        groupNames << group.name;
        QStringList entryNames;
        for (const NewEntry &entry : group.entries) {
            entryNames << entry.name;
            store.entries().stageNewEntry(batch, entry.name, entry.type, entry.content, files);
        }
        writeListing(batch, group.name, entryNames);
    }
    writeListing(batch, CatalogueKey::GroupBy, groupNames);

    const QString appPath = catalogue.appPath();
    const QString staging = changeStagingFolder(appPath);
    const QString stagingName = QFileInfo(staging).fileName();
    const QString record = changeRecordPath(appPath);
    const QString configFolder = QDir(appPath).relativeFilePath(catalogue.configPath());
    const QString configFile = QFileInfo(catalogue.configFilePath()).fileName();
    QList<ChangeStep> steps;
    try {
        // mkdir fails when the folder already exists, so staged files are not mixed into an
        // earlier set. Mode 0700 keeps them to their owner.
        if (::mkdir(QFile::encodeName(staging).constData(), 0700) != 0)
            throw StoreError::cannotCreate(staging, systemReason(errno));
        for (const EntryStore::StagedFile &file : std::as_const(files)) {
            const QString name = QFileInfo(file.path).fileName();
            stageFile(staging + u'/' + name, file.bytes);
            // Both paths are relative to appPath: the file moves from the staging folder to the
            // same file name in the config folder.
            steps.append({ChangeStep::Kind::Rename, stagingName + u'/' + name, configFolder + u'/' + name});
        }
        // The catalogue goes last: until it names them, the new data files belong to no entry.
        stageFile(staging + u'/' + configFile, batch.toBytes());
        // Done before the commit, so that the rename brings the right permissions along with the
        // new content.
        keepPermissions(staging + u'/' + configFile, catalogue.configFilePath());
        steps.append({ChangeStep::Kind::Rename, stagingName + u'/' + configFile, configFile});
        commitChange(record, appPath, steps);
    } catch (...) {
        // Without a record nothing was committed and the staged files are useless. With one, they
        // are still the source of the renames to be finished, and removing them would lose the
        // change.
        if (!pathExists(record))
            QDir(staging).removeRecursively();
        throw;
    }
    QDir(staging).removeRecursively();
    // The tree in memory still shows the groups from before the change.
    store.loadTree();
}

} // namespace vantrel
