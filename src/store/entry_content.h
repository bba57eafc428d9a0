// An entry's content: the site fields in the catalogue, the records in its list file and the memo
// in its memo file; read when the entry is shown and written when it is saved.
#pragma once

#include "catalogue.h"
#include "field_keys.h"
#include "protected_values.h"

#include <QSet>
#include <functional>
#include <optional>

namespace vantrel {

// The values of the site keys, in their order.
using SiteFields = QStringList;

// One record, shaped as a row of the window's lists.
struct EntryRecord
{
    QString Caption;
    int ImageIndex = 0;
    QStringList SubItems;
    bool operator==(const EntryRecord &) const = default;
};

} // namespace vantrel
// Its members are, so long lists grow and shrink by moving bytes.
Q_DECLARE_TYPEINFO(vantrel::EntryRecord, Q_RELOCATABLE_TYPE);
namespace vantrel {

// The picture of a record, derived from its type and, for a general record, its kind.
int recordImage(EntryType type, const QString &caption);

struct EntryContent
{
    SiteFields siteFields;
    QList<EntryRecord> records;
    std::optional<QString> memo;
    // The stored passwords among the values that this user cannot decrypt: they stand in the
    // content as stored, and a save writes them back unchanged.
    QSet<QString> undecryptable = {};
    // The stored forms of the records' passwords that were read, for a save to give back to those
    // unchanged.
    StoredForms storedForms = {};
};

// A list file's rows as a save made them in the ANSI code page: the records, and where each one's
// lines end. The next save of the same records gives each one that still stands unchanged at its
// place these bytes, neither encoded nor encrypted again. The bytes are those of the records alone,
// whatever the file on disk now holds.
struct WrittenRows
{
    EntryType type = EntryType::General;
    QList<EntryRecord> records;
    QByteArray bytes;
    QList<qsizetype> ends;
    // Rows that hold a password as stored, undecryptable: those are made anew, as the values this
    // user cannot decrypt may have changed since.
    QList<bool> holdsStored;
};

class EntryStore
{
public:
    EntryStore(Catalogue &catalogue, const ProtectedValues &protection)
        : m_catalogue(catalogue), m_protection(protection)
    {
    }
    Q_DISABLE_COPY_MOVE(EntryStore)

    // Passwords decrypted; one this user cannot decrypt comes as stored, and is added to
    // undecryptable when that is given.
    SiteFields ReadSiteFields(const QString &entry, QSet<QString> *undecryptable = nullptr) const;
    // Hands the entry's records over one at a time, in file order; none when it has no list file.
    // Each password read from its stored form goes to storedForms when that is given.
    void ReadRecordList(const QString &entry, EntryType type, const std::function<void(EntryRecord &&)> &take,
                        QSet<QString> *undecryptable = nullptr, StoredForms *storedForms = nullptr) const;
    QList<EntryRecord> ReadRecordList(const QString &entry, EntryType type,
                                      QSet<QString> *undecryptable = nullptr,
                                      StoredForms *storedForms = nullptr) const;

    // The same with passwords as they are stored, for callers that must tell which can be read.
    SiteFields readStoredSiteFields(const QString &entry) const;
    // The key ids the stored passwords of these site entries name, each once: one pass over the
    // catalogue.
    QStringList siteKeyIds(const QStringList &entries) const;
    void readStoredRecords(const QString &entry, EntryType type,
                           const std::function<void(EntryRecord &&)> &take) const;
    // The stored passwords of the entry's records that are not empty, in file order: of its list
    // file only what they need is read.
    void readStoredPasswords(const QString &entry, EntryType type,
                             const std::function<void(const QString &)> &take) const;
    // The data file a stored "List" or "Memo" stands for; empty when there is none.
    QString dataFilePath(const QString &entry, const QString &key) const;
    // The memo in the editor's form; nothing when the entry has no memo file. Remembers the file's
    // encoding for the next memo written.
    std::optional<QString> ReadMemo(const QString &entry);
    EntryContent LoadEntry(const QString &entry, EntryType type);

    // Writes the placing keys and the whole content; the catalogue's part in one atomic replace,
    // after the list and memo files. Emptied records or memo are stored empty; a file whose content
    // is unchanged is not written. A list or memo file that another entry names too is left to it:
    // this entry gets a file of its own. Marks the entry saved. Returns what the user should be
    // told besides (a line each); a failure after a file was written says which were.
    // rows: those the last save of this content wrote, when the caller kept them; they become
    // those of this save.
    QStringList SaveEntry(AccountTree &tree, TreeNode &entry, EntryType type, const EntryContent &content,
                          WrittenRows *rows = nullptr);

    // Adds records after those the list file holds, leaving its lines as they stand: the records
    // already there are neither decrypted nor written anew. An entry without a list file of its own
    // is saved whole, as SaveEntry saves it; returns what SaveEntry returns.
    QStringList AppendRecords(AccountTree &tree, TreeNode &entry, EntryType type,
                              const QList<EntryRecord> &records);

    // The steps of a save; catalogue writes go through writes.
    void WriteEntryKeys(ProfileAccess &writes, const TreeNode &entry, EntryType type) const;
    void WriteSiteFields(ProfileAccess &writes, const QString &entry, const SiteFields &fields) const;
    // undecryptable: stored passwords among the records that go back as they stand; storedForms:
    // those read, each given back once to a password that did not change; rows as for SaveEntry.
    void WriteRecordList(ProfileAccess &writes, const QString &entry, EntryType type,
                         const QList<EntryRecord> &records, const QSet<QString> &undecryptable = {},
                         StoredForms storedForms = {}, WrittenRows *rows = nullptr);
    void WriteMemo(ProfileAccess &writes, const QString &entry, const QString &memo);

    // A file made whole in memory, to be put in place with others at one commit point.
    struct StagedFile
    {
        QString path;
        QByteArray bytes;
    };
    // The keys of a new entry, and its data files as a save would write them: keys through writes,
    // files into staged, each under a data-file name drawn for it. The group's listing is the
    // caller's.
    void stageNewEntry(ProfileAccess &writes, const QString &entry, EntryType type,
                       const EntryContent &content, QList<StagedFile> &staged);
    // The bytes of a list file of these records, passwords protected; storedForms and rows as for
    // WriteRecordList.
    QByteArray listFileBytes(EntryType type, const QList<EntryRecord> &records,
                             const QSet<QString> &undecryptable = {}, StoredForms storedForms = {},
                             WrittenRows *rows = nullptr) const;

    TextEncoding memoEncoding() const { return m_memoEncoding; }

private:
    // The file a stored "List" or "Memo" path stands for, or a new one drawn for it.
    QString dataFileFor(ProfileAccess &writes, const QString &entry, const QString &key,
                        const QString &extension);
    // The file a stored "List" or "Memo" path stands for; empty when there is none.
    QString existingDataFile(const ProfileAccess &writes, const QString &entry, const QString &key) const;
    QString reveal(const QString &stored, QSet<QString> *undecryptable) const;
    QString storedPassword(const QString &value, const QSet<QString> &undecryptable,
                           const QString &kept) const;
    // The entry's own file for a stored path: a new one when another entry shares it.
    QString ownDataFile(ProfileAccess &writes, const QString &entry, const QString &key, const QString &path,
                        const QString &extension);
    // Writes bytes to path unless it holds them already; throws as the writer fails.
    void writeDataFile(const QString &path, QByteArrayView bytes);

    Catalogue &m_catalogue;
    const ProtectedValues &m_protection;
    TextEncoding m_memoEncoding = TextEncoding::Ansi;
    QStringList m_saveNotes;    // what the save in progress has to tell
    QStringList m_writtenFiles; // the data files the save in progress has replaced
};

} // namespace vantrel
