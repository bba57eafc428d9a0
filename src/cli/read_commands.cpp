/*
 * Prints the store as JSON, checks the data folder and exports entries as account lines or CSV.
 * Each command takes entries from the loaded tree and reads their contents through the EntryStore;
 * check works without a loaded tree. Results go to standard output and warnings about unreadable
 * passwords to standard error, so redirected output stays parseable. Both exports test their
 * target before they read any entry.
 */
#include "read_commands.h"

#include "account_lines.h"
#include "csv_export.h"
#include "data_folder.h"
#include "entry_content.h"
#include "folder_check.h"
#include "password_commands.h"
#include "texts.h"

#include <QDir>
#include <QJsonArray>

namespace vantrel::cli {

namespace {

// Builds the JSON of one entry, hiding passwords unless asked to show them.
class EntryPrinter
{
public:
    // Keeps a reference to protection, so the store must outlive the printer. The entry's name
    // serves only the warnings.
    EntryPrinter(const ProtectedValues &protection, bool showProtected, QString entry)
        : m_protection(protection), m_showProtected(showProtected), m_entry(std::move(entry))
    {
    }

    // Pairs values[i] with keys[i + firstKey]. Site fields start at 0; records start at 1, as
    // their caption is printed apart, so SubItems[0] belongs to keys[1]. The list of keys must
    // reach at least firstKey + values.size().
    QJsonObject fields(const QList<FieldKey> &keys, qsizetype firstKey, const QStringList &values) const
    {
        QJsonObject object;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const FieldKey &key = keys[i + firstKey];
            object.insert(key.key, key.isProtected ? password(key.key, values[i]) : QJsonValue(values[i]));
        }
        return object;
    }

private:
    QJsonValue password(const QString &key, const QString &stored) const
    {
        // Decrypted even when it will be hidden, so an unreadable password is noticed without
        // --show-protected as well. It becomes null and the other fields are still printed.
        const RevealedValue revealed = m_protection.reveal(stored);
        if (!revealed.readable) {
            printLine(QStringLiteral("vantrel-cli: ") +
                          Texts::tr("the %1 of \"%2\" cannot be decrypted").arg(key, m_entry),
                      stderr);
            return QJsonValue::Null;
        }
        // An empty password is shown as empty even when passwords are hidden, so that the
        // asterisks mean one is set.
        return m_showProtected || revealed.text.isEmpty() ? revealed.text : QStringLiteral("******");
    }

    const ProtectedValues &m_protection;
    bool m_showProtected;
    QString m_entry;
};

// A password this user cannot decrypt goes out in its stored form; says which.
void warnUndecryptable(const ProtectedValues &protection, const QString &entry, const QList<FieldKey> &keys,
                       qsizetype firstKey, QStringList values)
{
    // Uses the same offset between keys and values as EntryPrinter::fields().
    forEachProtected(keys, firstKey, values, [&](const FieldKey &key, const QString &value) {
        if (!protection.reveal(value).readable)
            printLine(QStringLiteral("vantrel-cli: ") +
                          Texts::tr("the %1 of \"%2\" cannot be decrypted; the CSV file holds it as stored")
                              .arg(key.key, entry),
                      stderr);
    });
}

// An export is plain text: never in place of, or beside, the store's own files.
void refuseTargetInDataFolder(const Invocation &invocation, const QString &path)
{
    // Standard output is tested first, since "-" is not a path to compare with the folder.
    if (!isStandardOutput(path) && isInsideFolder(invocation.folder, path))
        throw CliError{
            Texts::tr("%1 is inside the data folder %2; export to a file elsewhere. Nothing was written.")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(invocation.folder))};
}

} // namespace

int tree(AccountStore &store, const Invocation &)
{
    // Arrays keep the order of the tree, which a JSON object keyed by name would lose, as
    // QJsonObject sorts its keys.
    QJsonArray groups;
    for (const auto &group : store.tree().groups()) {
        QJsonArray entries;
        for (const auto &entry : group->children())
            entries.append(QJsonObject{{"name", entry->name()}, {"type", entry->image()}});
        groups.append(QJsonObject{{"name", group->name()}, {"entries", entries}});
    }
    printJson(QJsonObject{{"sign", store.catalogue().fileSign()}, {"groups", groups}});
    return 0;
}

int show(AccountStore &store, const Invocation &invocation)
{
    const TreeNode &entry = entryNamed(store.tree(), invocation.arguments[0]);
    EntryStore &entries = store.entries();
    const EntryPrinter printer(store.protection(), invocation.showProtected, entry.name());
    const std::optional<EntryType> type = entry.entryType();
    QJsonObject object{{"name", entry.name()}, {"group", entry.parent()->name()}, {"type", entry.image()}};
    // An entry whose type is not known gets neither "fields" nor "records", only its name, group,
    // image and memo.
    if (type == EntryType::Site) {
        object.insert("fields",
                      printer.fields(siteFieldKeys(), 0, entries.readStoredSiteFields(entry.name())));
    } else if (type) {
        QJsonArray records;
        // The stored forms are read and decrypted one by one in the printer, so one bad password
        // costs a single field and not the whole entry.
        entries.readStoredRecords(entry.name(), *type, [&](EntryRecord &&record) {
            records.append(QJsonObject{{"caption", record.Caption},
                                       {"image", record.ImageIndex},
                                       {"fields", printer.fields(recordKeys(*type), 1, record.SubItems)}});
        });
        object.insert("records", records);
    }
    const std::optional<QString> memo = entries.ReadMemo(entry.name());
    // null means there is no memo to show; an empty memo stays an empty string.
    object.insert("memo", memo ? QJsonValue(*memo) : QJsonValue::Null);
    printJson(object);
    return 0;
}

int check(AccountStore &store, const Invocation &invocation)
{
    if (invocation.passwords)
        return passwordHealth(store, invocation);
    // Read first: the first reading of the ring cleans up after an interrupted adding of keys.
    const UserKey &ring = store.protection().userKey();
    // A sealed ring is not opened: which keys it holds is not told without the master passphrase.
    const bool sealed = !ring.isUnlocked();
    // The empty list for a sealed ring must not be taken for "no keys", so the loop below tests
    // sealed before it looks in held.
    const QStringList held = sealed ? QStringList() : ring.ids();
    const QStringList findings = store.resolvedAtStart() + ring.resolved() + ring.skippedFiles() +
                                 checkDataFolder(store.catalogue(), store.protection());
    for (const QString &finding : findings)
        printLine(finding, stdout);
    // The keys the passwords need, and whether this user's key ring has them.
    bool missing = false;
    for (const QString &id : store.folderKeys().used) {
        if (sealed) {
            printLine(Texts::tr("key %1: not checked, the key ring is sealed").arg(id), stdout);
            continue;
        }
        // Once set it stays set: one missing key is enough for exit code 1. Keys that could not be
        // checked because the ring is sealed do not count as missing.
        missing = missing || !held.contains(id);
        printLine(held.contains(id)
                      ? Texts::tr("key %1: in the key ring, kept in %2").arg(id, ring.placeOf(id))
                      : Texts::tr("key %1: missing from the key ring in %2")
                            .arg(id, QDir::toNativeSeparators(ring.folder())),
                  stdout);
    }
    printKeyPlace(ring);
    return findings.isEmpty() && !missing ? 0 : exitRefused;
}

// The window's export, of every row rather than the selected ones.
int exportAccounts(AccountStore &store, const Invocation &invocation)
{
    const TreeNode &entry = generalEntryNamed(store.tree(), invocation.arguments[0]);
    const QString path = invocation.arguments[1];
    refuseTargetInDataFolder(invocation, path);
    EntryStore &entries = store.entries();
    QStringList lines;
    for (const EntryRecord &record : entries.ReadRecordList(entry.name(), EntryType::General))
        lines << exportLine(record);
    // No closing message here, as it would end up among the exported rows.
    if (isStandardOutput(path)) {
        writeStandardOutput(accountFileBytes(lines));
        return 0;
    }
    writeAccountFile(path, lines);
    printLine(QStringLiteral("号码已保存到 ") + path, stdout);
    return 0;
}

int exportCsv(AccountStore &store, const Invocation &invocation)
{
    refuseTargetInDataFolder(invocation, invocation.arguments[0]);
    EntryStore &entries = store.entries();
    // Rows of all entries are gathered before the first is written, so an entry that fails to load
    // leaves no half-written file.
    QList<CsvLogin> rows;
    for (const auto &group : store.tree().groups()) {
        for (const auto &entry : group->children()) {
            const std::optional<EntryType> type = entry->entryType();
            // An entry of unknown type gets empty content. It has no records, so *type in the loop
            // below is reached only when there is a type.
            const EntryContent content = type ? entries.LoadEntry(entry->name(), *type) : EntryContent{};
            // Site fields and records are both passed through; a given entry fills the part that
            // suits its type.
            warnUndecryptable(store.protection(), entry->name(), siteFieldKeys(), 0, content.siteFields);
            for (const EntryRecord &record : content.records)
                warnUndecryptable(store.protection(), entry->name(), recordKeys(*type), 1, record.SubItems);
            rows << entryLogins(group->name(), entry->name(), type, content);
        }
    }
    const QString &path = invocation.arguments[0];
    if (isStandardOutput(path))
        writeStandardOutput(csvBytes(rows));
    else
        writeCsvFile(path, rows);
    return 0;
}

} // namespace vantrel::cli
