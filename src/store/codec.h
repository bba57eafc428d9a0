// The one place where bytes become text and text becomes bytes: byte-order marks, the ANSI code
// page, UTF-8 and UTF-16, and telling GBK from UTF-8 in markless files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <optional>
#include <vector>

namespace vantrel {

enum class TextEncoding
{
    Ansi,
    Utf8,
    Utf16LE,
    Utf16BE
};

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Ansi;
};

namespace codec {

// Decodes bytes of the ANSI code page. Never fails: bytes that map to nothing become U+FFFD.
QString decodeAnsi(QByteArrayView bytes);

// Encodes strictly: nothing when a character has no form in the ANSI code page.
std::optional<QByteArray> encodeAnsi(QStringView text);

// encodeAnsi for many pieces of text: one converter, and each character other than ASCII asked of
// it once. Opening a converter costs more than encoding a line, and a call into it more than
// encoding a character.
class AnsiEncoder final
{
public:
    AnsiEncoder();
    // Appends text's bytes to out; false when a character has no form in the code page, and the
    // encoder is of no further use.
    bool append(QStringView text, QByteArray &out);
    // Every ANSI code page holds ASCII as itself, and no character takes more than two bytes.
    static qsizetype maxBytes(QStringView text) { return 2 * text.size(); }
    // Writes text's bytes at at, which has room for maxBytes(text); returns where they end, or
    // nothing as append fails.
    char *write(QStringView text, char *at);
    // How many bytes at the start of bytes are text's, compared as it is encoded, with nothing
    // written: NotPrefix when bytes do not start with them, Unencodable as append fails.
    static constexpr qsizetype NotPrefix = -1, Unencodable = -2;
    qsizetype prefixLength(QStringView text, QByteArrayView bytes);

private:
    // The bytes of a character of the Basic Multilingual Plane, asked of the converter and kept in
    // m_known: the bytes in the low 16 bits, their count above them; unmappable when it has none.
    quint32 bytesOf(char16_t c);
    // bytesOf a character that is no ASCII, kept or asked; unmappable for half a surrogate pair,
    // which is never kept.
    quint32 formOf(char16_t c) { return !m_known.empty() && m_known[c] != 0 ? m_known[c] : newFormOf(c); }
    quint32 newFormOf(char16_t c);
    static constexpr quint32 unmappable = 0xFFFFFFFF;

    QStringEncoder m_encoder;
    std::vector<quint32> m_known; // by character; 0 while not yet asked
};

// decodeAnsi for many small pieces of one text, such as the names in a file's lines: one converter
// for all of them, and ASCII, which the code page keeps as it is, without it.
class AnsiDecoder final
{
public:
    AnsiDecoder();
    QString decode(QByteArrayView bytes);

private:
    QStringDecoder m_decoder;
};

// Decodes bytes that carry no mark in the given encoding.
QString decode(QByteArrayView bytes, TextEncoding encoding);

// The text-file rule: EF BB BF is UTF-8, FF FE UTF-16LE, FE FF UTF-16BE; no mark means ANSI.
DecodedText decodeByMark(QByteArrayView bytes);

// For text that comes from elsewhere: a byte-order mark decides first. Markless bytes that are not
// valid UTF-8 are ANSI (GBK), plain ASCII reads the same either way, and valid UTF-8 that holds more
// is UTF-8 or GBK as a charset detector judges it: some GBK text is valid UTF-8 ("学习" as "ѧϰ").
DecodedText decodeByMarkOrContent(QByteArrayView bytes);

// decodeByMarkOrContent for text that must arrive whole (a password, a memo piped in): nothing when
// the bytes do not decode cleanly in the encoding found, so that no replacement character stands
// in for what was meant.
std::optional<DecodedText> decodeByMarkOrContentExactly(QByteArrayView bytes);

// The profile-file rule: FF FE is UTF-16LE, EF BB BF UTF-8; anything else is ANSI from the first byte.
DecodedText decodeProfile(QByteArrayView bytes);
// The encoding decodeProfile reads bytes in, found without decoding them.
TextEncoding profileEncoding(QByteArrayView bytes);

QByteArray byteOrderMark(TextEncoding encoding);

// The mark (where the encoding has one) and the text; nothing when ANSI cannot hold the text.
std::optional<QByteArray> encodeWithMark(QStringView text, TextEncoding encoding);

} // namespace codec
} // namespace vantrel
