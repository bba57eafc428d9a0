#include "codec.h"

#include "ansi_code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <functional>
#include <string_view>
#include <unicode/ucsdet.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vantrel::codec {

namespace {

constexpr QStringConverter::Flags stateless = QStringConverter::Flag::Stateless;
// The mark is taken off by us; a second one right after it is a character of the text.
constexpr QStringConverter::Flags keepMarks =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

bool startsWith(QByteArrayView bytes, QByteArrayView mark)
{
    return bytes.size() >= mark.size() && bytes.first(mark.size()) == mark;
}

const QByteArrayView utf8Mark("\xEF\xBB\xBF", 3);
const QByteArrayView utf16LEMark("\xFF\xFE", 2);
const QByteArrayView utf16BEMark("\xFE\xFF", 2);

bool isAscii(char byte)
{
    return static_cast<unsigned char>(byte) < 0x80;
}

// The detector reads at most this much: a hundred account lines and more, ample for its character
// statistics, and under a millisecond of its time however long the list.
constexpr qsizetype detectorSampleSize = 4 * 1024;

// The text from its first non-ASCII byte (ASCII before it reads alike in both encodings), bounded,
// and ending after a byte below 0x80: in GBK such a byte ends a character, in UTF-8 it is one, so
// the detector never sees a character cut in two.
QByteArrayView detectorSample(QByteArrayView bytes)
{
    const auto first = std::find_if_not(bytes.begin(), bytes.end(), isAscii);
    const QByteArrayView rest = bytes.sliced(first - bytes.begin());
    if (rest.size() <= detectorSampleSize)
        return rest;
    const QByteArrayView window = rest.first(detectorSampleSize);
    const auto last = std::find_if(window.rbegin(), window.rend(), isAscii);
    return last == window.rend() ? rest : window.first(window.rend() - last);
}

// ICU weighs how common the characters are only beyond ten double-byte characters (GBK hanzi that are
// valid UTF-8 take two bytes each); below that it has no opinion.
constexpr qsizetype fewestBytesDetectorWeighs = 21;

struct Likelihood
{
    int gbk = 0;
    int utf8 = 0;
};

// ICU's confidence (0 to 100) in each of the two candidates; nothing when the detector fails.
// GB18030 is the superset of GBK that ICU names.
std::optional<Likelihood> detectorLikelihood(QByteArrayView sample)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUCharsetDetectorPointer detector(ucsdet_open(&status));
    ucsdet_setText(detector.getAlias(), sample.data(), int32_t(sample.size()), &status);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.getAlias(), &count, &status);
    Likelihood likelihood;
    for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
        const std::string_view name = ucsdet_getName(matches[i], &status);
        if (name == "GB18030")
            likelihood.gbk = ucsdet_getConfidence(matches[i], &status);
        else if (name == "UTF-8")
            likelihood.utf8 = ucsdet_getConfidence(matches[i], &status);
    }
    if (U_FAILURE(status))
        return std::nullopt;
    return likelihood;
}

// Valid UTF-8 with non-ASCII bytes: GBK or UTF-8, as ICU's detector judges between these two alone.
// Its UTF-8 confidence says only that the bytes are valid UTF-8 (certain beyond three sequences),
// its GB18030 confidence how common the hanzi of the GBK reading are; a tie goes to GBK, the code
// page of markless files.
TextEncoding gbkOrUtf8(QByteArrayView bytes)
{
    const QByteArrayView sample = detectorSample(bytes);
    if (std::count_if(sample.begin(), sample.end(), std::not_fn(isAscii)) >= fewestBytesDetectorWeighs) {
        if (const std::optional<Likelihood> likelihood = detectorLikelihood(sample))
            return likelihood->gbk >= likelihood->utf8 ? TextEncoding::Ansi : TextEncoding::Utf8;
    }
    // Too short for the detector (a single "学习" line), so the form decides. GBK hanzi that happen
    // to be valid UTF-8 read as two-byte sequences, Greek, Cyrillic or accented Latin letters
    // ("ѧϰ"), while Chinese in UTF-8 takes three bytes a character. A few Chinese accounts from a
    // Windows list are far likelier than a few such letters, which are read as GBK.
    const bool longerSequence = std::any_of(
        sample.begin(), sample.end(), [](char byte) { return static_cast<unsigned char>(byte) >= 0xE0; });
    return longerSequence ? TextEncoding::Utf8 : TextEncoding::Ansi;
}

} // namespace

QString decodeAnsi(QByteArrayView bytes)
{
    QStringDecoder decoder(ansiCodePageName(), stateless);
    return decoder.decode(bytes);
}

std::optional<QByteArray> encodeAnsi(QStringView text)
{
    QByteArray bytes;
    if (!AnsiEncoder().append(text, bytes))
        return std::nullopt;
    return bytes;
}

AnsiDecoder::AnsiDecoder() : m_decoder(ansiCodePageName(), stateless) {}

QString AnsiDecoder::decode(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte >= 0; }))
        return QString::fromLatin1(bytes);
    return m_decoder.decode(bytes);
}

AnsiEncoder::AnsiEncoder() : m_encoder(ansiCodePageName(), stateless) {}

quint32 AnsiEncoder::bytesOf(char16_t c)
{
    quint32 &known = m_known[c];
    char bytes[8];
    const qsizetype count = m_encoder.appendToBuffer(bytes, QStringView(&c, 1)) - bytes;
    if (m_encoder.hasError() || count < 1 || count > 2) {
        known = unmappable;
    } else {
        const auto byte = [&bytes](int i) { return quint32(static_cast<unsigned char>(bytes[i])); };
        known = (quint32(count) << 16) | (count == 1 ? byte(0) : (byte(0) << 8) | byte(1));
    }
    return known;
}

bool AnsiEncoder::append(QStringView text, QByteArray &out)
{
    const qsizetype size = out.size();
    out.resize(size + maxBytes(text));
    const char *end = write(text, out.data() + size);
    if (!end)
        return false;
    out.resize(end - out.constData());
    return true;
}

char *AnsiEncoder::write(QStringView text, char *at)
{
    const char16_t *c16 = text.utf16();
    const char16_t *end = c16 + text.size();
    while (c16 != end) {
        const char16_t c = *c16++;
        if (c < 0x80) {
            *at++ = char(c);
#ifdef __SSE2__
            // Text is mostly ASCII: eight characters at a time while they all are.
            while (end - c16 >= 8) {
                const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c16));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_srli_epi16(chars, 7), _mm_setzero_si128())) !=
                    0xFFFF)
                    break;
                _mm_storel_epi64(reinterpret_cast<__m128i *>(at), _mm_packus_epi16(chars, chars));
                c16 += 8;
                at += 8;
            }
#endif
            continue;
        }
        const quint32 known = formOf(c);
        if (known == unmappable)
            return nullptr;
        if (known >> 16 == 2)
            *at++ = char(known >> 8);
        *at++ = char(known);
    }
    return at;
}

qsizetype AnsiEncoder::prefixLength(QStringView text, QByteArrayView bytes)
{
    qsizetype at = 0;
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        const quint32 known = c < 0x80 ? (1u << 16) | c : formOf(c);
        if (known == unmappable)
            return Unencodable;
        const qsizetype count = qsizetype(known >> 16);
        if (bytes.size() - at < count || (count == 2 && bytes[at] != char(known >> 8)) ||
            bytes[at + count - 1] != char(known))
            return NotPrefix;
        at += count;
    }
    return at;
}

quint32 AnsiEncoder::newFormOf(char16_t c)
{
    // The code pages hold no character beyond the Basic Multilingual Plane.
    if (QChar::isSurrogate(c))
        return unmappable;
    if (m_known.empty())
        m_known.resize(0x10000);
    return bytesOf(c);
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

DecodedText decodeByMarkOrContent(QByteArrayView bytes)
{
    const bool marked =
        startsWith(bytes, utf8Mark) || startsWith(bytes, utf16LEMark) || startsWith(bytes, utf16BEMark);
    // The check stops at the first byte that is not UTF-8, so most GBK text costs little.
    if (marked || !bytes.isValidUtf8())
        return decodeByMark(bytes);
    // Valid UTF-8 gives one UTF-16 unit a byte only when it is all ASCII, which needs no detector.
    QString text = decode(bytes, TextEncoding::Utf8);
    if (text.size() == bytes.size() || gbkOrUtf8(bytes) == TextEncoding::Utf8)
        return {std::move(text), TextEncoding::Utf8};
    return {decodeAnsi(bytes), TextEncoding::Ansi};
}

std::optional<DecodedText> decodeByMarkOrContentExactly(QByteArrayView bytes)
{
    DecodedText decoded = decodeByMarkOrContent(bytes);
    // Clean means the text encodes back to the very bytes: a byte the encoding lacks, a character
    // cut off at the end or an unpaired surrogate does not.
    const QByteArray mark = byteOrderMark(decoded.encoding);
    const std::optional<QByteArray> again = encodeWithMark(decoded.text, decoded.encoding);
    if (!again)
        return std::nullopt;
    const QByteArrayView body =
        startsWith(bytes, mark) ? QByteArrayView(*again) : QByteArrayView(*again).sliced(mark.size());
    if (body != bytes)
        return std::nullopt;
    return decoded;
}

TextEncoding profileEncoding(QByteArrayView bytes)
{
    if (startsWith(bytes, utf16LEMark))
        return TextEncoding::Utf16LE;
    return startsWith(bytes, utf8Mark) ? TextEncoding::Utf8 : TextEncoding::Ansi;
}

DecodedText decodeProfile(QByteArrayView bytes)
{
    if (startsWith(bytes, utf16LEMark))
        return {decode(bytes.sliced(utf16LEMark.size()), TextEncoding::Utf16LE), TextEncoding::Utf16LE};
    // Notepad's "UTF-8" puts this mark before a catalogue edited by hand; read as ANSI, the mark would
    // glue itself to the first header.
    if (startsWith(bytes, utf8Mark))
        return {decode(bytes.sliced(utf8Mark.size()), TextEncoding::Utf8), TextEncoding::Utf8};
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
