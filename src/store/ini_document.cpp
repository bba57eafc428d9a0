#include "ini_document.h"

#include "store_error.h"
#include "string_block.h"
#include "texts.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vantrel {

namespace {

constexpr qsizetype longSection = 16; // from this many keys on, a section looks keys up by hash
constexpr qsizetype longListing = 64; // from about this many lines on, a section is parsed when read
const QString lineBreak = QStringLiteral("\r\n");

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

qsizetype lineBreakLength(QStringView line)
{
    const qsizetype size = line.size();
    if (size == 0)
        return 0;
    const char16_t last = line[size - 1].unicode();
    if (last == u'\n')
        return size > 1 && line[size - 2] == u'\r' ? 2 : 1;
    return last == u'\r' ? 1 : 0;
}

// Where the line that starts at pos ends, before its break: the first CR or LF. The scan of every
// line is the bulk of parsing, so it looks at eight characters at a time for one at or below CR.
qsizetype lineEnd(QStringView text, qsizetype pos)
{
    const char16_t *begin = text.utf16();
    const char16_t *end = begin + text.size();
    const char16_t *c = begin + pos;
#ifdef __SSE2__
    // Unsigned "x <= CR" as a signed comparison of x with its top bit flipped.
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    const __m128i limit = _mm_set1_epi16(short((u'\r' + 1) ^ 0x8000));
    while (end - c >= 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c));
        const int low = _mm_movemask_epi8(_mm_cmplt_epi16(_mm_xor_si128(chars, flip), limit));
        if (low == 0) {
            c += 8;
            continue;
        }
        const char16_t *candidate = c + qCountTrailingZeroBits(uint(low)) / 2;
        if (*candidate == u'\r' || *candidate == u'\n')
            return candidate - begin;
        c = candidate + 1; // a tab or another control character
    }
#endif
    while (c != end && *c != u'\r' && *c != u'\n')
        ++c;
    return c - begin;
}

// How many CR and LF characters text holds.
#ifdef __SSE2__
// The bytes that matches(a 16-byte chunk) marks, with all bits set, in the chunks from at on while
// a whole one is left; at moves past them. Counted in the vector: a population count is a call
// where the build targets plain x86-64.
template <typename Matches> qsizetype countMarkedBytes(const char *&at, const char *end, Matches matches)
{
    qsizetype count = 0;
    while (end - at >= 16) {
        // A lane counts up to 255 marks before the lanes are summed.
        const char *const stop = at + 16 * std::min<qsizetype>((end - at) / 16, 255);
        __m128i counts = _mm_setzero_si128();
        for (; at != stop; at += 16)
            counts = _mm_sub_epi8(counts, matches(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at))));
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
    }
    return count;
}
#endif

qsizetype lineBreakCharacters(QStringView text)
{
    const char16_t *c = text.utf16();
    const char16_t *end = c + text.size();
    qsizetype count = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi16(short(u'\r'));
    const __m128i lf = _mm_set1_epi16(short(u'\n'));
    const char *at = reinterpret_cast<const char *>(c);
    // Both bytes of a break are marked.
    count += countMarkedBytes(at, reinterpret_cast<const char *>(end),
                              [cr, lf](__m128i chars) {
                                  return _mm_or_si128(_mm_cmpeq_epi16(chars, cr), _mm_cmpeq_epi16(chars, lf));
                              }) /
             2;
    c = reinterpret_cast<const char16_t *>(at);
#endif
    for (; c != end; ++c)
        count += (*c == u'\r' || *c == u'\n') ? 1 : 0;
    return count;
}

bool hasLineBreak(QStringView text)
{
    return lineEnd(text, 0) < text.size();
}

// Where the next line starts, after the break at end (CR LF, CR or LF).
qsizetype nextLine(QStringView text, qsizetype end)
{
    if (end == text.size())
        return end;
    return end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
}

// What one line of a profile file is.
struct LineClass
{
    enum Kind
    {
        Blank,
        Header,
        BrokenHeader, // "[name" without its "]": no header, and no key either
        Key
    } kind = Blank;
    qsizetype nameStart = 0, nameLength = 0;   // header: the section name; key: the key name
    qsizetype valueStart = 0, valueLength = 0; // key: the value
};

// The classifier looks only at blanks, "[", "]", "=" and quotation marks, so it reads a line of
// the ANSI code page in its bytes as well as in its text, as long as none of those can be the
// second byte of a character there (see classifyAnsiLine).
template <typename Char> LineClass classifyChars(const Char *chars, qsizetype size)
{
    const auto blank = [chars](qsizetype i) { return chars[i] == u' ' || chars[i] == u'\t'; };
    LineClass result;
    qsizetype start = 0;
    while (start < size && blank(start))
        ++start;
    if (start == size)
        return result; // blank lines carry no meaning

    const auto trimmedEnd = [&blank](qsizetype end, qsizetype from) {
        while (end > from && blank(end - 1))
            --end;
        return end;
    };
    if (chars[start] == u'[') {
        // A header: the name runs from "[" to the last "]", without surrounding blanks.
        qsizetype close = size - 1;
        while (close > start && chars[close] != u']')
            --close;
        if (close > start) {
            result.kind = LineClass::Header;
            result.nameStart = start + 1;
            while (result.nameStart < close && blank(result.nameStart))
                ++result.nameStart;
            result.nameLength = trimmedEnd(close, result.nameStart) - result.nameStart;
            return result;
        }
    }

    // A key: the first "=" ends the name. A line without one (a stray note, an editor's NUL) is no
    // key at all, as Windows lists only lines with "=".
    qsizetype equals = start;
    while (equals < size && chars[equals] != u'=')
        ++equals;
    if (equals == size) {
        if (chars[start] == u'[')
            result.kind = LineClass::BrokenHeader;
        return result;
    }
    result.kind = LineClass::Key;
    result.nameStart = start;
    result.nameLength = trimmedEnd(equals, start) - start;
    qsizetype valueStart = equals + 1;
    while (valueStart < size && blank(valueStart))
        ++valueStart;
    qsizetype valueEnd = trimmedEnd(size, valueStart);
    // A value enclosed in a matching pair of quotation marks is read without them.
    if (valueEnd - valueStart >= 2) {
        const auto first = chars[valueStart];
        if ((first == u'"' || first == u'\'') && chars[valueEnd - 1] == first) {
            ++valueStart;
            --valueEnd;
        }
    }
    result.valueStart = valueStart;
    result.valueLength = valueEnd - valueStart;
    return result;
}

LineClass classifyLine(QStringView content)
{
    return classifyChars(content.utf16(), content.size());
}

[[noreturn]] void refuseLineBreak()
{
    throw StoreError(Texts::tr("A line break cannot be stored in a profile file"));
}

void requireSingleLine(QStringView text)
{
    if (hasLineBreak(text))
        refuseLineBreak();
}

// Whether the reading rule gives a value back as written: it drops surrounding blanks and one
// enclosing pair of quotation marks.
bool readsBackAsIs(QStringView value)
{
    if (value.isEmpty())
        return true;
    if (isBlank(value.front()) || isBlank(value.back()))
        return false;
    const QChar first = value.front();
    return value.size() < 2 || (first != u'"' && first != u'\'') || value.back() != first;
}

// A value as it is written after "=": one that the reading rule would change goes inside a pair of
// double quotes (quoted), which that rule takes off again, so every value reads back exactly.
// Written at at, then breakText; returns where they end.
QChar *writeStoredValue(QChar *at, QStringView value, bool quoted, QStringView breakText)
{
    if (quoted)
        *at++ = u'"';
    at = std::copy(value.begin(), value.end(), at);
    if (quoted)
        *at++ = u'"';
    return std::copy(breakText.begin(), breakText.end(), at);
}

// A key line made in one piece: head (its name, with any blanks about it), "=", the value as
// stored, the break.
QString keyLineText(QStringView head, QStringView value, bool quoted, QStringView breakText)
{
    QString text(head.size() + 1 + value.size() + (quoted ? 2 : 0) + breakText.size(), Qt::Uninitialized);
    QChar *at = std::copy(head.begin(), head.end(), text.data());
    *at++ = u'=';
    writeStoredValue(at, value, quoted, breakText);
    return text;
}

} // namespace

namespace {

char16_t asciiFolded(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c;
}

// The code point at i, folded; i moves past it.
char32_t foldedAt(QStringView text, qsizetype &i)
{
    char32_t c = text[i++].unicode();
    if (c < 0x80)
        return asciiFolded(char16_t(c));
    // CJK symbols, kana and ideographs have no letter case.
    if (c >= 0x3000 && c < 0xA000)
        return c;
    if (QChar::isHighSurrogate(c) && i < text.size() && text[i].isLowSurrogate())
        c = QChar::surrogateToUcs4(char16_t(c), text[i++].unicode());
    return QChar::toCaseFolded(c);
}

} // namespace

bool foldedEqual(QStringView a, QStringView b)
{
    // Most comparisons are of a name with its own spelling, or with one that differs at once: the
    // characters they share as they stand are passed over, and only the rest is folded.
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype same = 0;
    while (same < common && a[same] == b[same])
        ++same;
    if (same == a.size() && same == b.size())
        return true;
    // A pair of surrogates is folded whole.
    if (same > 0 && a[same - 1].isHighSurrogate())
        --same;
    qsizetype i = same, j = same;
    while (i < a.size() && j < b.size()) {
        const char16_t x = a[i].unicode(), y = b[j].unicode();
        if ((x | y) < 0x80) {
            if (asciiFolded(x) != asciiFolded(y))
                return false;
            ++i, ++j;
            continue;
        }
        if (foldedAt(a, i) != foldedAt(b, j))
            return false;
    }
    return i == a.size() && j == b.size();
}

size_t foldedHash(QStringView text, size_t seed)
{
    size_t hash = seed ^ 0xcbf29ce484222325ULL;
    for (qsizetype i = 0; i < text.size();)
        hash = (hash ^ foldedAt(text, i)) * 0x100000001b3ULL;
    return hash;
}

IniDocument::FoldedName::FoldedName(QString text) : name(std::move(text)), hash(foldedHash(name, 0)) {}

bool IniDocument::FoldedName::operator==(const FoldedName &other) const
{
    return hash == other.hash && foldedEqual(name, other.name);
}

size_t qHash(const IniDocument::FoldedName &name, size_t seed)
{
    return name.hash ^ seed;
}

inline QStringView IniDocument::text(const Line &line) const
{
    return line.own < 0 ? QStringView(m_text).sliced(line.start, line.length)
                        : QStringView(m_ownTexts[line.own]);
}

void IniDocument::setText(Line &line, QString text)
{
    if (line.own < 0) {
        line.own = qint32(m_ownTexts.size());
        m_ownTexts.append(std::move(text));
    } else {
        m_ownTexts[line.own] = std::move(text);
    }
}

IniDocument::Line IniDocument::lineWithText(QString text)
{
    Line line;
    setText(line, std::move(text));
    return line;
}

inline QStringView IniDocument::keyName(const Line &line) const
{
    return text(line).sliced(line.nameStart, line.nameLength);
}

inline QStringView IniDocument::keyValue(const Line &line) const
{
    return text(line).sliced(line.valueStart, line.valueLength);
}

namespace {

// Whether the key line (its text, its name at nameStart) holds value as a write of it would put it
// there.
bool holdsAsWritten(QStringView line, qsizetype nameStart, QStringView value)
{
    const QStringView content = line.chopped(lineBreakLength(line));
    const QStringView written = content.sliced(content.indexOf(QChar(u'='), nameStart) + 1);
    if (readsBackAsIs(value))
        return written == value;
    return written.size() == value.size() + 2 && written.front() == u'"' && written.back() == u'"' &&
           written.sliced(1, value.size()) == value;
}

// The line of the first key of each name among lines.
template <typename Lines, typename KeyName>
QHash<IniDocument::FoldedName, qsizetype> firstKeyLines(const Lines &lines, KeyName keyName)
{
    QHash<IniDocument::FoldedName, qsizetype> index;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].isKey())
            continue;
        IniDocument::FoldedName name(keyName(lines[i]).toString());
        if (!index.contains(name))
            index.insert(std::move(name), i);
    }
    return index;
}

} // namespace

bool IniDocument::holdsAsWritten(const Line &line, QStringView value) const
{
    // A line that reads back otherwise cannot hold the value as written: most writes change it.
    return keyValue(line) == value && vantrel::holdsAsWritten(text(line), line.nameStart, value);
}

// What reads see of a section: its lines, parsed for the read when the document has not parsed them.
class IniDocument::SectionLines final
{
public:
    SectionLines(const IniDocument &document, const Section &section)
        : m_document(document), m_section(section)
    {
        if (section.parsed)
            return;
        m_parsed = document.parseLines(section, LineBytes::NotNeeded);
        if (m_parsed.keyCount >= longSection)
            m_keyIndex = firstKeyLines(m_parsed.lines, [this](const Line &line) { return keyName(line); });
    }

    const QList<Line> &lines() const { return m_section.parsed ? m_section.lines : m_parsed.lines; }
    qsizetype keyCount() const { return m_section.parsed ? m_section.keyCount : m_parsed.keyCount; }
    QStringView text(const Line &line) const
    {
        return m_section.parsed ? m_document.text(line)
                                : QStringView(m_parsed.text).sliced(line.start, line.length);
    }
    QStringView keyName(const Line &line) const { return text(line).sliced(line.nameStart, line.nameLength); }
    QStringView keyValue(const Line &line) const
    {
        return text(line).sliced(line.valueStart, line.valueLength);
    }
    bool holdsAsWritten(const Line &line, QStringView value) const
    {
        return vantrel::holdsAsWritten(text(line), line.nameStart, value);
    }
    // The line of the first key of the name, or -1.
    qsizetype findKey(QStringView key) const
    {
        if (m_section.parsed)
            return m_document.findKey(m_section, key);
        if (!m_keyIndex.isEmpty())
            return m_keyIndex.value(FoldedName(key.toString()), -1);
        const QList<Line> &all = m_parsed.lines;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].isKey() && foldedEqual(keyName(all[i]), key))
                return i;
        }
        return -1;
    }

private:
    const IniDocument &m_document;
    const Section &m_section;
    ParsedLines m_parsed;
    QHash<FoldedName, qsizetype> m_keyIndex;
};

qsizetype IniDocument::findKey(const Section &section, const QString &key) const
{
    // A hash lookup by a QString shares its text rather than copying it.
    if (!section.keyIndex.isEmpty())
        return section.keyIndex.value(FoldedName(key), -1);
    return findKey(section, QStringView(key));
}

qsizetype IniDocument::findKey(const Section &section, QStringView key) const
{
    if (!section.keyIndex.isEmpty())
        return section.keyIndex.value(FoldedName(key.toString()), -1);
    // Keys mostly differ in their first character: two of ASCII that differ folded tell so at once.
    const char16_t first = key.isEmpty() ? 0 : key.front().unicode();
    for (qsizetype i = 0; i < section.lines.size(); ++i) {
        const Line &line = section.lines[i];
        if (!line.isKey())
            continue;
        const QStringView name = keyName(line);
        if (!name.isEmpty() && (first | name.front().unicode()) < 0x80 &&
            asciiFolded(first) != asciiFolded(name.front().unicode()))
            continue;
        if (foldedEqual(name, key))
            return i;
    }
    return -1;
}

void IniDocument::indexKeys(Section &section)
{
    if (section.keyCount < longSection)
        return;
    section.keyIndex = firstKeyLines(section.lines, [this](const Line &line) { return keyName(line); });
}

namespace {

// Lines that start with '[', and one for the first line: a bound on the sections to come. The
// bracket is looked for alone, which is the fast search, and the break before it checked after.
qsizetype headerCount(QStringView text)
{
    qsizetype count = 1;
    for (qsizetype at = text.indexOf(u'['); at >= 0; at = text.indexOf(u'[', at + 1))
        count += at > 0 && text[at - 1] == u'\n' ? 1 : 0;
    return count;
}

// The line record of a line of text as classified.
template <typename Line> Line lineOf(qsizetype start, qsizetype length, const LineClass &parsed)
{
    Line line{qint32(start), qint32(length)};
    if (parsed.kind == LineClass::Key) {
        line.nameStart = qint32(parsed.nameStart);
        line.nameLength = qint32(parsed.nameLength);
        line.valueStart = qint32(parsed.valueStart);
        line.valueLength = qint32(parsed.valueLength);
    }
    return line;
}

} // namespace

void IniDocument::appendKeyLine(Section &section, QString text)
{
    const LineClass parsed = classifyLine(QStringView(text).chopped(lineBreakLength(text)));
    Line line = lineOf<Line>(0, 0, parsed);
    setText(line, std::move(text));
    // New keys follow the last key, ahead of any blank lines that close the section.
    qsizetype at = section.lines.size();
    while (at > 1 && !section.lines[at - 1].isKey())
        --at;
    // Only blank lines follow: no indexed key moves.
    section.lines.insert(at, line);
    ++section.keyCount;
    if (section.keyIndex.isEmpty()) {
        indexKeys(section);
    } else {
        FoldedName name(keyName(section.lines[at]).toString());
        if (!section.keyIndex.contains(name))
            section.keyIndex.insert(std::move(name), at);
    }
}

namespace {

// Where the line of bytes that starts at pos ends, before its break. In the ANSI code page (GBK)
// CR and LF bytes never occur inside a character, so the file's lines are found in its bytes too.
// Sixteen bytes are looked at a time, as the text's scan does with its characters.
qsizetype byteLineEnd(QByteArrayView bytes, qsizetype pos)
{
    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    const char *c = begin + pos;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - c >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c));
        const int breaks =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
        if (breaks != 0)
            return c + qCountTrailingZeroBits(uint(breaks)) - begin;
        c += 16;
    }
#endif
    while (c != end && *c != '\r' && *c != '\n')
        ++c;
    return c - begin;
}

qsizetype nextByteLine(QByteArrayView bytes, qsizetype end)
{
    if (end == bytes.size())
        return end;
    return end + ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
}

// The text of the bytes at start as a decoding of the whole file gives it. A piece ends where a
// blank, a quotation mark, "=" or a line break follows, or at the file's end; decoded with that byte,
// half a character at its end reads as the whole file's decoding reads it.
QString decodedPiece(codec::AnsiDecoder &decoder, QByteArrayView bytes, qsizetype start, qsizetype length)
{
    if (start + length == bytes.size())
        return decoder.decode(bytes.sliced(start, length));
    QString text = decoder.decode(bytes.sliced(start, length + 1));
    text.chop(1);
    return text;
}

// One decoder for each thread: opening one costs more than decoding a section.
codec::AnsiDecoder &threadDecoder()
{
    thread_local codec::AnsiDecoder decoder;
    return decoder;
}

bool startsWithBytes(QByteArrayView &bytes, QByteArrayView piece)
{
    // Compared in place: the pieces are a byte or two, too few for a call into Qt.
    if (bytes.size() < piece.size() ||
        (!piece.isEmpty() && std::memcmp(bytes.data(), piece.data(), size_t(piece.size())) != 0))
        return false;
    bytes = bytes.sliced(piece.size());
    return true;
}

// startsWithBytes of text in the code page. One encoder for each thread, made anew after a text it
// could not encode, which leaves it of no further use.
bool startsWithAnsi(QByteArrayView &bytes, QStringView text)
{
    thread_local std::optional<codec::AnsiEncoder> encoder;
    if (!encoder)
        encoder.emplace();
    const qsizetype length = encoder->prefixLength(text, bytes);
    if (length == codec::AnsiEncoder::Unencodable)
        encoder.reset();
    if (length < 0)
        return false;
    bytes = bytes.sliced(length);
    return true;
}

// Eight bytes at a time: header lines and values are asked this one by one.
bool isAscii(QByteArrayView bytes)
{
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    quint64 high = 0;
    for (; end - at >= 8; at += 8) {
        quint64 word;
        std::memcpy(&word, at, sizeof word);
        high |= word;
    }
    for (; at != end; ++at)
        high |= quint64(static_cast<unsigned char>(*at));
    return (high & 0x8080808080808080ULL) == 0;
}

// Whether bytes of ASCII name the key, letter case disregarded; nothing when that takes decoding.
std::optional<bool> asciiNameEquals(QByteArrayView name, QStringView key)
{
    if (!isAscii(name) || std::any_of(key.begin(), key.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        return std::nullopt;
    if (name.size() != key.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (asciiFolded(char16_t(name[i])) != asciiFolded(key[i].unicode()))
            return false;
    }
    return true;
}

// The lines of a file in the ANSI code page, read in its bytes: its lines are the lines of its text
// (CR and LF never stand inside a character), and none of the characters that classify a line can
// be the second byte of a character either, except "[" and "]". A line that starts with "[" is
// therefore decoded before it is classified; any other is classified in its bytes as they are.
class AnsiLines final
{
public:
    explicit AnsiLines(QByteArrayView bytes) : AnsiLines(bytes, 0, bytes.size()) {}
    // The lines from start, which begins one, to end, which ends one or the file.
    AnsiLines(QByteArrayView bytes, qsizetype start, qsizetype end) : m_bytes(bytes), m_pos(start), m_end(end)
    {
    }

    bool atEnd() const { return m_pos == m_end; }
    // Reads the next line: its bytes, how it classifies, and its text when it starts with "[", to
    // which the class's offsets then refer.
    void next()
    {
        m_lineStart = m_pos;
        const qsizetype end = byteLineEnd(m_bytes, m_pos);
        line = m_bytes.sliced(m_pos, end - m_pos);
        m_pos = nextByteLine(m_bytes, end);
        const auto *chars = reinterpret_cast<const unsigned char *>(line.data());
        qsizetype first = 0;
        while (first < line.size() && (chars[first] == ' ' || chars[first] == '\t'))
            ++first;
        // A line of ASCII has no second bytes: it is classified in its bytes all the same.
        decoded = first < line.size() && chars[first] == '[' && !isAscii(line);
        text = decoded ? decodedPiece(decoder, m_bytes, m_lineStart, line.size()) : QString();
        parsed = decoded ? classifyLine(text) : classifyChars(chars, line.size());
    }
    QString name() { return piece(parsed.nameStart, parsed.nameLength); }
    QString value() { return piece(parsed.valueStart, parsed.valueLength); }
    // use(the value's text); a short value of ASCII, as numbers are, without a string made of it.
    template <typename Use> auto useValue(Use use)
    {
        constexpr qsizetype shortValue = 32;
        if (!decoded && parsed.valueLength <= shortValue) {
            const QByteArrayView bytes = line.sliced(parsed.valueStart, parsed.valueLength);
            if (isAscii(bytes)) {
                char16_t text[shortValue];
                std::copy(bytes.begin(), bytes.end(), text);
                return use(QStringView(text, bytes.size()));
            }
        }
        const QString text = value();
        return use(QStringView(text));
    }
    bool nameEquals(QStringView key)
    {
        if (!decoded) {
            if (const std::optional<bool> equal =
                    asciiNameEquals(line.sliced(parsed.nameStart, parsed.nameLength), key))
                return *equal;
        }
        return foldedEqual(name(), key);
    }

    QByteArrayView line;
    bool decoded = false;
    QString text;
    LineClass parsed;

private:
    QString piece(qsizetype start, qsizetype length)
    {
        const QString piece = decoded ? QStringView(text).sliced(start, length).toString()
                                      : decodedPiece(decoder, m_bytes, m_lineStart + start, length);
        return piece.isNull() ? QStringLiteral("") : piece;
    }

    codec::AnsiDecoder &decoder = threadDecoder();
    QByteArrayView m_bytes;
    qsizetype m_pos = 0, m_end = 0, m_lineStart = 0;
};

// What visit makes of the first key line of the name among the lines of bytes from start to end.
template <typename Visit>
auto visitFirstKeyLine(QByteArrayView bytes, qsizetype start, qsizetype end, QStringView key, Visit visit)
    -> std::optional<decltype(visit(std::declval<AnsiLines &>()))>
{
    for (AnsiLines lines(bytes, start, end); !lines.atEnd();) {
        lines.next();
        if (lines.parsed.kind == LineClass::Key && lines.nameEquals(key))
            return visit(lines);
    }
    return std::nullopt;
}

// Calls found(position) for each place where needle stands in bytes, in order. Sixteen places are
// looked at a time, for the needle's first and last byte together, which rarely both match where
// the needle does not stand.
template <typename Found> void forEachOccurrence(QByteArrayView bytes, QByteArrayView needle, Found found)
{
    const qsizetype length = needle.size();
    if (length == 0 || length > bytes.size())
        return;
    const char *const data = bytes.data();
    const qsizetype lastStart = bytes.size() - length;
    qsizetype at = 0;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    for (; at + 15 <= lastStart; at += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at + length - 1));
        uint candidates =
            uint(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const qsizetype start = at + qCountTrailingZeroBits(candidates);
            if (std::memcmp(data + start, needle.data(), size_t(length)) == 0)
                found(start);
        }
    }
#endif
    for (; at <= lastStart; ++at) {
        if (data[at] == needle.front() && std::memcmp(data + at, needle.data(), size_t(length)) == 0)
            found(at);
    }
}

// How many CR and LF bytes bytes hold: two a line in most files, one in some.
qsizetype breakBytes(QByteArrayView bytes)
{
    const char *c = bytes.data();
    const char *const end = c + bytes.size();
    qsizetype count = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    count += countMarkedBytes(c, end, [cr, lf](__m128i chunk) {
        return _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf));
    });
#endif
    for (; c != end; ++c)
        count += (*c == '\r' || *c == '\n') ? 1 : 0;
    return count;
}

// Where the line holding the "[" at bracket starts, when only blanks stand before it there; -1
// otherwise.
qsizetype startOfBracketLine(QByteArrayView bytes, qsizetype bracket)
{
    qsizetype start = bracket;
    while (start > 0 && (bytes[start - 1] == ' ' || bytes[start - 1] == '\t'))
        --start;
    return start == 0 || bytes[start - 1] == '\r' || bytes[start - 1] == '\n' ? start : -1;
}

struct BracketLine
{
    qsizetype start, end;
    bool ascii;
};

// Each line that starts with "[" (after blanks), in order. Only a "[" is looked for, which is the
// fast search, and the start of its line checked after.
std::vector<BracketLine> bracketLines(QByteArrayView all)
{
    std::vector<BracketLine> lines;
    for (qsizetype from = 0; from < all.size();) {
        const qsizetype bracket = all.indexOf('[', from);
        if (bracket < 0)
            break;
        const qsizetype start = startOfBracketLine(all, bracket);
        if (start < 0) {
            from = bracket + 1;
            continue;
        }
        const qsizetype end = byteLineEnd(all, bracket);
        lines.push_back({start, end, isAscii(all.sliced(start, end - start))});
        from = end;
    }
    return lines;
}

// The text of each line that is not ASCII, decoded in one call rather than one call a line: each
// line is decoded with the break after it, as decodedPiece does, and the text split at those
// breaks. Empty when the text does not hold one break a line, which a decoder that joined a break
// to the bytes before it would give; the lines are then decoded one at a time.
std::vector<QStringView> decodedTogether(QByteArrayView all, const std::vector<BracketLine> &lines,
                                         QString &text)
{
    QByteArray joined;
    qsizetype count = 0;
    for (const BracketLine &line : lines) {
        if (line.end < all.size() && !line.ascii) {
            joined += all.sliced(line.start, line.end - line.start + 1);
            ++count;
        }
    }
    text = threadDecoder().decode(joined);
    std::vector<QStringView> texts;
    texts.reserve(size_t(count));
    QStringView rest = text;
    while (!rest.isEmpty()) {
        const qsizetype lineBreak = lineEnd(rest, 0);
        if (lineBreak == rest.size())
            return {};
        texts.push_back(rest.first(lineBreak));
        rest = rest.sliced(lineBreak + 1);
    }
    return qsizetype(texts.size()) == count ? texts : std::vector<QStringView>();
}

// Every header line of a file in the ANSI code page, in order: where it starts and its name. Only
// header lines are decoded, and those in ASCII not even that.
template <typename Visit> void forEachAnsiHeader(QByteArrayView all, Visit &&visit)
{
    const std::vector<BracketLine> lines = bracketLines(all);
    QString decodedText;
    const std::vector<QStringView> decoded = decodedTogether(all, lines, decodedText);
    auto nextDecoded = decoded.begin();
    for (const auto &[start, end, ascii] : lines) {
        const QByteArrayView line = all.sliced(start, end - start);
        if (ascii) {
            const LineClass parsed = classifyChars(line.data(), line.size());
            if (parsed.kind == LineClass::Header)
                visit(start, QString::fromLatin1(line.sliced(parsed.nameStart, parsed.nameLength)));
            continue;
        }
        QString own;
        QStringView text;
        if (end < all.size() && nextDecoded != decoded.end()) {
            text = *nextDecoded++;
        } else {
            own = decodedPiece(threadDecoder(), all, start, end - start);
            text = own;
        }
        const LineClass parsed = classifyLine(text);
        // A copy of the name alone: names may be held as long as the file is.
        if (parsed.kind == LineClass::Header)
            visit(start, text.sliced(parsed.nameStart, parsed.nameLength).toString());
    }
}

// The values of keys in sections read in their bytes, one section after another: that of the
// first key line of each name, empty when there is none.
class KeyValues final
{
public:
    explicit KeyValues(const QStringList &keys)
        : m_keys(keys), m_values(keys.size()), m_found(keys.size(), false)
    {
    }

    void read(AnsiLines &line)
    {
        const qsizetype k = indexOf(line);
        // What a read sees: the first key of the name.
        if (k >= 0 && !m_found[k]) {
            m_found[k] = true;
            m_values[k] = line.value();
        }
    }
    // The values of the section read, and a start for the next.
    QStringList take()
    {
        QStringList values = std::exchange(m_values, QStringList(m_keys.size()));
        std::fill(m_found.begin(), m_found.end(), false);
        return values;
    }

private:
    qsizetype indexOf(QStringView name) const
    {
        const auto found = std::find_if(m_keys.begin(), m_keys.end(),
                                        [name](const QString &key) { return foldedEqual(name, key); });
        return found == m_keys.end() ? qsizetype(-1) : qsizetype(found - m_keys.begin());
    }
    // A file repeats a few key names on every row: each spelling is decoded once. A list, since
    // there are so few; a hostile file's many other names are decoded each time.
    qsizetype indexOf(AnsiLines &line)
    {
        if (line.decoded)
            return indexOf(line.name());
        const QByteArrayView name = line.line.sliced(line.parsed.nameStart, line.parsed.nameLength);
        const auto known = std::find_if(m_indexOfName.begin(), m_indexOfName.end(),
                                        [name](const auto &spelling) { return spelling.first == name; });
        if (known != m_indexOfName.end())
            return known->second;
        const qsizetype k = indexOf(line.name());
        constexpr size_t spellingsKept = 64;
        if (m_indexOfName.size() < spellingsKept)
            m_indexOfName.emplace_back(name.toByteArray(), k);
        return k;
    }

    const QStringList &m_keys;
    QStringList m_values;
    QVarLengthArray<bool, 16> m_found;
    std::vector<std::pair<QByteArray, qsizetype>> m_indexOfName;
};

} // namespace

IniDocument IniDocument::fromBytes(QByteArray bytes)
{
    // Every offset of the document fits in 32 bits: no decoded character takes less than a byte.
    if (bytes.size() > std::numeric_limits<qint32>::max())
        throw StoreError(Texts::tr("The file is too large to be read as a profile"));
    IniDocument document;
    document.m_encoding = codec::profileEncoding(bytes);
    if (document.m_encoding == TextEncoding::Ansi)
        document.readSections(std::move(bytes));
    else
        document.parseWhole(codec::decodeProfile(bytes).text);
    return document;
}

// Only the headers are found and decoded. Each section keeps where its lines stand in the bytes.
void IniDocument::readSections(QByteArray bytes)
{
    m_bytes = std::move(bytes);
    const QByteArrayView all = m_bytes;
    struct Header
    {
        qsizetype start;
        QString name;
    };
    std::vector<Header> headers;
    forEachAnsiHeader(all, [&headers](qsizetype start, QString &&name) {
        headers.push_back({start, std::move(name)});
    });
    m_sections.reserve(qsizetype(headers.size()) + 1);
    m_sectionIndex.reserve(qsizetype(headers.size()));
    // A long section, a listing as GroupBy is, is parsed at once: its keys are looked up by hash,
    // where one read in its bytes would be searched from its start for every key asked of it.
    const auto setLines = [this, all](Section &section, qsizetype start, qsizetype end) {
        section.byteStart = qint32(start);
        section.byteLength = qint32(end - start);
        section.parsed = false;
        if (breakBytes(all.sliced(start, end - start)) > 2 * longListing)
            parsed(section);
    };
    setLines(m_sections.first(), 0, headers.empty() ? all.size() : headers.front().start);
    for (size_t i = 0; i < headers.size(); ++i)
        setLines(addSection(headers[i].name), headers[i].start,
                 i + 1 < headers.size() ? headers[i + 1].start : all.size());
}

// A file in another encoding is parsed whole; a write gives it back in full anyway.
void IniDocument::parseWhole(QString whole)
{
    m_text = std::move(whole);
    m_text.squeeze();
    const QStringView text = m_text;
    // Every header starts a line, most of them at its first character: sized so, the section list
    // and the index grow no more while the file is read.
    const qsizetype headers = headerCount(text);
    m_sections.reserve(headers + 1);
    m_sectionIndex.reserve(headers);
    // Lines gather here until the next header, so that each section gets its list in one piece.
    std::vector<Line> pending;
    Section *current = &m_sections.first();
    const auto close = [this, &pending](Section &section) {
        for (const Line &line : pending)
            section.keyCount += line.isKey() ? 1 : 0;
        section.lines = QList<Line>(pending.begin(), pending.end());
        pending.clear();
        indexKeys(section);
    };
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype end = lineEnd(text, pos);
        const LineClass parsed = classifyLine(text.sliced(pos, end - pos));
        const qsizetype next = nextLine(text, end);
        if (parsed.kind == LineClass::Header) {
            close(*current);
            current = &addSection(text.sliced(pos + parsed.nameStart, parsed.nameLength).toString());
        }
        // Text before the first header belongs to no section: it is kept, but holds no keys.
        const bool key = parsed.kind == LineClass::Key && !current->name.isNull();
        pending.push_back(lineOf<Line>(pos, next - pos, key ? parsed : LineClass{}));
        pos = next;
    }
    close(*current);
}

IniDocument::ParsedLines IniDocument::parseLines(const Section &section, LineBytes lineBytes) const
{
    ParsedLines parsed;
    const QByteArrayView all = m_bytes;
    const qsizetype byteEnd = section.byteStart + section.byteLength;
    parsed.text = threadDecoder().decode(all.sliced(section.byteStart, section.byteLength));
    const QStringView text = parsed.text;
    // The decoder keeps every break as it stood; should it not, the lines are encoded anew.
    bool keepBytes = lineBytes == LineBytes::Kept;
    qsizetype bytePos = section.byteStart;
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype end = lineEnd(text, pos);
        const LineClass kind = classifyLine(text.sliced(pos, end - pos));
        const qsizetype next = nextLine(text, end);
        // Text before the first header belongs to no section: it is kept, but holds no keys.
        const bool key = kind.kind == LineClass::Key && !section.name.isNull();
        Line line = lineOf<Line>(pos, next - pos, key ? kind : LineClass{});
        if (keepBytes) {
            const qsizetype byteLineEnds = byteLineEnd(all, bytePos);
            const qsizetype byteNext = nextByteLine(all, byteLineEnds);
            keepBytes = byteNext - byteLineEnds == next - end;
            line.byteStart = qint32(bytePos);
            line.byteLength = qint32(byteNext - bytePos);
            bytePos = byteNext;
        }
        parsed.keyCount += key ? 1 : 0;
        parsed.lines.append(line);
        pos = next;
    }
    // An incomplete character after the last break decodes to nothing; its bytes are kept as a line
    // of no text.
    if (keepBytes && bytePos < byteEnd && all.sliced(bytePos, byteEnd - bytePos).indexOf('\n') < 0 &&
        all.sliced(bytePos, byteEnd - bytePos).indexOf('\r') < 0) {
        Line tail{qint32(text.size()), 0};
        tail.byteStart = qint32(bytePos);
        tail.byteLength = qint32(byteEnd - bytePos);
        parsed.lines.append(tail);
        bytePos = byteEnd;
    }
    if (!keepBytes || bytePos != byteEnd) {
        for (Line &line : parsed.lines)
            line.byteStart = -1;
    }
    return parsed;
}

IniDocument::Section &IniDocument::parsed(Section &section)
{
    if (section.parsed)
        return section;
    ParsedLines lines = parseLines(section, LineBytes::Kept);
    const qint32 base = qint32(m_text.size());
    m_text += lines.text;
    for (Line &line : lines.lines)
        line.start += base;
    section.lines = std::move(lines.lines);
    section.keyCount = lines.keyCount;
    section.parsed = true;
    indexKeys(section);
    return section;
}

IniDocument::Section &IniDocument::addSection(const QString &name)
{
    Section section;
    section.name = name.isNull() ? QStringLiteral("") : name; // null marks the text before any header
    const qsizetype index = m_sections.size();
    // One look into the index, which a large catalogue makes too large for the cache: a name met
    // before adds no entry, and keeps the section that came first.
    const qsizetype known = m_sectionIndex.size();
    qsizetype &first = m_sectionIndex[FoldedName(section.name)];
    if (m_sectionIndex.size() == known)
        m_hasDuplicateSections = true;
    else
        first = index;
    m_sections.append(std::move(section));
    return m_sections.last();
}

QByteArray IniDocument::toBytes()
{
    QByteArray written;
    const std::vector<QByteArrayView> runs = toByteRuns(written);
    if (runs.size() == 1 && runs.front().data() == written.constData())
        return written;
    QByteArray bytes;
    qsizetype size = 0;
    for (const QByteArrayView run : runs)
        size += run.size();
    bytes.reserve(size);
    for (const QByteArrayView run : runs)
        bytes += run;
    return bytes;
}

std::vector<QByteArrayView> IniDocument::toByteRuns(QByteArray &written)
{
    if (m_encoding == TextEncoding::Ansi) {
        if (const std::optional<std::vector<ByteRun>> runs = ansiRuns(written)) {
            std::vector<QByteArrayView> views;
            views.reserve(runs->size());
            for (const ByteRun &run : *runs)
                views.push_back(QByteArrayView(run.read ? m_bytes : written).sliced(run.start, run.length));
            return views;
        }
        m_encoding = TextEncoding::Utf16LE;
    }
    written = *codec::encodeWithMark(wholeText(), m_encoding);
    return {written};
}

namespace {

bool endsWithBreak(QByteArrayView bytes)
{
    return bytes.endsWith('\n') || bytes.endsWith('\r');
}

} // namespace

// Untouched lines as they were read, written lines encoded; nothing when one cannot be. Untouched
// lines that stood together in the file make one run, as do written lines that follow each other.
std::optional<std::vector<IniDocument::ByteRun>> IniDocument::ansiRuns(QByteArray &written) const
{
    std::vector<ByteRun> runs;
    codec::AnsiEncoder encoder;
    char lastByte = '\n'; // of the runs so far; none yet needs no break after it
    const auto append = [&](bool read, qsizetype start, qsizetype length) {
        ByteRun *last = runs.empty() ? nullptr : &runs.back();
        if (last && last->read == read && last->start + last->length == start)
            last->length += length;
        else
            runs.push_back({read, start, length});
        lastByte = (read ? m_bytes : written).at(start + length - 1);
    };
    // Only the file's last line may lack a break; a line that was last once may not be now.
    const auto breakOffLastLine = [&] {
        if (lastByte != '\r' && lastByte != '\n') {
            const qsizetype at = written.size();
            written += "\r\n";
            append(false, at, 2);
        }
    };
    const auto copy = [&](qsizetype start, qsizetype length) {
        if (length == 0)
            return;
        breakOffLastLine();
        append(true, start, length);
    };
    for (const Section &section : m_sections) {
        if (section.erased)
            continue;
        if (!section.parsed) {
            copy(section.byteStart, section.byteLength);
            continue;
        }
        for (const Line &line : section.lines) {
            if (line.own < 0 && line.byteStart >= 0) {
                copy(line.byteStart, line.byteLength);
                continue;
            }
            breakOffLastLine();
            const qsizetype at = written.size();
            if (!encoder.append(text(line), written))
                return std::nullopt;
            append(false, at, written.size() - at);
        }
    }
    return runs;
}

QString IniDocument::wholeText() const
{
    QString out;
    out.reserve(m_bytes.size() + m_text.size());
    for (const Section &section : m_sections) {
        if (section.erased)
            continue;
        const SectionLines lines(*this, section);
        for (const Line &line : lines.lines()) {
            if (!out.isEmpty() && lineBreakLength(out) == 0)
                out += lineBreak;
            out += lines.text(line);
        }
    }
    return out;
}

qsizetype IniDocument::sectionToWrite(const QString &section)
{
    if (m_lastWritten.index >= 0 && m_lastWritten.name == section)
        return m_lastWritten.index;
    const qsizetype index = m_sectionIndex.value(FoldedName(section), -1);
    if (index >= 0)
        m_lastWritten = {section, index};
    return index;
}

const IniDocument::Section *IniDocument::findSection(const QString &section) const
{
    const qsizetype index = m_sectionIndex.value(FoldedName(section), -1);
    return index < 0 ? nullptr : &m_sections[index];
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

QStringList IniDocument::ReadSection(const QString &section) const
{
    QStringList names;
    if (const Section *found = findSection(section)) {
        const SectionLines lines(*this, *found);
        names.reserve(lines.keyCount());
        for (const Line &line : lines.lines()) {
            if (line.isKey())
                names.append(lines.keyName(line).toString());
        }
    }
    return names;
}

QStringList IniDocument::ReadSections() const
{
    QStringList names;
    for (const Section &section : m_sections) {
        if (!section.erased && !section.name.isNull())
            names.append(section.name);
    }
    return names;
}

// Where the lines after an unparsed section's header start: its header was read with the file.
qsizetype IniDocument::keyLinesStart(const Section &section) const
{
    if (section.name.isNull())
        return section.byteStart;
    return nextByteLine(m_bytes, byteLineEnd(m_bytes, section.byteStart));
}

// A look-up reads an unparsed section's lines in its bytes up to the key, and decodes its value alone.
std::optional<QString> IniDocument::unparsedValue(const Section &section, const QString &key) const
{
    return visitFirstKeyLine(m_bytes, keyLinesStart(section), section.byteStart + section.byteLength, key,
                             [](AnsiLines &line) { return line.value(); });
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    if (!found)
        return std::nullopt;
    if (!found->parsed)
        return unparsedValue(*found, key);
    const qsizetype index = findKey(*found, key);
    if (index < 0)
        return std::nullopt;
    return keyValue(found->lines[index]).toString();
}

void IniDocument::forEachReadValue(const QStringList &keys, const std::function<bool(QStringView)> &wanted,
                                   const std::function<void(const QString &, QStringView)> &visit) const
{
    for (qsizetype s = 1; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        if (section.erased)
            continue;
        const SectionLines lines(*this, section);
        for (qsizetype i = 1; i < lines.lines().size(); ++i) {
            const Line &line = lines.lines()[i];
            if (!line.isKey() || !wanted(lines.keyValue(line)))
                continue;
            const QStringView name = lines.keyName(line);
            const bool asked = std::any_of(keys.begin(), keys.end(),
                                           [name](const QString &key) { return foldedEqual(name, key); });
            // What a read sees: the first key of the name, in the first section of the name.
            if (asked && lines.findKey(name) == i && findSection(section.name) == &section)
                visit(section.name, lines.keyValue(line));
        }
    }
}

QString IniDocument::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

int IniDocument::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    const Section *found = findSection(section);
    if (found && !found->parsed) {
        const auto parse = [defaultValue](QStringView stored) {
            return parseProfileInteger(stored, defaultValue);
        };
        return visitFirstKeyLine(m_bytes, keyLinesStart(*found), found->byteStart + found->byteLength, key,
                                 [&parse](AnsiLines &line) { return line.useValue(parse); })
            .value_or(defaultValue);
    }
    const qsizetype index = found ? findKey(*found, key) : -1;
    return index < 0 ? defaultValue : parseProfileInteger(keyValue(found->lines[index]), defaultValue);
}

QStringList IniDocument::sectionsThatMayHold(QLatin1StringView text) const
{
    // ASCII bytes stand for ASCII characters only, so text held in a section's lines is held in
    // its bytes as well. The bytes are searched once; the sections read in them stand in file order.
    std::vector<qsizetype> found;
    forEachOccurrence(m_bytes, QByteArrayView(text.data(), text.size()),
                      [&found](qsizetype at) { found.push_back(at); });
    auto next = found.cbegin();
    QStringList names;
    for (const Section &section : m_sections) {
        if (section.erased)
            continue;
        bool holds = false;
        if (!section.parsed) {
            const qsizetype end = section.byteStart + section.byteLength;
            next = std::lower_bound(next, found.cend(), qsizetype(section.byteStart));
            holds = next != found.cend() && *next + text.size() <= end;
        } else {
            holds = std::any_of(section.lines.begin(), section.lines.end(),
                                [&](const Line &line) { return this->text(line).contains(text); });
        }
        if (holds)
            names.append(section.name);
    }
    return names;
}

QStringList IniDocument::listedValues(const QString &section) const
{
    QStringList values;
    if (const Section *found = findSection(section)) {
        const SectionLines lines(*this, *found);
        values.reserve(lines.keyCount());
        for (qsizetype i = 0; i < lines.lines().size(); ++i) {
            const Line &line = lines.lines()[i];
            if (line.isKey() && lines.findKey(lines.keyName(line)) == i)
                values.append(lines.keyValue(line).toString());
        }
    }
    return values;
}

void IniDocument::WriteString(const QString &section, const QString &key, const QString &value)
{
    setValue(section, key, value);
}

bool IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    // A name that matched a section's holds no line break, as no header does: the section the
    // last write went to needs no check.
    if (!(m_lastWritten.index >= 0 && m_lastWritten.name == section))
        requireSingleLine(section);
    requireSingleLine(key);
    requireSingleLine(value);
    // A name that reads back otherwise ("K=" as "K", " S" as "S") would store a value no read finds.
    // A section or a key that stands already keeps its line: only a new one is written with the
    // name. Both are checked before anything changes.
    const qsizetype index = sectionToWrite(section);
    if (index < 0 && !readsBackAsSectionName(section))
        throw StoreError(Texts::tr("The section name \"%1\" does not read back as written").arg(section));
    const auto requireKeyReadsBack = [&key] {
        if (!readsBackAsKeyName(key))
            throw StoreError(Texts::tr("The key name \"%1\" does not read back as written").arg(key));
    };
    if (index < 0)
        requireKeyReadsBack();
    Section &target = index < 0 ? addSection(section) : parsed(m_sections[index]);
    if (index < 0) {
        target.lines.append(lineWithText(u'[' + section + u']' + lineBreak));
        m_lastWritten = {section, m_sections.size() - 1};
    }

    const qsizetype existing = findKey(target, key);
    if (existing < 0) {
        if (index >= 0) // a new section's key was checked with its name
            requireKeyReadsBack();
        appendKeyLine(target, keyLineText(key, value, !readsBackAsIs(value), lineBreak));
        return true;
    }
    // The key keeps its line and its spelling; only the value changes.
    Line &line = target.lines[existing];
    if (holdsAsWritten(line, value))
        return false;
    setKeyValue(line, value);
    return true;
}

void IniDocument::setKeyValue(Line &line, QStringView value)
{
    const QStringView old = text(line);
    const qsizetype breakLength = lineBreakLength(old);
    // The name holds no "=": the first after it ends the part of the line that stays.
    const qsizetype equalsAt =
        std::find(old.begin() + line.nameStart + line.nameLength, old.end(), u'=') - old.begin();
    const bool quoted = !readsBackAsIs(value);
    const qsizetype size = equalsAt + 1 + value.size() + (quoted ? 2 : 0) + breakLength;
    const char16_t breakChars[2] = {breakLength > 0 ? old[old.size() - breakLength].unicode() : u'\0',
                                    breakLength > 1 ? old.back().unicode() : u'\0'};
    const QStringView breakText(breakChars, breakLength);
    line.valueStart = qint32(equalsAt + 1 + (quoted ? 1 : 0));
    line.valueLength = qint32(value.size());
    // A line written before takes the new value in its own text when that has room, as it mostly
    // has when a value is written again and again: no text is made or freed.
    if (line.own >= 0 && m_ownTexts[line.own].isDetached() && m_ownTexts[line.own].capacity() >= size) {
        QString &own = m_ownTexts[line.own];
        own.resize(size);
        writeStoredValue(own.data() + equalsAt + 1, value, quoted, breakText);
        return;
    }
    setText(line, keyLineText(old.first(equalsAt), value, quoted, breakText));
}

namespace {

// The value of each of keys among a section's lines (its header first), appended to found: that
// of the first key line of the name, a null view when there is none. Files written by this program
// hold the keys in the order asked for, right after the header; while every earlier key stood in
// its place, none of them can shadow this one.
template <typename KeyAt, typename ValueAt, typename FindKey>
void appendValuesOfKeys(const QStringList &keys, KeyAt keyAt, ValueAt valueAt, FindKey findKey,
                        std::vector<QStringView> &found)
{
    bool inOrder = true;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const qsizetype expected = k + 1;
        const std::optional<QStringView> name = keyAt(expected);
        inOrder = inOrder && name && foldedEqual(*name, keys[k]);
        const qsizetype index = inOrder ? expected : findKey(keys[k]);
        found.push_back(index < 0 ? QStringView() : valueAt(index));
    }
}

// The same as strings, null where there is none. A table has many rows: the values of each share
// one allocation.
template <typename KeyAt, typename ValueAt, typename FindKey>
QStringList valuesOfKeys(const QStringList &keys, KeyAt keyAt, ValueAt valueAt, FindKey findKey)
{
    if (keys.isEmpty())
        return {};
    std::vector<QStringView> found;
    found.reserve(size_t(keys.size()));
    appendValuesOfKeys(keys, keyAt, valueAt, findKey, found);
    return rowsInOneBlock(found, keys.size(), keys.size()).takeFirst();
}

} // namespace

void IniDocument::forEachSection(const QStringList &keys,
                                 const std::function<void(const QString &, QStringList &&)> &visit) const
{
    std::optional<KeyValues> unparsedValues;
    for (const Section &section : m_sections) {
        if (section.erased || section.name.isNull())
            continue;
        if (!section.parsed) {
            if (!unparsedValues)
                unparsedValues.emplace(keys);
            for (AnsiLines lines(m_bytes, keyLinesStart(section), section.byteStart + section.byteLength);
                 !lines.atEnd();) {
                lines.next();
                if (lines.parsed.kind == LineClass::Key)
                    unparsedValues->read(lines);
            }
            visit(section.name, unparsedValues->take());
            continue;
        }
        const auto keyAt = [&](qsizetype i) -> std::optional<QStringView> {
            if (i >= section.lines.size() || !section.lines[i].isKey())
                return std::nullopt;
            return keyName(section.lines[i]);
        };
        const auto valueAt = [&](qsizetype i) { return keyValue(section.lines[i]); };
        const auto find = [&](const QString &key) { return findKey(section, key); };
        visit(section.name, valuesOfKeys(keys, keyAt, valueAt, find));
    }
}

void IniDocument::forEachSectionIn(QByteArrayView bytes, const QStringList &keys,
                                   const std::function<void(const QString &, QStringList &&)> &visit)
{
    const QString decoded = codec::decodeProfile(bytes).text;
    const QStringView text = decoded;
    // The lines of the section being read, its header first; a line that is no key has no name.
    std::vector<std::pair<std::optional<QStringView>, QStringView>> lines;
    const auto keyAt = [&lines](qsizetype i) {
        return i < qsizetype(lines.size()) ? lines[size_t(i)].first : std::nullopt;
    };
    const auto valueAt = [&lines](qsizetype i) { return lines[size_t(i)].second; };
    const auto find = [&lines](const QString &key) -> qsizetype {
        for (size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].first && foldedEqual(*lines[i].first, key))
                return qsizetype(i);
        }
        return -1;
    };
    // Every section is read before any is visited, so that the values of all of them share one
    // allocation: a list of 10,000 rows costs one for its values, not one a row.
    std::vector<QStringView> names, values;
    // Text before the first header belongs to no section.
    const auto close = [&] {
        if (!lines.empty())
            appendValuesOfKeys(keys, keyAt, valueAt, find, values);
        lines.clear();
    };
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype end = lineEnd(text, pos);
        const QStringView content = text.sliced(pos, end - pos);
        const LineClass parsed = classifyLine(content);
        if (parsed.kind == LineClass::Header) {
            close();
            names.push_back(content.sliced(parsed.nameStart, parsed.nameLength));
            lines.emplace_back(std::nullopt, QStringView());
        } else if (!lines.empty()) {
            if (parsed.kind == LineClass::Key)
                lines.emplace_back(content.sliced(parsed.nameStart, parsed.nameLength),
                                   content.sliced(parsed.valueStart, parsed.valueLength));
            else
                lines.emplace_back(std::nullopt, QStringView());
        }
        pos = nextLine(text, end);
    }
    close();
    QList<QStringList> rows = keys.isEmpty() ? QList<QStringList>(qsizetype(names.size()))
                                             : rowsInOneBlock(values, keys.size(), keys.size());
    QString name;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Copied into the name's own room, which a visitor that kept no copy leaves for the next.
        name.resize(names[size_t(i)].size());
        std::copy(names[size_t(i)].begin(), names[size_t(i)].end(), name.begin());
        if (name.isNull())
            name = QStringLiteral("");
        visit(name, std::move(rows[i]));
    }
}

void IniDocument::forEachSectionOfKeysIn(QByteArrayView bytes, const QStringList &keys,
                                         const std::function<void(const QString &, QStringList &&)> &visit)
{
    if (codec::profileEncoding(bytes) != TextEncoding::Ansi) {
        forEachSectionIn(bytes, keys, visit);
        return;
    }
    KeyValues values(keys);
    std::optional<QString> section; // none before the first header
    for (AnsiLines lines(bytes); !lines.atEnd();) {
        lines.next();
        if (lines.parsed.kind == LineClass::Header) {
            if (section)
                visit(*section, values.take());
            section = lines.name();
        } else if (section && lines.parsed.kind == LineClass::Key) {
            values.read(lines);
        }
    }
    if (section)
        visit(*section, values.take());
}

QStringList IniDocument::sectionNamesIn(QByteArrayView bytes)
{
    if (codec::profileEncoding(bytes) != TextEncoding::Ansi)
        return fromBytes(bytes.toByteArray()).ReadSections();
    QStringList names;
    forEachAnsiHeader(bytes, [&names](qsizetype, QString &&name) { names.append(std::move(name)); });
    return names;
}

std::optional<QByteArray> IniDocument::bytesAppending(QByteArrayView file, const NewProfileFile &sections)
{
    if (codec::profileEncoding(file) != TextEncoding::Ansi || !sections.isAnsi())
        return std::nullopt;
    // Only the file's last line may lack a break, as toBytes() writes it.
    if (!file.isEmpty() && !endsWithBreak(file))
        return "\r\n" + sections.toBytes();
    return sections.toBytes();
}

void IniDocument::EraseSection(const QString &section)
{
    const FoldedName folded(section);
    const qsizetype first = m_sectionIndex.value(folded, -1);
    if (first < 0)
        return;
    m_sectionIndex.remove(folded);
    m_lastWritten = {};
    // A name that stands twice is erased in every place, so that a later write lands at the end.
    const qsizetype last = m_hasDuplicateSections ? m_sections.size() : first + 1;
    for (qsizetype i = first; i < last; ++i) {
        Section &candidate = m_sections[i];
        if (!candidate.erased && !candidate.name.isNull() && FoldedName(candidate.name) == folded) {
            candidate.erased = true;
            ++m_erasedCount;
        }
    }
    if (m_erasedCount > 64 && m_erasedCount * 2 > m_sections.size())
        compact();
}

void IniDocument::DeleteKey(const QString &section, const QString &key)
{
    removeKey(section, key);
}

bool IniDocument::removeKey(const QString &section, const QString &key)
{
    Section *target = firstSection(section);
    if (!target)
        return false;
    parsed(*target);
    // A second line of the name would otherwise come to light as the key's value.
    const qsizetype before = target->lines.size();
    target->lines.removeIf([&](const Line &line) { return line.isKey() && foldedEqual(keyName(line), key); });
    const qsizetype removed = before - target->lines.size();
    if (removed == 0)
        return false;
    target->keyCount -= removed;
    target->keyIndex.clear();
    indexKeys(*target);
    return true;
}

void IniDocument::renameSection(const QString &old, const QString &name)
{
    requireSingleLine(name);
    const FoldedName folded(old);
    const qsizetype first = m_sectionIndex.value(folded, -1);
    if (first < 0)
        return;
    // Later copies of the name are renamed too; without any, the first is the only one.
    const qsizetype last = m_hasDuplicateSections ? m_sections.size() : first + 1;
    for (qsizetype i = first; i < last; ++i) {
        // The header's own rule decides which sections are old's, never the header's text.
        if (m_sections[i].erased || !(FoldedName(m_sections[i].name) == folded))
            continue;
        Section &section = parsed(m_sections[i]);
        Line &header = section.lines.first();
        const QStringView breakText = text(header).last(lineBreakLength(text(header)));
        setText(header, u'[' + name + u']' + (breakText.isEmpty() ? lineBreak : breakText.toString()));
        section.name = name;
    }
    // The sections keep their places: of the index, only the two names' entries change.
    m_sectionIndex.remove(folded);
    m_lastWritten = {};
    FoldedName renamed(name);
    const auto standing = m_sectionIndex.find(renamed);
    if (standing == m_sectionIndex.end()) {
        m_sectionIndex.insert(std::move(renamed), first);
    } else {
        m_hasDuplicateSections = true;
        standing.value() = std::min(standing.value(), first);
    }
}

IniDocument::Section *IniDocument::firstSection(const QString &section)
{
    const qsizetype index = m_sectionIndex.value(FoldedName(section), -1);
    return index < 0 ? nullptr : &m_sections[index];
}

namespace {

// Whether the key lines at keyLines name keys, in their order and spelling.
template <typename NameAt>
bool namesInOrder(const QVarLengthArray<qsizetype, 64> &keyLines, const QStringList &keys, NameAt nameAt)
{
    if (keyLines.size() != keys.size())
        return false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (nameAt(keyLines[i]) != keys[i])
            return false;
    }
    return true;
}

} // namespace

bool IniDocument::replaceSection(const QString &section, const QStringList &keys, const QStringList &values)
{
    Q_ASSERT(keys.size() == values.size());
    const qsizetype index = m_sectionIndex.value(FoldedName(section), -1);
    if (index < 0) {
        for (qsizetype i = 0; i < keys.size(); ++i)
            setValue(section, keys[i], values[i]);
        return !keys.isEmpty();
    }
    // Most listings of a file this program wrote stand so; a save of them all then decodes none.
    if (!keys.isEmpty() && bytesStandAsWritten(m_sections.at(index), keys, values))
        return false;
    // Read through a const reference: the lists of a document shared with the cached one are
    // copied, and a section read in its bytes is parsed, only when a line really changes.
    {
        const SectionLines lines(*this, m_sections.at(index));
        // The keys after a broken header line read as this section's, but were meant for another:
        // rewritten whole, they would be lost.
        for (const Line &line : lines.lines()) {
            if (!line.isKey() && classifyLine(lines.text(line)).kind == LineClass::BrokenHeader)
                throw StoreError(
                    Texts::tr("The line \"%1\" in section \"%2\" is a section header without its "
                              "\"]\"; mend it before this section is written")
                        .arg(lines.text(line).trimmed(), section));
        }
        // An empty listing has no section; but a first copy that shadows later ones stays, empty,
        // so that those do not come to light.
        if (keys.isEmpty() && !hasLaterCopy(m_sections.at(index))) {
            EraseSection(section);
            return true;
        }
        if (standsAsWritten(lines, keys, values))
            return false;
    }
    // Keys that already stand in this order keep their lines; only changed values are written.
    Section &target = parsed(m_sections[index]);
    QVarLengthArray<qsizetype, 64> keyLines;
    for (qsizetype i = 0; i < target.lines.size(); ++i) {
        if (target.lines[i].isKey())
            keyLines.append(i);
    }
    const bool sameKeys = namesInOrder(keyLines, keys, [&](qsizetype i) { return keyName(target.lines[i]); });
    if (!sameKeys) {
        for (qsizetype i = keyLines.size() - 1; i >= 0; --i)
            target.lines.remove(keyLines[i]);
        target.keyCount = 0;
        target.keyIndex.clear();
    }
    bool changed = !sameKeys;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const qsizetype existing = sameKeys ? findKey(target, keys[i]) : -1;
        if (existing >= 0 && holdsAsWritten(target.lines[existing], values[i]))
            continue;
        changed = setValue(section, keys[i], values[i]) || changed;
    }
    return changed;
}

bool IniDocument::standsAsWritten(const SectionLines &lines, const QStringList &keys,
                                  const QStringList &values)
{
    QVarLengthArray<qsizetype, 64> keyLines;
    for (qsizetype i = 0; i < lines.lines().size(); ++i) {
        if (lines.lines()[i].isKey())
            keyLines.append(i);
    }
    if (!namesInOrder(keyLines, keys, [&](qsizetype i) { return lines.keyName(lines.lines()[i]); }))
        return false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const qsizetype existing = lines.findKey(keys[i]);
        if (existing < 0 || !lines.holdsAsWritten(lines.lines()[existing], values[i]))
            return false;
    }
    return true;
}

bool IniDocument::bytesStandAsWritten(const Section &section, const QStringList &keys,
                                      const QStringList &values) const
{
    if (section.parsed || section.name.isNull())
        return false;
    const qsizetype start = keyLinesStart(section);
    const QByteArrayView lines =
        QByteArrayView(m_bytes).sliced(start, section.byteStart + section.byteLength - start);
    // A break in a key or a value would make more lines than keys; no byte of a character in the
    // code page is a break.
    if (breakBytes(lines) != 2 * keys.size())
        return false;
    // A key that would not read back makes a write refuse; that is the parse's to tell.
    // The lines a write makes, compared with the bytes as each piece is encoded.
    QByteArrayView rest = lines;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (!readsBackAsKeyName(keys[i]))
            return false;
        const bool quoted = !readsBackAsIs(values[i]);
        if (!startsWithAnsi(rest, keys[i]) || !startsWithBytes(rest, "=") ||
            (quoted && !startsWithBytes(rest, "\"")) || !startsWithAnsi(rest, values[i]) ||
            (quoted && !startsWithBytes(rest, "\"")) || !startsWithBytes(rest, "\r\n"))
            return false;
    }
    return rest.isEmpty();
}

bool IniDocument::hasLaterCopy(const Section &first) const
{
    if (!m_hasDuplicateSections)
        return false;
    const FoldedName folded(first.name);
    for (qsizetype i = &first - m_sections.constData() + 1; i < m_sections.size(); ++i) {
        if (!m_sections[i].erased && FoldedName(m_sections[i].name) == folded)
            return true;
    }
    return false;
}

QStringList IniDocument::brokenHeaders() const
{
    QStringList found;
    for (const Section &section : m_sections) {
        // A section read in its bytes holds one only where a "[" stands after its header.
        if (section.erased)
            continue;
        if (!section.parsed) {
            const QByteArrayView bytes =
                QByteArrayView(m_bytes).sliced(section.byteStart, section.byteLength);
            const qsizetype afterHeader = section.name.isNull() ? 0 : byteLineEnd(bytes, 0);
            if (!bytes.sliced(afterHeader).contains('['))
                continue;
        }
        const SectionLines lines(*this, section);
        for (const Line &line : lines.lines()) {
            if (!line.isKey() && lines.text(line).contains(u'[') &&
                classifyLine(lines.text(line)).kind == LineClass::BrokenHeader)
                found.append(lines.text(line).trimmed().toString());
        }
    }
    return found;
}

QList<IniDocument::LaterCopies> IniDocument::laterCopies() const
{
    QList<LaterCopies> copies;
    if (!m_hasDuplicateSections)
        return copies;
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        const Section &section = m_sections[i];
        if (section.erased || m_sectionIndex.value(FoldedName(section.name), -1) == i)
            continue;
        LaterCopies copy{section.name, {}};
        const SectionLines lines(*this, section);
        for (const Line &line : lines.lines()) {
            if (line.isKey())
                copy.lines.append(lines.text(line).chopped(lineBreakLength(lines.text(line))).toString());
        }
        copies.append(std::move(copy));
    }
    return copies;
}

void IniDocument::compact()
{
    m_sections.removeIf([](const Section &section) { return section.erased; });
    // The texts of erased lines go too.
    QStringList kept;
    for (Section &section : m_sections) {
        for (Line &line : section.lines) {
            if (line.own >= 0) {
                kept.append(std::move(m_ownTexts[line.own]));
                line.own = qint32(kept.size() - 1);
            }
        }
    }
    m_ownTexts = std::move(kept);
    m_erasedCount = 0;
    rebuildIndex();
}

void IniDocument::rebuildIndex()
{
    m_sectionIndex.clear();
    m_lastWritten = {};
    m_hasDuplicateSections = false;
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        if (m_sections[i].erased)
            continue;
        FoldedName folded(m_sections[i].name);
        if (m_sectionIndex.contains(folded))
            m_hasDuplicateSections = true;
        else
            m_sectionIndex.insert(std::move(folded), i);
    }
}

bool IniDocument::readsBackAsValue(QStringView value)
{
    return !hasLineBreak(value) && readsBackAsIs(value);
}

bool IniDocument::readsBackAsKeyName(QStringView name)
{
    // The keys of listings and of list rows, checked by the thousand, without a line made of them.
    if (!name.isEmpty() &&
        std::all_of(name.begin(), name.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return true;
    if (hasLineBreak(name))
        return false;
    const QString line = name.toString() + u'=';
    const LineClass parsed = classifyLine(line);
    return parsed.kind == LineClass::Key &&
           QStringView(line).sliced(parsed.nameStart, parsed.nameLength) == name;
}

bool IniDocument::readsBackAsSectionName(QStringView name)
{
    if (hasLineBreak(name))
        return false;
    const QString line = u'[' + name.toString() + u']';
    const LineClass parsed = classifyLine(line);
    return parsed.kind == LineClass::Header &&
           QStringView(line).sliced(parsed.nameStart, parsed.nameLength) == name;
}

void NewProfileFile::appendSection(QStringView section, const QStringList &keys,
                                   std::span<const QStringView> values)
{
    Q_ASSERT(keys.size() == qsizetype(values.size()));
    if (m_isAnsi && appendInCodePage(section, keys, values))
        return;
    // The section's text is sized once and filled in place: a row of a bank list has some forty
    // pieces, too small each for a call that appends it.
    QVarLengthArray<bool, 16> quoted(keys.size());
    qsizetype length = section.size() + 2 + lineBreak.size();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        quoted[i] = !readsBackAsIs(values[i]);
        length += keys[i].size() + 1 + values[i].size() + (quoted[i] ? 2 : 0) + lineBreak.size();
    }
    m_section.resize(length);
    char16_t *out = reinterpret_cast<char16_t *>(m_section.data());
    const auto put = [&out](QStringView piece) {
        out = std::copy(piece.utf16(), piece.utf16() + piece.size(), out);
    };
    *out++ = u'[';
    put(section);
    *out++ = u']';
    put(lineBreak);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        put(keys[i]);
        *out++ = u'=';
        if (quoted[i])
            *out++ = u'"';
        put(values[i]);
        if (quoted[i])
            *out++ = u'"';
        put(lineBreak);
    }
    Q_ASSERT(out == reinterpret_cast<const char16_t *>(m_section.constData()) + length);
    // Each line ends in CR LF; any other CR or LF came with the section, a key or a value. One
    // count over the text rather than a look at each of its parts.
    if (lineBreakCharacters(m_section) != 2 * (keys.size() + 1))
        refuseLineBreak();
    if (m_isAnsi) {
        const qsizetype before = m_ansi.size();
        if (m_encoder.append(m_section, m_ansi))
            return;
        // What the code page holds reads back as it was written.
        m_ansi.truncate(before);
        m_text = codec::decode(m_ansi, TextEncoding::Ansi);
        m_ansi.clear();
        m_isAnsi = false;
    }
    m_text += m_section;
}

// The section written in the code page at once, no text of it made first, and the starts of its
// key lines encoded once for all sections of the same keys, as a list's rows are. False, with
// nothing written, when the code page lacks one of its characters.
bool NewProfileFile::appendInCodePage(QStringView section, const QStringList &keys,
                                      std::span<const QStringView> values)
{
    if (!encodeKeys(keys))
        return false;
    constexpr QByteArrayView ansiBreak = "\r\n";
    qsizetype room = codec::AnsiEncoder::maxBytes(section) + 2 + ansiBreak.size();
    for (qsizetype i = 0; i < keys.size(); ++i)
        room += m_keyBytes[i].size() + codec::AnsiEncoder::maxBytes(values[i]) + 2 + ansiBreak.size();
    const qsizetype before = m_ansi.size();
    m_ansi.resize(before + room);
    char *at = m_ansi.data() + before;
    const auto put = [&at](QByteArrayView bytes) { at = std::copy(bytes.begin(), bytes.end(), at); };
    *at++ = '[';
    at = m_encoder.write(section, at);
    if (at) {
        *at++ = ']';
        put(ansiBreak);
    }
    for (qsizetype i = 0; at && i < keys.size(); ++i) {
        put(m_keyBytes[i]);
        const bool quoted = !readsBackAsIs(values[i]);
        if (quoted)
            *at++ = '"';
        at = m_encoder.write(values[i], at);
        if (at && quoted)
            *at++ = '"';
        if (at)
            put(ansiBreak);
    }
    if (!at) {
        m_ansi.truncate(before);
        return false;
    }
    m_ansi.truncate(at - m_ansi.constData());
    // Each line ends in CR LF, and no byte of a character in the code page is either: any other CR
    // or LF came with the section, a key or a value.
    if (breakBytes(QByteArrayView(m_ansi).sliced(before)) != 2 * (keys.size() + 1)) {
        m_ansi.truncate(before);
        refuseLineBreak();
    }
    return true;
}

bool NewProfileFile::encodeKeys(const QStringList &keys)
{
    if (m_encodedKeys == keys)
        return true;
    m_encodedKeys.reset();
    m_keyBytes.clear();
    for (const QString &key : keys) {
        QByteArray bytes;
        if (!m_encoder.append(key, bytes))
            return false;
        m_keyBytes.append(bytes + '=');
    }
    m_encodedKeys = keys;
    return true;
}

void NewProfileFile::appendEncoded(QByteArrayView sections)
{
    if (m_isAnsi)
        m_ansi.append(sections);
    else
        m_text += codec::decode(sections, TextEncoding::Ansi);
}

QByteArray NewProfileFile::toBytes() const
{
    return m_isAnsi ? m_ansi : *codec::encodeWithMark(m_text, TextEncoding::Utf16LE);
}

} // namespace vantrel
