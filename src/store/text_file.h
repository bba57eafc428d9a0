// Text files read and written whole: a line list, and the memo text, each remembering the
// encoding of its last load.
#pragma once

#include "atomic_file.h"
#include "codec.h"
#include "regular_file.h"

#include <QStringList>

namespace vantrel {

// Reads the whole file and decodes it with decode (by its mark unless told otherwise); throws
// "Cannot open file", also for anything but a regular file.
DecodedText readTextFile(const QString &path, DecodedText (*decode)(QByteArrayView) = &codec::decodeByMark,
                         Links links = Links::Refuse);

// The bytes of a text file: the text with the encoding's mark, or, when the ANSI code page cannot
// hold the text, UTF-8 with its mark instead.
struct EncodedText
{
    QByteArray bytes;
    TextEncoding encoding;
};
EncodedText encodeTextFile(QStringView text, TextEncoding encoding);

// Writes the text's file bytes atomically; returns the encoding used. Throws "Cannot create file".
TextEncoding writeTextFile(const QString &path, QStringView text, TextEncoding encoding,
                           FileAccess access = FileAccess::Keep);

// A text ends at its first NUL, as a C string would.
inline QStringView untilNul(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.first(nul);
}

// Calls visit(line) for each line: lines end at CR LF, lone CR and lone LF; a break at the very end
// adds no line; NUL ends the text.
template <typename Visit> void forEachLine(QStringView text, Visit visit)
{
    text = untilNul(text);
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        visit(text.sliced(pos, end - pos));
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        pos = end + 1;
    }
}

// The lines of a text by forEachLine.
QStringList splitLines(QStringView text);

// The memo editor's form of a text: every line break as CR LF, cut at the first NUL.
QString memoText(QStringView text);

class LineList
{
public:
    void LoadFromFile(const QString &path);
    void SaveToFile(const QString &path);

    // Every line followed by CR LF.
    QString Text() const;
    void setText(QStringView text) { m_lines = splitLines(text); }

    QStringList &lines() { return m_lines; }
    const QStringList &lines() const { return m_lines; }
    TextEncoding encoding() const { return m_encoding; }

private:
    QStringList m_lines;
    TextEncoding m_encoding = TextEncoding::Ansi;
};

// The holder behind the memo editor: its whole text, written back without a break added.
class MemoHolder
{
public:
    void LoadFromFile(const QString &path);
    void SaveToFile(const QString &path);

    const QString &text() const { return m_text; }
    void setText(QString text) { m_text = std::move(text); }
    TextEncoding encoding() const { return m_encoding; }

private:
    QString m_text;
    TextEncoding m_encoding = TextEncoding::Ansi;
};

} // namespace vantrel
