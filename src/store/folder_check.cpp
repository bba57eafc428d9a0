/*
 * Examines a data folder and describes in text lines what does not fit together, and works out
 * which encryption keys its stored passwords name. The full check loads the catalogue's tree,
 * looks at the catalogue's own structure, then at the entries, and last at the folder's files; the
 * file checks depend on what the section and entry checks noted before them. A keys-only way
 * through the same class gathers key ids without decrypting, and a separate scan searches the
 * files' raw bytes for ids. The last two functions compare the gathered keys with the user's ring
 * to tell whether it can serve the folder.
 */
#include "folder_check.h"

#include "catalogue_keys.h"
#include "entry_content.h"
#include "folder_lock.h"
#include "name_rules.h"
#include "regular_file.h"
#include "store_error.h"
#include "texts.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

namespace vantrel {

namespace {

// Carries the state of one pass. Findings, seen names and file users build up and are not cleared,
// so an object is good for one pass: a second run() would report each name as listed more than
// once.
class FolderCheck
{
public:
    FolderCheck(Catalogue &catalogue, const ProtectedValues &protection)
        : m_catalogue(catalogue), m_protection(protection), m_entries(catalogue, protection)
    {
    }

    // The order matters: checkUnlistedSections() fills m_unlistedFiles and checkEntry() fills
    // m_fileUsers, and checkUnusedFiles() and checkSharedFiles() read them. Run earlier,
    // checkUnusedFiles() would call every data file unused. A catalogue that fails to load ends
    // the check with that error as its one finding.
    QStringList run()
    {
        AccountTree tree;
        try {
            LoadConfig(m_catalogue, tree);
        } catch (const StoreError &error) {
            // Noted here too, so that an empty list of keys is not mistaken for a folder without
            // passwords.
            m_keys.unread << error.message();
            return {error.message()};
        }
        checkEncoding();
        checkLaterCopies();
        checkBrokenHeaders();
        checkCounter();
        tree.forEachNode([this](const TreeNode &node) { checkName(node); });
        checkUnlistedSections(tree);
        // One section serves every node whose name folds to it: check each section once.
        QSet<IniDocument::FoldedName> checked;
        tree.forEachNode([&](const TreeNode &node) {
            const IniDocument::FoldedName folded(node.name());
            // Level 1 nodes are the entries; groups stand at level 0 and have no data files to
            // check.
            if (node.level() == 1 && !checked.contains(folded)) {
                checked.insert(folded);
                checkEntry(node);
            }
        });
        checkUnusedFiles();
        checkSharedFiles();
        checkLock();
        checkBackupDates();
        m_keys.used.sort();
        return m_findings;
    }

    // run() then reads no value: whether each decrypts is not checked.
    void leaveValuesUnread() { m_keysOnly = true; }

    // The key ids alone, as run() finds them in the catalogue's tree, without decrypting a value or
    // making any other finding: a write pays only for reading the passwords.
    void collectKeys(const AccountTree &tree)
    {
        // Must be set before the walk: it makes checkRecords() take the branch that notes key ids
        // and decrypts nothing.
        m_keysOnly = true;
        QStringList entries;
        QSet<IniDocument::FoldedName> checked;
        tree.forEachNode([&](const TreeNode &node) {
            if (node.level() == 1 && !checked.contains(IniDocument::FoldedName(node.name()))) {
                checked.insert(IniDocument::FoldedName(node.name()));
                entries << node.name();
                checkRecords(node);
            }
        });
        // Comes after the walk because it needs the full list of entries: the site passwords are
        // then found in one pass over the catalogue instead of one for each entry.
        collectSiteKeys(entries);
        m_keys.used.sort();
    }

    // What checkEntry notes of the site keys' passwords of entries, in one pass over the catalogue.
    void collectSiteKeys(const QStringList &entries)
    {
        // Taken from the key table, so a site key newly marked as protected there is searched here
        // without a change.
        QStringList passwordKeys;
        for (const FieldKey &key : siteFieldKeys()) {
            if (key.isProtected)
                passwordKeys << key.key;
        }
        QSet<IniDocument::FoldedName> sections;
        sections.reserve(entries.size());
        for (const QString &entry : entries)
            sections.insert(IniDocument::FoldedName(entry));
        // Once a protected value was seen, only one naming a key not found yet adds anything.
        const auto tells = [this](QStringView stored) {
            if (!ProtectedValues::isProtectedForm(stored))
                return false;
            const QStringView id = ProtectedValues::keyIdIn(stored);
            // A protected value without a key id still passes while none has been seen, since it
            // sets anyProtected. After that, a value must name a new id: with one id already
            // noted, a hundred more passwords under it are turned away here.
            return !m_keys.anyProtected || (!id.isEmpty() && !m_keys.used.contains(id));
        };
        m_catalogue.configIni().document().forEachReadValue(
            passwordKeys, tells, [&](const QString &section, QStringView stored) {
                // The filter above sees the value alone, so what passes may stand in a section
                // that is no entry of the tree; its key does not count as used.
                if (sections.contains(IniDocument::FoldedName(section)))
                    noteKey(stored);
            });
    }

    const FolderKeys &keys() const { return m_keys; }

private:
    // The old program writes the catalogue in the ANSI code page; a mark (put there by an editor)
    // says otherwise, and writes keep what it says.
    void checkEncoding()
    {
        switch (m_catalogue.configIni().document().encoding()) {
        case TextEncoding::Ansi:
            return;
        case TextEncoding::Utf8:
            m_findings << Texts::tr("the catalogue is UTF-8 text with a byte-order mark; it is written so");
            return;
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE:
            m_findings << Texts::tr("the catalogue is UTF-16 text; it is written so");
            return;
        }
    }

    void checkBrokenHeaders()
    {
        for (const QString &line : m_catalogue.configIni().document().brokenHeaders())
            m_findings << Texts::tr(
                              "the line \"%1\" opens a section header without its \"]\": it is no header, "
                              "and the keys after it read as the section's before it")
                              .arg(line);
    }

    void checkCounter()
    {
        const QString stored =
            m_catalogue.configIni().ReadString(CatalogueKey::Global, CatalogueKey::Sign, QString());
        // A missing counter reads as the empty default and, like an empty one, is no finding.
        if (!stored.isEmpty() && !Catalogue::isFileSignInRange(parseProfileInteger(stored, -1)))
            m_findings << Texts::tr(
                              "the data-file counter \"%1\" is out of range; new data files are numbered "
                              "from the files that exist")
                              .arg(stored);
    }

    // Sections no listing names still hold keys, and point at data files; name them and what they
    // hold, so that the user can list or remove them.
    void checkUnlistedSections(const AccountTree &tree)
    {
        // The store's own two sections are known from the start, or they would be reported as
        // unlisted. Names are compared folded, so a section spelled differently from its node
        // still counts as listed.
        QSet<IniDocument::FoldedName> listed{IniDocument::FoldedName(CatalogueKey::GroupBy),
                                             IniDocument::FoldedName(CatalogueKey::Global)};
        tree.forEachNode(
            [&listed](const TreeNode &node) { listed.insert(IniDocument::FoldedName(node.name())); });
        const IniDocument &catalogue = m_catalogue.configIni().document();
        for (const QString &section : catalogue.ReadSections()) {
            if (listed.contains(IniDocument::FoldedName(section)))
                continue;
            // Starts as the bare key names; a "List" or "Memo" that has a value is then replaced
            // by key and path. A section with Img and a List of "x" is described as "Img, List=x".
            QStringList holds = catalogue.ReadSection(section);
            for (const QString &key : {CatalogueKey::List, CatalogueKey::Memo}) {
                const QString file = catalogue.ReadString(section, key, QString());
                if (!file.isEmpty()) {
                    holds.removeAll(key);
                    holds << key + u'=' + file;
                    // The section still points at the file, so checkUnusedFiles() must not call it
                    // unused. The bare file name is kept because that is what the folder listing
                    // is compared with.
                    m_unlistedFiles.insert(QFileInfo(m_catalogue.resolveStoredPath(file)).fileName());
                }
            }
            m_findings << Texts::tr("section \"%1\" is listed by no group; it holds: %2")
                              .arg(section, holds.join(QStringLiteral(", ")));
        }
        tree.forEachNode([this](const TreeNode &node) {
            // The choice of name below takes the reserved sections to be just these two: what is
            // not Global is reported as GroupBy. A further reserved name would need its own case
            // here.
            if (node.level() == 0 && isReservedSectionName(node.name()))
                m_findings << Texts::tr("group \"%1\" bears the name of the store's own section \"%2\" and "
                                        "cannot hold entries; rename it")
                                  .arg(node.name(), sameName(node.name(), CatalogueKey::Global)
                                                        ? CatalogueKey::Global
                                                        : CatalogueKey::GroupBy);
        });
    }

    // Sees groups and entries alike, and compares each name with the first spelling met under the
    // same folded form. The same spelling three times gives one finding: the first is stored, the
    // second reported, the third held back by m_reported. A different spelling is reported each
    // time it occurs.
    void checkName(const TreeNode &node)
    {
        const IniDocument::FoldedName folded(node.name());
        const auto seen = m_names.constFind(folded);
        if (seen == m_names.constEnd()) {
            m_names.insert(folded, node.name());
        } else if (*seen == node.name()) {
            if (!m_reported.contains(folded))
                m_findings << Texts::tr("\"%1\" is listed more than once").arg(node.name());
            m_reported.insert(folded);
        } else {
            m_findings << Texts::tr("\"%1\" and \"%2\" name the same section").arg(*seen, node.name());
        }
    }

    void checkLaterCopies()
    {
        for (const IniDocument::LaterCopies &copy : m_catalogue.configIni().document().laterCopies()) {
            m_findings << (copy.lines.isEmpty()
                               ? Texts::tr("section \"%1\" stands more than once; only the first is read, a "
                                           "later copy holds no keys")
                                     .arg(copy.section)
                               : Texts::tr("section \"%1\" stands more than once; only the first is read, a "
                                           "later copy holds: %2")
                                     .arg(copy.section, copy.lines.join(QStringLiteral(", "))));
        }
    }

    void checkEntry(const TreeNode &entry)
    {
        const QString &name = entry.name();
        const IniDocument &catalogue = m_catalogue.configIni().document();
        // Without a section the checks below have nothing to read, and the missing "Img" would be
        // a second finding for the same cause.
        if (!catalogue.hasSection(name)) {
            m_findings << Texts::tr("entry \"%1\" has no section").arg(name);
            return;
        }
        if (!catalogue.value(name, CatalogueKey::Img))
            m_findings << Texts::tr("entry \"%1\" has no \"Img\"").arg(name);
        checkDataFile(name, CatalogueKey::List);
        checkDataFile(name, CatalogueKey::Memo);

        // Read as stored, because noteKey() needs the protected form to find the key id; decrypted
        // values would no longer show it.
        QStringList site = m_entries.readStoredSiteFields(name);
        forEachProtected(siteFieldKeys(), 0, site, [&](const FieldKey &key, const QString &value) {
            checkReadable(value, Texts::tr("entry \"%1\": %2").arg(name, key.key));
        });
        checkRecords(entry);
    }

    void checkRecords(const TreeNode &entry)
    {
        const QString &name = entry.name();
        const std::optional<EntryType> type = entry.entryType();
        // Nodes without a type and site entries stop here. checkEntry() calls this for every
        // entry, so the test cannot be left to the caller.
        if (!type || !isListType(*type))
            return;
        const QList<FieldKey> &keys = recordKeys(*type);
        // A list file that several entries name is read once: what it holds is found the first time.
        const QString listFile = QFileInfo(m_entries.dataFilePath(name, CatalogueKey::List)).fileName();
        // An entry without a list file has an empty name and is let through, even after another
        // such entry has put the empty name into the set.
        if (!listFile.isEmpty() && m_readLists.contains(listFile))
            return;
        // Inserted before the read, so a list file that fails to read is reported for the first
        // entry that names it and not again for the next.
        m_readLists.insert(listFile);
        // Counts from 0 in file order: "record 0" in a finding is the first record of the list
        // file.
        int row = 0;
        try {
            if (m_keysOnly) {
                m_entries.readStoredPasswords(name, *type,
                                              [this](const QString &stored) { noteKey(stored); });
                return;
            }
            m_entries.readStoredRecords(name, *type, [&](EntryRecord &&record) {
                // Starts at key 1 because the record's first key is its caption and not among the
                // SubItems. In a general record SubItems[1] pairs with keys[2], "密码", which is
                // protected; starting at 0 would check the wrong columns.
                forEachProtected(keys, 1, record.SubItems, [&](const FieldKey &key, const QString &value) {
                    checkReadable(
                        value,
                        Texts::tr("entry \"%1\", record %2: %3").arg(name, QString::number(row), key.key));
                });
                ++row;
            });
        } catch (const StoreError &error) {
            // One unreadable list does not end the check: findings on its earlier records stay and
            // the next entry follows. It also goes to unread, since the part not read may name
            // further keys.
            m_findings << Texts::tr("entry \"%1\": %2").arg(name, error.message());
            m_keys.unread << m_findings.last();
        }
    }

    // Sorts a stored path into its cases: none stored, which is no finding; one that resolves to
    // nothing; one whose file is missing; and one that exists. Just the last is entered in
    // m_fileUsers, and this also when it is not a regular file, so that it is not reported as
    // unused besides.
    void checkDataFile(const QString &entry, const QString &key)
    {
        const QString stored = m_catalogue.configIni().ReadString(entry, key, QString());
        if (stored.isEmpty())
            return;
        const QString path = m_catalogue.resolveStoredPath(stored);
        const QString native = QDir::toNativeSeparators(path);
        if (path.isEmpty()) {
            m_findings
                << Texts::tr("entry \"%1\": its \"%2\" file \"%3\" names no file").arg(entry, key, stored);
        } else if (!pathExists(path)) {
            // Data files are read from the data folder only; one left in an old folder must be
            // copied in.
            if (QDir::isAbsolutePath(stored) && QFileInfo::exists(stored))
                m_findings << Texts::tr("entry \"%1\": its \"%2\" file is at %3, outside the data folder: "
                                        "copy it to %4")
                                  .arg(entry, key, QDir::toNativeSeparators(stored), native);
            else
                m_findings
                    << Texts::tr("entry \"%1\": its \"%2\" file %3 is missing").arg(entry, key, native);
        } else {
            if (const std::optional<QString> reason = notRegularFile(path))
                m_findings
                    << Texts::tr("entry \"%1\": its \"%2\" file %3: %4").arg(entry, key, native, *reason);
            QStringList &users = m_fileUsers[QFileInfo(path).fileName()];
            // An entry whose "List" and "Memo" name the same file is entered once, so
            // checkSharedFiles() counts entries and not keys.
            if (!users.contains(entry))
                users << entry;
        }
    }

    // Text that is not in the protected form is passed over. A protected value without an id adds
    // nothing to used but still sets anyProtected, which keyReadiness() needs to see that some key
    // is required.
    void noteKey(QStringView stored)
    {
        if (ProtectedValues::isProtectedForm(stored)) {
            m_keys.anyProtected = true;
            const QString id = ProtectedValues::keyIdOf(stored);
            if (!id.isEmpty() && !m_keys.used.contains(id))
                m_keys.used.append(id);
        }
    }

    void checkReadable(const QString &stored, const QString &where)
    {
        // Comes before the decryption test, so that the key is noted also when the value cannot be
        // read or is left unread.
        noteKey(stored);
        if (!m_keysOnly && !m_protection.reveal(stored).readable)
            m_findings << Texts::tr("%1 cannot be decrypted").arg(where);
    }

    void checkUnusedFiles()
    {
        const QDir folder(m_catalogue.configPath());
        // Qt leaves hidden files and special ones, such as sockets and dangling links, out of a
        // listing unless asked for them; here they are to be reported too.
        for (const QFileInfo &file :
             folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            if (!m_fileUsers.contains(file.fileName()) && !m_unlistedFiles.contains(file.fileName()))
                m_findings << Texts::tr("data file %1 is used by no entry")
                                  .arg(QDir::toNativeSeparators(file.filePath()));
        }
    }

    // Each shared file gives one finding that names all its entries. The map is ordered by key, so
    // the findings come in file name order. The path is joined without a separator, which relies
    // on configPath() ending in one.
    void checkSharedFiles()
    {
        for (auto it = m_fileUsers.cbegin(); it != m_fileUsers.cend(); ++it) {
            if (it->size() > 1)
                m_findings << Texts::tr(
                                  "data file %1 is used by more than one entry: %2; the next save of each "
                                  "gives it a file of its own")
                                  .arg(QDir::toNativeSeparators(m_catalogue.configPath() + it.key()),
                                       it->join(QStringLiteral(", ")));
        }
    }

    void checkLock()
    {
        const QString lock = FolderLock::lockFilePath(m_catalogue.appPath());
        if (const std::optional<QString> reason = notRegularFile(lock))
            m_findings << Texts::tr("the lock file %1: %2; remove it, or no program can write the folder")
                              .arg(QDir::toNativeSeparators(lock), *reason);
    }

    void checkBackupDates()
    {
        const QDate today = QDate::currentDate();
        for (const DailyBackup::Listed &backup : m_catalogue.backup().list()) {
            // The first ten characters are read as YYYY-MM-DD, so anything after the date in the
            // name is ignored. A name that does not begin with a date gives an invalid one and is
            // passed over.
            const QDate day = QDate::fromString(backup.name.left(10), Qt::ISODate);
            if (day.isValid() && day > today)
                m_findings << Texts::tr(
                                  "backup %1 is dated after today (the clock was set ahead); it is pruned "
                                  "by when it was made")
                                  .arg(backup.name);
        }
    }

    Catalogue &m_catalogue;
    const ProtectedValues &m_protection;
    EntryStore m_entries;
    QStringList m_findings;
    QHash<IniDocument::FoldedName, QString> m_names; // the first spelling of each section name
    // Names already reported as listed more than once, so that further repeats stay silent.
    QSet<IniDocument::FoldedName> m_reported;
    QMap<QString, QStringList> m_fileUsers; // data file name: the entries that name it
    QSet<QString> m_unlistedFiles;          // named by sections no listing names
    // File names of the lists already taken up, whether or not their reading succeeded.
    QSet<QString> m_readLists;
    // Filled by noteKey() in the order values are met; run() and collectKeys() sort the used ids
    // before they end, so the result does not depend on the order of entries.
    FolderKeys m_keys;
    // While set, protected values are noted for their key ids but not decrypted.
    bool m_keysOnly = false;
};

} // namespace

// Returns the findings in the order run() makes its checks; an empty list means that there were
// none.
QStringList checkDataFolder(Catalogue &catalogue, const ProtectedValues &protection)
{
    FolderCheck check(catalogue, protection);
    // A ring sealed with the master passphrase and not opened reads no password; the rest of the
    // folder is checked all the same.
    bool locked = false;
    try {
        locked = !protection.userKey().isUnlocked();
    } catch (const StoreError &) {
        // Read as before: each value that cannot be decrypted is a finding.
    }
    if (locked)
        check.leaveValuesUnread();
    return check.run();
}

// On a catalogue that cannot be loaded the used keys come back empty and anyProtected false, with
// the error in unread. A caller must look at unread before it takes the empty list to mean that no
// key is needed.
FolderKeys folderKeys(Catalogue &catalogue, const ProtectedValues &protection)
{
    AccountTree tree;
    try {
        LoadConfig(catalogue, tree);
    } catch (const StoreError &error) {
        return {{}, false, {error.message()}};
    }
    return folderKeys(catalogue, protection, tree);
}

// Works on the tree it is given and does not load one, so the tree must be that of this catalogue:
// entries missing from it have their passwords left out.
FolderKeys folderKeys(Catalogue &catalogue, const ProtectedValues &protection, const AccountTree &tree)
{
    FolderCheck check(catalogue, protection);
    check.collectKeys(tree);
    return check.keys();
}

// Searches bytes without regard to sections or entries, so it also finds ids in unlisted sections
// and in data files no entry uses, which folderKeys() leaves out. Its result is thus the one to
// ask whether a key is still named anywhere in the folder.
std::optional<QSet<QString>> keyIdsNamedInFolder(const Catalogue &catalogue)
{
    QStringList paths;
    QSet<QString> ids;
    // The catalogue's bytes are most often held by its parse already.
    if (const std::optional<QByteArray> kept = catalogue.configIni().keptBytes())
        ids = ProtectedValues::keyIdsNamedIn(*kept);
    else
        paths << catalogue.configFilePath();
    // Data files are read from the data folder only: what is elsewhere holds no password of it.
    for (const QString &name : listFolder(catalogue.configPath()).names)
        paths << catalogue.configPath() + name;
    for (const QString &path : std::as_const(paths)) {
        // In pieces: a large catalogue is held parsed already, and must not be held twice.
        bool first = true, wide = false;
        // A piece is 1 << 20 bytes, that is 1048576, so memory use does not grow with the size of
        // the file.
        forEachPieceOfRegularFile(
            path, 1 << 20, ProtectedValues::keyIdFormLength(), [&](QByteArrayView piece) {
                // A byte-order mark can stand only at the start of a file, so just the first piece
                // is tested. Once set, wide stays set for the rest of that file, and its later
                // pieces are not searched.
                wide = wide || (first && (piece.startsWith(codec::byteOrderMark(TextEncoding::Utf16LE)) ||
                                          piece.startsWith(codec::byteOrderMark(TextEncoding::Utf16BE))));
                first = false;
                if (!wide)
                    ids.unite(ProtectedValues::keyIdsNamedIn(piece));
            });
        // Gives up the whole result, with the ids found so far: a set that lacks this file's ids
        // would look complete to the caller.
        if (wide)
            return std::nullopt;
    }
    return ids;
}

// Keeps the order of keys.used: with A, B and C used and a ring that holds A and C, the result is
// B alone.
QStringList missingKeys(const FolderKeys &keys, const UserKey &ring)
{
    const QStringList held = ring.ids();
    QStringList missing;
    for (const QString &id : keys.used) {
        if (!held.contains(id))
            missing.append(id);
    }
    return missing;
}

KeyReadiness keyReadiness(const FolderKeys &keys, const UserKey &ring)
{
    // A ring that cannot be read says why; it is not taken for an empty one.
    const bool hasOwnKey = ring.hasOwnKey();
    // The second test catches protected values that name no key id: missingKeys() is then empty,
    // yet a ring without keys cannot read them.
    if (!missingKeys(keys, ring).isEmpty() || (keys.anyProtected && ring.isEmpty()))
        return KeyReadiness::Missing;
    // Reached when no named key is missing. A folder without protected values and an empty ring
    // gives MayCreate, and so does a ring that holds the used keys but none of its own.
    return hasOwnKey ? KeyReadiness::Ready : KeyReadiness::MayCreate;
}

} // namespace vantrel
