#include "csv_export.h"

#include "atomic_file.h"
#include "record_rules.h"
#include "store_error.h"
#include "text_file.h"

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

// The four logins of a site entry, each a row.
const QList<LoginLayout> &siteLayouts()
{
    static const QList<LoginLayout> layouts = [] {
        QList<LoginLayout> made;
        for (const SiteLogin &login : siteLogins())
            made.append({login.title, login.username, login.password, login.address, login.fields});
        return made;
    }();
    return layouts;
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

// The fields a row's notes give back, in field order, and the memo after them: the key lines the
// export writes come first, one per field that holds anything.
QString takeNoteFields(const LoginLayout &layout, const QList<FieldKey> &keys, qsizetype firstKey,
                       const QString &notes, QStringList &values)
{
    QStringList lines = notes.split(u'\n');
    qsizetype taken = 0;
    for (const qsizetype field : layout.fields) {
        if (field == layout.username || field == layout.password || field == layout.url)
            continue;
        const QString prefix = keys[firstKey + field].key + u": "_qs;
        if (taken < lines.size() && lines[taken].startsWith(prefix))
            values[field] = lines[taken++].mid(prefix.size());
    }
    return lines.mid(taken).join(u'\n');
}

void takeColumns(const LoginLayout &layout, const CsvLogin &row, QStringList &values)
{
    if (layout.username >= 0)
        values[layout.username] = row.username;
    if (layout.password >= 0)
        values[layout.password] = row.password;
    if (layout.url >= 0)
        values[layout.url] = row.url;
}

// The part of a row's title after the entry's name; nothing when the title is not the entry's.
std::optional<QString> titlePart(const QString &entry, const QString &title)
{
    if (title == entry)
        return QString();
    const QString prefix = entry + u" / "_qs;
    if (!title.startsWith(prefix))
        return std::nullopt;
    return title.mid(prefix.size());
}

// A content read from the rows as the export would have written it; checked by the caller.
std::optional<EntryContent> readContent(const QString &entry, EntryType type, const QList<CsvLogin> &rows)
{
    EntryContent content;
    QString memo;
    if (type == EntryType::Site) {
        content.siteFields = SiteFields(siteFieldKeys().size());
        for (const CsvLogin &row : rows) {
            const std::optional<QString> part = titlePart(entry, row.title);
            const auto layout = std::find_if(siteLayouts().cbegin(), siteLayouts().cend(),
                                             [&](const LoginLayout &login) { return part == login.title; });
            if (layout == siteLayouts().cend())
                return std::nullopt;
            takeColumns(*layout, row, content.siteFields);
            memo = takeNoteFields(*layout, siteFieldKeys(), 0, row.notes, content.siteFields);
        }
    } else {
        const LoginLayout layout = recordLayout(type);
        for (const CsvLogin &row : rows) {
            const std::optional<QString> caption = titlePart(entry, row.title);
            if (!caption)
                return std::nullopt;
            EntryRecord record{*caption, recordImage(type, *caption), QStringList(subItemCount(type))};
            takeColumns(layout, row, record.SubItems);
            memo = takeNoteFields(layout, recordKeys(type), 1, row.notes, record.SubItems);
            content.records.append(std::move(record));
        }
    }
    if (!memo.isEmpty())
        content.memo = memoText(memo);
    return content;
}

// The content of an entry of that name and type that gives exactly these rows, if there is one.
// Its memo is taken in the form a memo file gives back, so that a memo the store would change (a
// lone LF) gives no entry.
std::optional<EntryContent> contentFromLogins(const QString &entry, EntryType type,
                                              const QList<CsvLogin> &rows)
{
    const QString &group = rows.first().group;
    // An entry with no login of its own gives one row of its name and memo alone.
    const CsvLogin &first = rows.first();
    if (rows.size() == 1 && first.title == entry && first.username.isEmpty() && first.password.isEmpty() &&
        first.url.isEmpty()) {
        EntryContent bare;
        if (type == EntryType::Site)
            bare.siteFields = SiteFields(siteFieldKeys().size());
        if (!first.notes.isEmpty())
            bare.memo = memoText(first.notes);
        if (entryLogins(group, entry, type, bare) == rows)
            return bare;
    }
    std::optional<EntryContent> content = readContent(entry, type, rows);
    if (!content || entryLogins(group, entry, type, *content) != rows)
        return std::nullopt;
    return content;
}

void appendField(QString &row, const QString &value)
{
    if (!row.isEmpty())
        row += u',';
    row += u'"';
    row += QString(value).replace(u'"', QStringLiteral("\"\""));
    row += u'"';
}

// A row of a name and a memo alone is most likely a general entry's; other rows a site's when
// their titles name its logins.
QList<EntryType> typesToTry(const QList<CsvLogin> &run)
{
    const CsvLogin &first = run.first();
    if (run.size() == 1 && first.username.isEmpty() && first.password.isEmpty() && first.url.isEmpty())
        return {EntryType::General, EntryType::Site, EntryType::Bank, EntryType::Trade};
    return {EntryType::Site, EntryType::General, EntryType::Bank, EntryType::Trade};
}

} // namespace

QList<CsvLogin> entryLogins(const QString &group, const QString &entry, std::optional<EntryType> type,
                            const EntryContent &content)
{
    const QString memo = content.memo.value_or(QString());
    QList<CsvLogin> rows;
    if (type == EntryType::Site) {
        for (const LoginLayout &layout : siteLayouts()) {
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

std::optional<EntryOfLogins> leadingEntry(const QList<CsvLogin> &rows, qsizetype first)
{
    const CsvLogin &row = rows[first];
    // The entry's name is the title, or the title up to one of its " / ". Several may give the
    // rows: an entry "A / B" with one site login gives the row of an entry "A" with a record
    // "B / FTP", and an entry "A" with a record "B" that of an entry "A / B" whose record has no
    // caption. The most likely is taken: the one that takes the most rows, then one whose records
    // all have captions, then the longest name.
    QStringList names;
    for (qsizetype at = row.title.indexOf(u" / "); at >= 0; at = row.title.indexOf(u" / ", at + 1))
        names << row.title.first(at);
    names << row.title;
    std::optional<EntryOfLogins> best;
    const auto rank = [](const EntryOfLogins &entry) {
        const bool captioned =
            std::none_of(entry.content.records.cbegin(), entry.content.records.cend(),
                         [](const EntryRecord &record) { return record.Caption.isEmpty(); });
        return std::pair(entry.rowCount, captioned);
    };
    for (const QString &name : std::as_const(names)) {
        qsizetype end = first;
        while (end < rows.size() && rows[end].group == row.group && titlePart(name, rows[end].title))
            ++end;
        const QList<CsvLogin> run = rows.mid(first, end - first);
        for (const EntryType type : typesToTry(run)) {
            std::optional<EntryContent> content = contentFromLogins(name, type, run);
            if (!content)
                continue;
            EntryOfLogins found{name, type, std::move(*content), run.size()};
            if (!best || rank(found) >= rank(*best))
                best = std::move(found);
            break;
        }
    }
    return best;
}

const QStringList &csvColumns()
{
    static const QStringList columns = {u"Group"_qs,    u"Title"_qs, u"Username"_qs,
                                        u"Password"_qs, u"URL"_qs,   u"Notes"_qs};
    return columns;
}

QByteArray csvBytes(const QList<CsvLogin> &rows)
{
    QString text;
    const auto appendRow = [&text](const QStringList &fields) {
        QString row;
        for (const QString &field : fields)
            appendField(row, field);
        text += row;
        text += QStringLiteral("\r\n");
    };
    appendRow(csvColumns());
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
