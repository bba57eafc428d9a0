// Text files read and written whole: a line list, and the memo text, each remembering the
// encoding of its last load.
#pragma once

#include "codec.h"

#include <QStringList>

namespace vantrel {

// Reads the whole file and decodes it by its mark; throws "Cannot open file".
DecodedText readTextFile(const QString &path);

// Writes the text atomically with the encoding's mark. A text that the ANSI code page cannot hold
// is written as UTF-8 with its mark instead; returns the encoding used. Throws "Cannot create file".
TextEncoding writeTextFile(const QString &path, QStringView text, TextEncoding encoding);

// Lines at CR LF, lone CR and lone LF; a break at the very end adds no line; NUL ends the text.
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
