// Fuzzes the import of "----" account lists: decoding by mark or content, both line formats and
// the export line read back.
#include "account_lines.h"
#include "fuzz_require.h"
#include "text_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vantrel;
    const QByteArrayView bytes(data, qsizetype(size));
    const DecodedText decoded = codec::decodeByMarkOrContent(bytes);
    const bool marked = codec::decodeByMark(bytes).encoding != TextEncoding::Ansi;
    // A guess of UTF-8 is only ever made for bytes that are UTF-8; other markless bytes are GBK.
    if (decoded.encoding == TextEncoding::Utf8 && !marked)
        require(decoded.text.toUtf8() == bytes);
    if (!marked && !bytes.isValidUtf8())
        require(decoded.encoding == TextEncoding::Ansi);
    // Plain ASCII reads as itself, whichever encoding is named.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
        require(decoded.text == QString::fromLatin1(bytes));

    QStringList lines = splitLines(decoded.text);
    lines.removeIf([](const QString &line) { return !line.contains(accountSeparator); });
    const ImportedAccounts two = importAccounts(decoded.text, ImportFormat::TwoField);
    const ImportedAccounts three = importAccounts(decoded.text, ImportFormat::ThreeField);
    require(two.records.size() == lines.size() && three.records.size() == lines.size());

    const QString separator = accountSeparator.toString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList &pair = two.records[i].SubItems;
        require(pair.size() == 3 && pair[2] == u" " && !pair[0].contains(separator));
        require(pair[0] + separator + pair[1] == lines[i]);

        // Account and password end at the leftmost separators; the rest is the name.
        const QStringList &triple = three.records[i].SubItems;
        require(triple.size() == 3 && !triple[0].contains(separator) && !triple[1].contains(separator));
        const QString joined = triple[0] + separator + triple[1];
        require(joined == lines[i] ? triple[2].isEmpty() : joined + separator + triple[2] == lines[i]);
        // A field that ends in a hyphen would merge with the separator after it.
        if (!triple[0].endsWith(u'-') && !triple[1].endsWith(u'-')) {
            const QList<EntryRecord> again =
                importAccounts(exportLine(three.records[i]), ImportFormat::ThreeField).records;
            require(again.size() == 1 && again.first().SubItems == triple);
        }
    }
    return 0;
}
