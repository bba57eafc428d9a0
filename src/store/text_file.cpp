/*
 * Carries text between files and the two holders, LineList and MemoHolder. Reading takes a file's
 * bytes through a decoder to the text and its encoding; writing encodes the text, replaces the
 * file and returns the encoding used. Each holder keeps that encoding for its next save, and a
 * failed read or write throws before the holder's fields change.
 */
#include "text_file.h"

#include "atomic_file.h"
#include "regular_file.h"
#include "store_error.h"
#include "texts.h"

#include <cerrno>

namespace vantrel {

DecodedText readTextFile(const QString &path, DecodedText (*decode)(QByteArrayView), Links links)
{
    const FileBytes file = readRegularFile(path, links);
    if (!file.exists)
        throw StoreError::cannotOpen(path, systemReason(ENOENT));
    if (file.failure)
        throw StoreError::cannotOpen(path, *file.failure);
    return decode(file.bytes);
}

EncodedText encodeTextFile(QStringView text, TextEncoding encoding)
{
    if (std::optional<QByteArray> bytes = codec::encodeWithMark(text, encoding))
        return {std::move(*bytes), encoding};
    // Dereferenced without a check: this rests on UTF-8 taking any text.
    return {*codec::encodeWithMark(text, TextEncoding::Utf8), TextEncoding::Utf8};
}

TextEncoding writeTextFile(const QString &path, QStringView text, TextEncoding encoding, FileAccess access)
{
    const EncodedText file = encodeTextFile(text, encoding);
    if (const std::optional<QString> failure = replaceFileAtomically(path, file.bytes, access))
        throw StoreError::cannotCreate(path, *failure);
    return file.encoding;
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    forEachLine(text, [&lines](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QString memoText(QStringView text)
{
    text = untilNul(text);
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') {
            result += text[i];
            continue;
        }
        // CR LF counts as one break, so "a\r\nb\rc" becomes "a\r\nb\r\nc" without an empty line in
        // between.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        result += u"\r\n";
    }
    return result;
}

void LineList::LoadFromFile(const QString &path)
{
    DecodedText decoded = readTextFile(path);
    m_lines = splitLines(decoded.text);
    m_encoding = decoded.encoding;
}

void LineList::SaveToFile(const QString &path)
{
    // A list that fell back to UTF-8 stays with it for later saves, until the next load.
    m_encoding = writeTextFile(path, Text(), m_encoding);
}

// A list read from "a" with no final break gives "a" and CR LF; an empty list gives an empty text.
QString LineList::Text() const
{
    QString text;
    for (const QString &line : m_lines) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

void MemoHolder::LoadFromFile(const QString &path)
{
    DecodedText decoded = readTextFile(path);
    m_text = memoText(decoded.text);
    m_encoding = decoded.encoding;
}

void MemoHolder::SaveToFile(const QString &path)
{
    m_encoding = writeTextFile(path, m_text, m_encoding);
}

} // namespace vantrel
