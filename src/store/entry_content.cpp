#include "entry_content.h"

#include "atomic_file.h"
#include "store_error.h"
#include "text_file.h"
#include "tree_editor.h"

#include <QFileInfo>

namespace vantrel {

namespace {

const QString listKey = QStringLiteral("List");
const QString memoKey = QStringLiteral("Memo");

QStringList keyNames(const QList<FieldKey> &keys)
{
    QStringList names;
    for (const FieldKey &key : keys)
        names.append(key.key);
    return names;
}

} // namespace

const QList<FieldKey> &siteFieldKeys()
{
    static const QList<FieldKey> keys = {
        {"3389IP", false}, {"3389User", false}, {"3389Pas", true}, {"Domain", false}, {"DomainPas", true},
        {"DomainUrl", false}, {"FtpIP", false}, {"FtpUser", false}, {"FtpPas", true}, {"SqlIP", false},
        {"SqlUser", false}, {"SqlPas", true}, {"SqlLib", false},
    };
    return keys;
}

const QList<FieldKey> &recordKeys(int type)
{
    static const QList<FieldKey> general = {
        {u"名称"_qs, false}, {u"帐号"_qs, false}, {u"密码"_qs, true}, {u"其他"_qs, false}};
    static const QList<FieldKey> bank = {
        {u"名称"_qs, false}, {u"卡号"_qs, false}, {u"别名"_qs, false}, {u"刷密"_qs, true}, {u"网号"_qs, false},
        {u"登密"_qs, true},  {u"支密"_qs, true},  {u"网址"_qs, false}, {u"其他"_qs, false}};
    static const QList<FieldKey> trade = {
        {u"名称"_qs, false}, {u"主号"_qs, false}, {u"登密"_qs, true},  {u"支号"_qs, false}, {u"支登密"_qs, true},
        {u"支密"_qs, true},  {u"密邮"_qs, false}, {u"网址"_qs, false}, {u"其他"_qs, false}};
    static const QList<FieldKey> none;
    switch (type) {
    case EntryType::General:
        return general;
    case EntryType::Bank:
        return bank;
    case EntryType::Trade:
        return trade;
    default:
        return none;
    }
}

bool isListType(int type)
{
    return !recordKeys(type).isEmpty();
}

int recordImage(int type, const QString &caption)
{
    if (type == EntryType::General) {
        if (caption == u"QQ号")
            return 5;
        if (caption == u"邮箱")
            return 16;
    }
    return type;
}

SiteFields EntryStore::readStoredSiteFields(const QString &entry) const
{
    const ProfileFile &catalogue = m_catalogue.configIni();
    SiteFields fields;
    for (const FieldKey &key : siteFieldKeys())
        fields.append(catalogue.ReadString(entry, key.key, QString()));
    return fields;
}

SiteFields EntryStore::ReadSiteFields(const QString &entry) const
{
    SiteFields fields = readStoredSiteFields(entry);
    const QList<FieldKey> &keys = siteFieldKeys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].isProtected)
            fields[i] = m_protection.reveal(fields[i]).text;
    }
    return fields;
}

QString EntryStore::dataFilePath(const QString &entry, const QString &key) const
{
    return m_catalogue.resolveStoredPath(m_catalogue.configIni().ReadString(entry, key, QString()));
}

void EntryStore::readStoredRecords(const QString &entry, int type,
                                   const std::function<void(EntryRecord &&)> &take) const
{
    const QList<FieldKey> &keys = recordKeys(type);
    const QString path = dataFilePath(entry, listKey);
    if (keys.isEmpty() || path.isEmpty())
        return;
    const ProfileFile list(path);
    list.document().forEachSection(keyNames(keys), [&](const QString &, QStringList &&values) {
        EntryRecord record;
        record.Caption = values.takeFirst();
        record.ImageIndex = recordImage(type, record.Caption);
        record.SubItems = std::move(values);
        take(std::move(record));
    });
}

void EntryStore::ReadRecordList(const QString &entry, int type, const std::function<void(EntryRecord &&)> &take) const
{
    const QList<FieldKey> &keys = recordKeys(type);
    readStoredRecords(entry, type, [&](EntryRecord &&record) {
        for (qsizetype i = 0; i < record.SubItems.size(); ++i) {
            if (keys[i + 1].isProtected)
                record.SubItems[i] = m_protection.reveal(record.SubItems[i]).text;
        }
        take(std::move(record));
    });
}

QList<EntryRecord> EntryStore::ReadRecordList(const QString &entry, int type) const
{
    QList<EntryRecord> records;
    ReadRecordList(entry, type, [&records](EntryRecord &&record) { records.append(std::move(record)); });
    return records;
}

std::optional<QString> EntryStore::ReadMemo(const QString &entry)
{
    const QString path = dataFilePath(entry, memoKey);
    // A memo file that is gone is no memo, as a list file that is gone is no records.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    const DecodedText decoded = readTextFile(path);
    m_memoEncoding = decoded.encoding;
    return memoText(decoded.text);
}

EntryContent EntryStore::LoadEntry(const QString &entry, int type)
{
    EntryContent content;
    if (type == EntryType::Site)
        content.siteFields = ReadSiteFields(entry);
    else if (isListType(type))
        content.records = ReadRecordList(entry, type);
    else
        return content;
    content.memo = ReadMemo(entry);
    return content;
}

void EntryStore::SaveEntry(AccountTree &tree, TreeNode &entry, int type, const EntryContent &content)
{
    if (type != EntryType::Site && !isListType(type))
        return;
    ProfileBatch batch(m_catalogue.configIni());
    WriteEntryKeys(batch, entry, type);
    if (type == EntryType::Site)
        WriteSiteFields(batch, entry.name(), content.siteFields);
    else
        WriteRecordList(batch, entry.name(), type, content.records);
    WriteMemo(batch, entry.name(), content.memo.value_or(QString()));
    batch.commit();
    tree.markSaved(entry);
}

void EntryStore::WriteEntryKeys(ProfileAccess &writes, const TreeNode &entry, int type) const
{
    const TreeNode &group = *entry.parent();
    writeGroupListing(writes, group.name(), listedEntryNames(group, &entry));
    writes.WriteInteger(entry.name(), QStringLiteral("Img"), type);
}

void EntryStore::WriteSiteFields(ProfileAccess &writes, const QString &entry, const SiteFields &fields) const
{
    const QList<FieldKey> &keys = siteFieldKeys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString value = fields.value(i);
        if (keys[i].isProtected)
            m_protection.WriteProtected(writes, entry, keys[i].key, value);
        else
            writes.WriteString(entry, keys[i].key, value);
    }
}

QString EntryStore::dataFileFor(ProfileAccess &writes, const QString &entry, const QString &key,
                                const QString &extension)
{
    const QString path = m_catalogue.resolveStoredPath(writes.ReadString(entry, key, QString()));
    return path.isEmpty() ? m_catalogue.NewDataFile(writes, entry, key, extension) : path;
}

void EntryStore::WriteRecordList(ProfileAccess &writes, const QString &entry, int type,
                                 const QList<EntryRecord> &records)
{
    if (records.isEmpty())
        return;
    const QList<FieldKey> &keys = recordKeys(type);
    const QStringList names = keyNames(keys);
    // The new file is made whole and then replaces the old one: a failure leaves the old records.
    NewProfileFile list;
    for (qsizetype i = 0; i < records.size(); ++i) {
        QStringList values{records[i].Caption};
        for (qsizetype k = 1; k < keys.size(); ++k) {
            const QString value = records[i].SubItems.value(k - 1);
            values.append(keys[k].isProtected ? m_protection.protect(value) : value);
        }
        list.appendSection(QString::number(i), names, values);
    }
    const QString path = dataFileFor(writes, entry, listKey, QStringLiteral(".ini"));
    if (replaceFileAtomically(path, list.toBytes()))
        throw StoreError::unableToWrite(path);
}

void EntryStore::WriteMemo(ProfileAccess &writes, const QString &entry, const QString &memo)
{
    if (memo.isEmpty())
        return;
    const QString path = dataFileFor(writes, entry, memoKey, QStringLiteral(".txt"));
    m_memoEncoding = writeTextFile(path, memo, m_memoEncoding);
}

} // namespace vantrel
