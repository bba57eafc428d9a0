#include "codec.h"

#include "ansi_code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vantrel::codec {

namespace {

constexpr QStringConverter::Flags stateless = QStringConverter::Flag::Stateless;
// The mark is taken off by us; a second one right after it is a character of the text.
constexpr QStringConverter::Flags keepMarks = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

bool startsWith(QByteArrayView bytes, QByteArrayView mark)
{
    return bytes.size() >= mark.size() && bytes.first(mark.size()) == mark;
}

const QByteArrayView utf8Mark("\xEF\xBB\xBF", 3);
const QByteArrayView utf16LEMark("\xFF\xFE", 2);
const QByteArrayView utf16BEMark("\xFE\xFF", 2);

} // namespace

QString decodeAnsi(QByteArrayView bytes)
{
    QStringDecoder decoder(ansiCodePageName(), stateless);
    return decoder.decode(bytes);
}

std::optional<QByteArray> encodeAnsi(QStringView text)
{
    QStringEncoder encoder(ansiCodePageName(), stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

QString decode(QByteArrayView bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi:
        return decodeAnsi(bytes);
    case TextEncoding::Utf8:
        return QStringDecoder(QStringConverter::Utf8, keepMarks).decode(bytes);
    case TextEncoding::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE, keepMarks).decode(bytes);
    case TextEncoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, keepMarks).decode(bytes);
    }
    Q_UNREACHABLE();
}

DecodedText decodeByMark(QByteArrayView bytes)
{
    if (startsWith(bytes, utf8Mark))
        return {decode(bytes.sliced(utf8Mark.size()), TextEncoding::Utf8), TextEncoding::Utf8};
    if (startsWith(bytes, utf16LEMark))
        return {decode(bytes.sliced(utf16LEMark.size()), TextEncoding::Utf16LE), TextEncoding::Utf16LE};
    if (startsWith(bytes, utf16BEMark))
        return {decode(bytes.sliced(utf16BEMark.size()), TextEncoding::Utf16BE), TextEncoding::Utf16BE};
    return {decodeAnsi(bytes), TextEncoding::Ansi};
}

DecodedText decodeByMarkOrUtf8(QByteArrayView bytes)
{
    const bool marked = startsWith(bytes, utf8Mark) || startsWith(bytes, utf16LEMark) || startsWith(bytes, utf16BEMark);
    // The check stops at the first byte that is not UTF-8, so GBK text costs little.
    if (!marked && bytes.isValidUtf8())
        return {decode(bytes, TextEncoding::Utf8), TextEncoding::Utf8};
    return decodeByMark(bytes);
}

DecodedText decodeProfile(QByteArrayView bytes)
{
    if (startsWith(bytes, utf16LEMark))
        return {decode(bytes.sliced(utf16LEMark.size()), TextEncoding::Utf16LE), TextEncoding::Utf16LE};
    return {decodeAnsi(bytes), TextEncoding::Ansi};
}

QByteArray byteOrderMark(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi:
        return {};
    case TextEncoding::Utf8:
        return utf8Mark.toByteArray();
    case TextEncoding::Utf16LE:
        return utf16LEMark.toByteArray();
    case TextEncoding::Utf16BE:
        return utf16BEMark.toByteArray();
    }
    Q_UNREACHABLE();
}

std::optional<QByteArray> encodeWithMark(QStringView text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi:
        return encodeAnsi(text);
    case TextEncoding::Utf8:
        return byteOrderMark(encoding) + QStringEncoder(QStringConverter::Utf8, stateless).encode(text);
    case TextEncoding::Utf16LE:
        return byteOrderMark(encoding) + QStringEncoder(QStringConverter::Utf16LE, stateless).encode(text);
    case TextEncoding::Utf16BE:
        return byteOrderMark(encoding) + QStringEncoder(QStringConverter::Utf16BE, stateless).encode(text);
    }
    Q_UNREACHABLE();
}

} // namespace vantrel::codec
