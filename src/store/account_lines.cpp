#include "account_lines.h"

#include "string_block.h"
#include "text_file.h"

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

} // namespace

std::optional<EntryRecord> importedRecord(QStringView line, ImportFormat format)
{
    const qsizetype first = indexOfSeparator(line);
    if (first < 0)
        return std::nullopt;
    const QStringView account = line.first(first);
    const QStringView rest = line.sliced(first + accountSeparator.size());

    EntryRecord record;
    record.Caption = importedCaption;
    record.ImageIndex = importedImage;
    const qsizetype second = format == ImportFormat::ThreeField ? indexOfSeparator(rest) : -1;
    if (second < 0) {
        record.SubItems = stringsInOneBlock({account, rest}, 3);
        record.SubItems.append(format == ImportFormat::TwoField ? twoFieldOther : QString());
    } else {
        record.SubItems = stringsInOneBlock(
            {account, rest.first(second), rest.sliced(second + accountSeparator.size())}, 3);
    }
    return record;
}

ImportedAccounts importAccounts(QStringView text, ImportFormat format)
{
    ImportedAccounts imported;
    // A row per line at most: the list is sized once rather than grown through 100,000 rows.
    imported.records.reserve(text.count(u'\n') + 1);
    forEachLine(text, [&](QStringView line) {
        imported.hadLines = true;
        if (std::optional<EntryRecord> record = importedRecord(line, format))
            imported.records.append(std::move(*record));
    });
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
