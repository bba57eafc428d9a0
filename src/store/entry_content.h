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
int recordImage(int type, const QString &caption);

struct EntryContent
{
    SiteFields siteFields;
    QList<EntryRecord> records;
    std::optional<QString> memo;
};

class EntryStore
{
public:
    EntryStore(Catalogue &catalogue, const ProtectedValues &protection)
        : m_catalogue(catalogue), m_protection(protection)
    {
    }
    Q_DISABLE_COPY_MOVE(EntryStore)

    // Passwords decrypted; one this user cannot decrypt comes as stored, and is remembered so that
    // a save gives it back unchanged.
    SiteFields ReadSiteFields(const QString &entry);
    // Hands the entry's records over one at a time, in file order; none when it has no list file.
    void ReadRecordList(const QString &entry, int type, const std::function<void(EntryRecord &&)> &take);
    QList<EntryRecord> ReadRecordList(const QString &entry, int type);

    // The same with passwords as they are stored, for callers that must tell which can be read.
    SiteFields readStoredSiteFields(const QString &entry) const;
    // The key ids the stored passwords of these site entries name, each once: one pass over the
    // catalogue.
    QStringList siteKeyIds(const QStringList &entries) const;
    void readStoredRecords(const QString &entry, int type,
                           const std::function<void(EntryRecord &&)> &take) const;
    // The data file a stored "List" or "Memo" stands for; empty when there is none.
    QString dataFilePath(const QString &entry, const QString &key) const;
    // The memo in the editor's form; nothing when the entry has no memo file. Remembers the file's
    // encoding for the next memo written.
    std::optional<QString> ReadMemo(const QString &entry);
    EntryContent LoadEntry(const QString &entry, int type);

    // Writes the placing keys and the whole content; the catalogue's part in one atomic replace,
    // after the list and memo files. Emptied records or memo are stored empty. Marks the entry
    // saved.
    void SaveEntry(AccountTree &tree, TreeNode &entry, int type, const EntryContent &content);

    // The steps of a save; catalogue writes go through writes.
    void WriteEntryKeys(ProfileAccess &writes, const TreeNode &entry, int type) const;
    void WriteSiteFields(ProfileAccess &writes, const QString &entry, const SiteFields &fields) const;
    void WriteRecordList(ProfileAccess &writes, const QString &entry, int type,
                         const QList<EntryRecord> &records);
    void WriteMemo(ProfileAccess &writes, const QString &entry, const QString &memo);

    TextEncoding memoEncoding() const { return m_memoEncoding; }
    // Whether value is a stored password of the last entry loaded that this user cannot decrypt.
    bool isUndecryptable(const QString &value) const { return m_undecryptable.contains(value); }
    const QSet<QString> &undecryptable() const { return m_undecryptable; }

private:
    // The file a stored "List" or "Memo" path stands for, or a new one drawn for it.
    QString dataFileFor(ProfileAccess &writes, const QString &entry, const QString &key,
                        const QString &extension);
    // The file a stored "List" or "Memo" path stands for; empty when there is none.
    QString existingDataFile(const ProfileAccess &writes, const QString &entry, const QString &key) const;
    QString reveal(const QString &stored);
    QString storedPassword(const QString &value) const;

    Catalogue &m_catalogue;
    const ProtectedValues &m_protection;
    TextEncoding m_memoEncoding = TextEncoding::Ansi;
    // Stored passwords of the last entry loaded that this user cannot decrypt.
    QSet<QString> m_undecryptable;
};

} // namespace vantrel
