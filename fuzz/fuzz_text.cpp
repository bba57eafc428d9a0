// Fuzzes the text-file rules: decoding by the byte-order mark, the line list and the memo form.
#include "fuzz_require.h"
#include "text_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vantrel;
    const DecodedText decoded = codec::decodeByMark(QByteArrayView(data, qsizetype(size)));

    const QStringList lines = splitLines(decoded.text);
    for (const QString &line : lines)
        require(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(u'\0')));

    // The memo form is a fixed point, splits into the same lines, and is those lines joined by
    // CR LF, with the final break kept when the text had one.
    const QString memo = memoText(decoded.text);
    require(memoText(memo) == memo);
    require(splitLines(memo) == lines);
    QString joined = lines.join(QStringLiteral("\r\n"));
    if (memo.endsWith(QStringLiteral("\r\n")))
        joined += QStringLiteral("\r\n");
    require(joined == memo);

    // A text written back in the encoding it was read in (UTF-8 when ANSI cannot hold it) reads
    // back unchanged.
    std::optional<QByteArray> written = codec::encodeWithMark(decoded.text, decoded.encoding);
    if (!written)
        written = codec::encodeWithMark(decoded.text, TextEncoding::Utf8);
    require(written.has_value() && codec::decodeByMark(*written).text == decoded.text);
    return 0;
}
