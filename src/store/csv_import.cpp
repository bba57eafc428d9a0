#include "csv_import.h"

#include "csv_export.h"
#include "csv_reader.h"
#include "name_rules.h"
#include "store_error.h"
#include "text_file.h"
#include "texts.h"

#include <QHash>
#include <QUrl>

namespace vantrel {

namespace {

struct Format
{
    CsvSource source;
    QStringList columns;
};

// The header rows, as each program writes them.
const QList<Format> &formats()
{
    static const QList<Format> known = {
        {CsvSource::Vantrel, csvColumns()},
        {CsvSource::KeePassXC,
         {u"Group"_qs, u"Title"_qs, u"Username"_qs, u"Password"_qs, u"URL"_qs, u"Notes"_qs, u"TOTP"_qs,
          u"Icon"_qs, u"Last Modified"_qs, u"Created"_qs}},
        {CsvSource::Bitwarden,
         {u"folder"_qs, u"favorite"_qs, u"type"_qs, u"name"_qs, u"notes"_qs, u"fields"_qs, u"reprompt"_qs,
          u"login_uri"_qs, u"login_username"_qs, u"login_password"_qs, u"login_totp"_qs}},
        {CsvSource::Chrome, {u"name"_qs, u"url"_qs, u"username"_qs, u"password"_qs}},
        {CsvSource::Chrome, {u"name"_qs, u"url"_qs, u"username"_qs, u"password"_qs, u"note"_qs}},
        {CsvSource::Firefox,
         {u"url"_qs, u"username"_qs, u"password"_qs, u"httpRealm"_qs, u"formActionOrigin"_qs, u"guid"_qs,
          u"timeCreated"_qs, u"timeLastUsed"_qs, u"timePasswordChanged"_qs}},
    };
    return known;
}

StoreError unknownHeader()
{
    QStringList headers;
    for (const Format &format : formats())
        headers << u"  "_qs + sourceName(format.source) + u": "_qs + format.columns.join(u',');
    return StoreError(Texts::tr("The first line of the file names no columns that a known program "
                                "writes. These are known:\n%1")
                          .arg(headers.join(u'\n')));
}

// A row of any program, in common terms. Notes are the notes, then the labelled lines of the
// fields that have no place of their own.
struct SourceRow
{
    QString group, title, username, password, url;
    QStringList notes;
};

// KeePassXC names a group by its path from the root group, whose own name is left out.
QString keePassGroup(const QString &path)
{
    const qsizetype slash = path.indexOf(u'/');
    return slash < 0 ? QString() : path.mid(slash + 1);
}

void appendLabelled(QStringList &notes, const QString &label, const QString &value)
{
    if (!value.isEmpty())
        notes << label + u": "_qs + value;
}

SourceRow sourceRow(CsvSource source, const QStringList &columns, const QStringList &fields)
{
    const auto field = [&](const char16_t *name) { return fields.value(columns.indexOf(QStringView(name))); };
    SourceRow row;
    switch (source) {
    case CsvSource::Vantrel:
    case CsvSource::KeePassXC:
        row = {field(u"Group"),    field(u"Title"), field(u"Username"),
               field(u"Password"), field(u"URL"),   {field(u"Notes")}};
        if (source == CsvSource::KeePassXC)
            row.group = keePassGroup(row.group);
        appendLabelled(row.notes, u"TOTP"_qs, field(u"TOTP"));
        break;
    case CsvSource::Bitwarden:
        // Custom fields come as "name: value" lines already.
        row = {field(u"folder"),         field(u"name"),      field(u"login_username"),
               field(u"login_password"), field(u"login_uri"), {field(u"notes"), field(u"fields")}};
        appendLabelled(row.notes, u"TOTP"_qs, field(u"login_totp"));
        break;
    case CsvSource::Chrome:
        row = {{}, field(u"name"), field(u"username"), field(u"password"), field(u"url"), {field(u"note")}};
        break;
    case CsvSource::Firefox:
        row = {{}, {}, field(u"username"), field(u"password"), field(u"url"), {}};
        appendLabelled(row.notes, u"httpRealm"_qs, field(u"httpRealm"));
        break;
    }
    row.notes.removeAll(QString());
    return row;
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// A list field holds one line: each line break, CR LF counting as one, becomes the visible mark.
QString oneLine(const QString &text)
{
    return splitLines(text).join(lineBreakMark);
}

bool holdsNul(const SourceRow &row)
{
    const QStringList fields =
        QStringList{row.group, row.title, row.username, row.password, row.url} + row.notes;
    return std::any_of(fields.cbegin(), fields.cend(),
                       [](const QString &field) { return field.contains(QChar()); });
}

// Why a row cannot be stored: a line break in its password, where a stand-in would change the
// password, or a NUL, which ends a stored text.
std::optional<QString> unstorableReason(const SourceRow &row)
{
    if (holdsLineBreak(row.password))
        return Texts::tr("its password holds a line break, which a password field cannot hold");
    if (holdsNul(row))
        return Texts::tr("it holds a NUL character, which cannot be stored");
    if (row.title.isEmpty() && row.username.isEmpty() && row.password.isEmpty() && row.url.isEmpty() &&
        row.notes.isEmpty())
        return Texts::tr("it holds nothing that can be imported");
    return std::nullopt;
}

// Whether an entry read back from Vantrel's rows can be stored as it stands: only its memo may hold
// line breaks.
bool isStorable(const EntryContent &content)
{
    QStringList values = content.siteFields;
    for (const EntryRecord &record : content.records)
        values << record.Caption << record.SubItems;
    return std::none_of(values.cbegin(), values.cend(), holdsLineBreak);
}

// The general record of a row: 名称 the title (or the address's host), 帐号, 密码, and 其他 the
// address, then the notes.
EntryRecord generalRecord(const SourceRow &row)
{
    QString caption = row.title;
    if (caption.isEmpty())
        caption = QUrl(row.url).host();
    if (caption.isEmpty())
        caption = row.url;
    QStringList other;
    if (!row.url.isEmpty())
        other << row.url;
    other << row.notes;
    caption = oneLine(caption);
    EntryRecord record{caption,
                       recordImage(EntryType::General, caption),
                       {oneLine(row.username), row.password, oneLine(other.join(u'\n'))}};
    return record;
}

bool isBlank(const QStringList &fields)
{
    return std::all_of(fields.cbegin(), fields.cend(), [](const QString &field) { return field.isEmpty(); });
}

// Names a group or an entry may take: storable, and taken neither in the tree nor by another new one.
class NewNames
{
public:
    NewNames(const AccountTree &tree, const IniDocument &catalogue) : m_tree(tree), m_catalogue(catalogue) {}

    QString unique(const QString &wanted, const QString &fallback)
    {
        QString base = storable(wanted);
        if (base.isEmpty())
            base = fallback;
        QString name = base;
        for (int n = 2; !isFree(name); ++n)
            name = u"%1 (%2)"_qs.arg(base).arg(n);
        m_taken << name;
        return name;
    }

private:
    // Brackets would end a section's header; line breaks and other control characters have no
    // place in a name.
    QString storable(const QString &wanted) const
    {
        QString name;
        for (const QChar c : wanted) {
            const QChar::Category category = c.category();
            if (category == QChar::Other_Control || category == QChar::Separator_Line ||
                category == QChar::Separator_Paragraph)
                name += u' ';
            else if (c == u'[')
                name += u'(';
            else if (c == u']')
                name += u')';
            else
                name += c;
        }
        name = name.simplified();
        // A name between quotation marks would lose them when read back.
        while (checkName(AccountTree(), IniDocument(), name) == NameCheck::Unstorable && name.size() >= 2)
            name = name.sliced(1, name.size() - 2).trimmed();
        // A name taken, even a reserved one, is made unique by the caller.
        const NameCheck check = checkName(AccountTree(), IniDocument(), name);
        return check == NameCheck::Accepted || check == NameCheck::Duplicate ? name : QString();
    }

    bool isFree(const QString &name) const
    {
        if (checkName(m_tree, m_catalogue, name) != NameCheck::Accepted)
            return false;
        return std::none_of(m_taken.cbegin(), m_taken.cend(),
                            [&](const QString &taken) { return sameName(taken, name); });
    }

    const AccountTree &m_tree;
    const IniDocument &m_catalogue;
    QStringList m_taken;
};

// Fills the plan's groups, each source group once, in the order the rows first name them.
class PlanBuilder
{
public:
    PlanBuilder(const AccountTree &tree, const IniDocument &catalogue, QString defaultGroup,
                CsvImportPlan &plan)
        : m_names(tree, catalogue), m_defaultGroup(std::move(defaultGroup)), m_plan(plan)
    {
    }

    void addEntry(const QString &sourceGroup, const QString &name, EntryType type, EntryContent content)
    {
        NewGroup &group = groupFor(sourceGroup);
        group.entries.append({m_names.unique(name, u"帐号"_qs), type, std::move(content)});
    }

    void addRecord(const QString &sourceGroup, EntryRecord record)
    {
        const qsizetype index = groupIndex(sourceGroup);
        auto general = m_generalEntries.find(index);
        if (general == m_generalEntries.end()) {
            NewGroup &group = m_plan.groups[index];
            group.entries.append(
                {m_names.unique(u"%1的帐号"_qs.arg(group.name), u"帐号"_qs), EntryType::General, {}});
            general = m_generalEntries.insert(index, group.entries.size() - 1);
        }
        m_plan.groups[index].entries[*general].content.records.append(std::move(record));
    }

private:
    qsizetype groupIndex(const QString &sourceGroup)
    {
        const QString key = sourceGroup.isEmpty() ? m_defaultGroup : sourceGroup;
        auto found = m_groups.find(key);
        if (found == m_groups.end()) {
            m_plan.groups.append({m_names.unique(key, m_defaultGroup), {}});
            found = m_groups.insert(key, m_plan.groups.size() - 1);
        }
        return *found;
    }

    NewGroup &groupFor(const QString &sourceGroup) { return m_plan.groups[groupIndex(sourceGroup)]; }

    NewNames m_names;
    QString m_defaultGroup;
    CsvImportPlan &m_plan;
    QHash<QString, qsizetype> m_groups;           // source group: index in the plan
    QHash<qsizetype, qsizetype> m_generalEntries; // group index: its general entry of records
};

QString rowLabel(qsizetype number, const SourceRow &row)
{
    const QString title = row.title.isEmpty() ? row.url : row.title;
    return title.isEmpty() ? Texts::tr("row %1").arg(number)
                           : Texts::tr("row %1 (%2)").arg(number).arg(oneLine(title));
}

} // namespace

QString sourceName(CsvSource source)
{
    switch (source) {
    case CsvSource::Vantrel:
        return u"Vantrel"_qs;
    case CsvSource::KeePassXC:
        return u"KeePassXC"_qs;
    case CsvSource::Bitwarden:
        return u"Bitwarden"_qs;
    case CsvSource::Chrome:
        return u"Chrome / Edge"_qs;
    case CsvSource::Firefox:
        return u"Firefox"_qs;
    }
    Q_UNREACHABLE();
}

CsvImportPlan planCsvImport(QStringView text, const AccountTree &tree, const IniDocument &catalogue,
                            const QString &defaultGroup)
{
    const CsvText csv = parseCsv(text);
    if (csv.unclosedQuoteLine)
        throw StoreError(Texts::tr("The quoted field that begins on line %1 is never closed; nothing was "
                                   "imported")
                             .arg(*csv.unclosedQuoteLine));
    if (csv.records.isEmpty())
        throw unknownHeader();
    const QStringList &header = csv.records.first().fields;
    const auto format = std::find_if(formats().cbegin(), formats().cend(),
                                     [&](const Format &known) { return known.columns == header; });
    if (format == formats().cend())
        throw unknownHeader();

    CsvImportPlan plan;
    plan.source = format->source;
    PlanBuilder builder(tree, catalogue, defaultGroup, plan);
    // Vantrel's own rows are read back as the entries they came from, where they can be; the rest
    // row by row.
    QList<CsvLogin> logins;
    QList<qsizetype> numbers;
    QList<SourceRow> rows;
    for (qsizetype i = 1; i < csv.records.size(); ++i) {
        const QStringList &fields = csv.records[i].fields;
        const qsizetype number = i + 1;
        if (isBlank(fields))
            continue;
        if (fields.size() != header.size()) {
            plan.leftOut << Texts::tr("row %1: it has %2 fields where the first line names %3")
                                .arg(number)
                                .arg(fields.size())
                                .arg(header.size());
            continue;
        }
        SourceRow row = sourceRow(format->source, format->columns, fields);
        if (const std::optional<QString> reason = unstorableReason(row)) {
            plan.leftOut << rowLabel(number, row) + u": "_qs + *reason;
            continue;
        }
        logins.append({row.group, row.title, row.username, row.password, row.url, row.notes.join(u'\n')});
        numbers.append(number);
        rows.append(std::move(row));
    }
    for (qsizetype i = 0; i < rows.size();) {
        if (format->source == CsvSource::Vantrel) {
            std::optional<EntryOfLogins> entry = leadingEntry(logins, i);
            if (entry && isStorable(entry->content)) {
                builder.addEntry(logins[i].group, entry->name, entry->type, std::move(entry->content));
                plan.rowCount += entry->rowCount;
                i += entry->rowCount;
                continue;
            }
        }
        builder.addRecord(rows[i].group, generalRecord(rows[i]));
        ++plan.rowCount;
        ++i;
    }
    return plan;
}

CsvImportPlan planCsvImportFile(const QString &path, const AccountTree &tree, const IniDocument &catalogue,
                                const QString &defaultGroup)
{
    return planCsvImport(readTextFile(path, &codec::decodeByMarkOrContent, Links::Follow).text, tree,
                         catalogue, defaultGroup);
}

} // namespace vantrel
