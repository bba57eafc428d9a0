#include "csv_export.h"

#include "atomic_file.h"
#include "store_error.h"

#include <algorithm>

namespace vantrel {

namespace {

// Which fields of an entry's content fill the named columns; -1 for none. The rest are notes.
struct LoginLayout
{
    QString title;
    qsizetype username = -1, password = -1, url = -1;
    QList<qsizetype> fields; // every field of the login, named columns included
};

// The four logins of a site entry, as the site panel groups its 13 fields.
const QList<LoginLayout> &siteLogins()
{
    static const QList<LoginLayout> logins = {
        {u"远程桌面"_qs, 1, 2, 0, {0, 1, 2}},
        {u"域名"_qs, 3, 4, 5, {3, 4, 5}},
        {u"FTP"_qs, 7, 8, 6, {6, 7, 8}},
        {u"数据库"_qs, 10, 11, 9, {9, 10, 11, 12}},
    };
    return logins;
}

// The login of a record: its sub-items counted from 0, the caption being the record's title.
LoginLayout recordLayout(EntryType type)
{
    switch (type) {
    case EntryType::General: // 帐号 密码 其他
        return {{}, 0, 1, -1, {0, 1, 2}};
    case EntryType::Bank: // 卡号 别名 刷密 网号 登密 支密 网址 其他
        return {{}, 3, 4, 6, {0, 1, 2, 3, 4, 5, 6, 7}};
    case EntryType::Trade: // 主号 登密 支号 支登密 支密 密邮 网址 其他
        return {{}, 0, 1, 6, {0, 1, 2, 3, 4, 5, 6, 7}};
    case EntryType::Site:
        break;
    }
    return {};
}

QString joinedTitle(const QString &entry, const QString &part)
{
    return part.isEmpty() ? entry : entry + u" / "_qs + part;
}

CsvLogin loginOf(const LoginLayout &layout, const QList<FieldKey> &keys, qsizetype firstKey,
                 const QStringList &values, const QString &memo)
{
    CsvLogin login;
    login.username = layout.username < 0 ? QString() : values.value(layout.username);
    login.password = layout.password < 0 ? QString() : values.value(layout.password);
    login.url = layout.url < 0 ? QString() : values.value(layout.url);
    QStringList notes;
    for (const qsizetype field : layout.fields) {
        const QString value = values.value(field);
        if (field != layout.username && field != layout.password && field != layout.url && !value.isEmpty())
            notes << keys[firstKey + field].key + u": "_qs + value;
    }
    if (!memo.isEmpty())
        notes << memo;
    login.notes = notes.join(u'\n');
    return login;
}

bool holdsAnything(const LoginLayout &layout, const QStringList &values)
{
    return std::any_of(layout.fields.cbegin(), layout.fields.cend(),
                       [&](qsizetype field) { return !values.value(field).isEmpty(); });
}

void appendField(QString &row, const QString &value)
{
    if (!row.isEmpty())
        row += u',';
    row += u'"';
    row += QString(value).replace(u'"', QStringLiteral("\"\""));
    row += u'"';
}

} // namespace

QList<CsvLogin> entryLogins(const QString &group, const QString &entry, std::optional<EntryType> type,
                            const EntryContent &content)
{
    const QString memo = content.memo.value_or(QString());
    QList<CsvLogin> rows;
    if (type == EntryType::Site) {
        for (const LoginLayout &layout : siteLogins()) {
            if (!holdsAnything(layout, content.siteFields))
                continue;
            rows << loginOf(layout, siteFieldKeys(), 0, content.siteFields, memo);
            rows.last().title = joinedTitle(entry, layout.title);
        }
    } else if (type) {
        const LoginLayout layout = recordLayout(*type);
        for (const EntryRecord &record : content.records) {
            rows << loginOf(layout, recordKeys(*type), 1, record.SubItems, memo);
            rows.last().title = joinedTitle(entry, record.Caption);
        }
    }
    if (rows.isEmpty())
        rows << CsvLogin{{}, entry, {}, {}, {}, memo};
    for (CsvLogin &row : rows)
        row.group = group;
    return rows;
}

QByteArray csvBytes(const QList<CsvLogin> &rows)
{
    QString text;
    const auto appendRow = [&text](std::initializer_list<QString> fields) {
        QString row;
        for (const QString &field : fields)
            appendField(row, field);
        text += row;
        text += QStringLiteral("\r\n");
    };
    appendRow({u"Group"_qs, u"Title"_qs, u"Username"_qs, u"Password"_qs, u"URL"_qs, u"Notes"_qs});
    for (const CsvLogin &row : rows)
        appendRow({row.group, row.title, row.username, row.password, row.url, row.notes});
    return text.toUtf8();
}

void writeCsvFile(const QString &path, const QList<CsvLogin> &rows)
{
    if (const std::optional<QString> failure =
            replaceFileAtomically(path, csvBytes(rows), FileAccess::OwnerOnly))
        throw StoreError::cannotCreate(path, *failure);
}

} // namespace vantrel
