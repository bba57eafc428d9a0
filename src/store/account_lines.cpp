#include "account_lines.h"

#include "string_block.h"
#include "text_file.h"

#include <vector>

namespace vantrel {

namespace {

// Shared by every imported row, so a row costs no allocation for them.
const QString importedCaption = QStringLiteral("QQ");
const QString twoFieldOther = QStringLiteral(" ");
constexpr int importedImage = 5;

// The leftmost separator. A scan for its first hyphen is several times faster than a
// general substring search, which shows in lists of 100,000 lines.
qsizetype indexOfSeparator(QStringView text)
{
    const qsizetype length = accountSeparator.size();
    for (qsizetype at = text.indexOf(u'-'); at >= 0 && at + length <= text.size();
         at = text.indexOf(u'-', at + 1)) {
        if (text.sliced(at, length) == accountSeparator)
            return at;
    }
    return -1;
}

// The text of an export file: each line followed by CR LF.
QString accountText(const QStringList &lines)
{
    LineList list;
    list.lines() = lines;
    return list.Text();
}

// The fields of an import line, account, password and name, appended to fields; nothing for a line
// without a separator. Fields are split at the leftmost separator and nothing is trimmed. A
// three-field line with a single separator has no password-to-name boundary: the text after it is
// the password, and the name is null. So is a two-field line's.
void appendImportedFields(QStringView line, ImportFormat format, std::vector<QStringView> &fields)
{
    const qsizetype first = indexOfSeparator(line);
    if (first < 0)
        return;
    const QStringView account = line.first(first);
    const QStringView rest = line.sliced(first + accountSeparator.size());
    const qsizetype second = format == ImportFormat::ThreeField ? indexOfSeparator(rest) : -1;
    fields.push_back(account);
    if (second < 0) {
        fields.push_back(rest);
        fields.emplace_back();
    } else {
        fields.push_back(rest.first(second));
        fields.push_back(rest.sliced(second + accountSeparator.size()));
    }
}

} // namespace

ImportedAccounts importAccounts(QStringView text, ImportFormat format)
{
    constexpr qsizetype fieldsPerRow = 3;
    ImportedAccounts imported;
    std::vector<QStringView> fields;
    forEachLine(text, [&](QStringView line) {
        imported.hadLines = true;
        appendImportedFields(line, format, fields);
    });
    // The fields of every row share one allocation: a list of 100,000 lines costs one for its
    // text and one a row for its list.
    QList<QStringList> rows = rowsInOneBlock(fields, fieldsPerRow, fieldsPerRow);
    imported.records.reserve(rows.size());
    for (QStringList &row : rows) {
        if (format == ImportFormat::TwoField)
            row[2] = twoFieldOther;
        imported.records.append({importedCaption, importedImage, std::move(row)});
    }
    return imported;
}

ImportedAccounts importAccountFile(const QString &path, ImportFormat format)
{
    return importAccounts(readTextFile(path, &codec::decodeByMarkOrContent, Links::Follow).text, format);
}

QString exportLine(const EntryRecord &record)
{
    const QString separator = accountSeparator.toString();
    return record.SubItems.value(0) + separator + record.SubItems.value(1) + separator +
           record.SubItems.value(2);
}

QByteArray accountFileBytes(const QStringList &lines)
{
    return encodeTextFile(accountText(lines), TextEncoding::Ansi).bytes;
}

void writeAccountFile(const QString &path, const QStringList &lines)
{
    writeTextFile(path, accountText(lines), TextEncoding::Ansi, FileAccess::OwnerOnly);
}

} // namespace vantrel
