// A profile (INI) file parsed in memory: the format rules of profile files, with no I/O. Every line
// the operations do not change is kept as it stood, line break included.
#pragma once

#include "codec.h"
#include "profile_access.h"

#include <QHash>
#include <QList>

#include <functional>

namespace vantrel {

// Names compared as section and key names are: letter case disregarded, by the simple case folding
// of each character. Names that are equal so have the same hash.
bool foldedEqual(QStringView a, QStringView b);
size_t foldedHash(QStringView text, size_t seed = 0);

// Every occurrence of pattern in text replaced, found left to right without regard to letter case.
QString ReplaceStr(const QString &text, const QString &pattern, const QString &replacement);

class IniDocument final : public ProfileAccess
{
public:
    IniDocument() = default;
    static IniDocument fromBytes(QByteArrayView bytes);

    // The file's bytes. An ANSI document that holds a character the code page lacks becomes
    // UTF-16LE, a form the format also reads, rather than lose the character.
    QByteArray toBytes();
    TextEncoding encoding() const { return m_encoding; }

    bool hasSection(const QString &section) const;

    QStringList ReadSection(const QString &section) const override;
    QStringList ReadSections() const override;
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const override;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const override;
    std::optional<QString> value(const QString &section, const QString &key) const;
    // What ReadString gives for each key of ReadSection, in one pass.
    QStringList sectionValues(const QString &section) const;

    // Line breaks cannot be stored: they would split the line. Such a section, key or value throws.
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    // WriteString that tells whether the file's text changed.
    bool setValue(const QString &section, const QString &key, const QString &value);
    void EraseSection(const QString &section) override;

    // Calls visit(section name, values) for every section in file order, values holding the value
    // of each of keys (empty when missing). Reads a whole table without a lookup per value.
    void forEachSection(const QStringList &keys,
                        const std::function<void(const QString &, QStringList &&)> &visit) const;
    // Replaces pattern by replacement, letter case disregarded, in every section header line and
    // nowhere else: how a rename gives a section its new name.
    void replaceInHeaders(const QString &pattern, const QString &replacement);

    // Whether the format gives the text back unchanged as a value or as a section name.
    static bool readsBackAsValue(QStringView value);
    static bool readsBackAsSectionName(QStringView name);

    // A name as the lookups compare it: letter case disregarded, the hash computed once.
    struct FoldedName
    {
        QString name;
        size_t hash = 0;
        explicit FoldedName(QString text);
        bool operator==(const FoldedName &other) const;
    };

private:
    // A line of the file, break included: a slice of the decoded file until a write gives it text
    // of its own. A key line also knows where its name and value stand in it. Plain data, so that
    // lists of lines move as memory.
    struct Line
    {
        qsizetype start = 0, length = 0;
        qint32 own = -1; // index into m_ownTexts, or -1
        qint32 nameStart = -1, nameLength = 0; // nameStart < 0: not a key
        qint32 valueStart = 0, valueLength = 0;
        bool isKey() const { return nameStart >= 0; }
    };
    struct Section
    {
        QString name; // null for the lines before the first header
        QList<Line> lines; // for a named section, the header comes first
        qsizetype keyCount = 0;
        QHash<FoldedName, qsizetype> keyIndex; // line of the first key of each name; long sections only
        bool erased = false;
    };

    QStringView text(const Line &line) const;
    void setText(Line &line, QString text);
    Line lineWithText(QString text);
    QStringView keyName(const Line &line) const;
    QStringView keyValue(const Line &line) const;
    qsizetype findKey(const Section &section, QStringView key) const; // index into lines, or -1
    void indexKeys(Section &section);
    void appendKeyLine(Section &section, QString line);

    const Section *findSection(const QString &section) const;
    Section &addSection(const QString &name);
    void rebuildIndex();
    void compact();

    QString m_text; // the decoded file
    QStringList m_ownTexts; // the text of lines that writes made or changed
    QList<Section> m_sections{Section()}; // the first holds the lines before any header
    QHash<FoldedName, qsizetype> m_sectionIndex; // first live section of each name
    bool m_hasDuplicateSections = false;
    qsizetype m_erasedCount = 0;
    TextEncoding m_encoding = TextEncoding::Ansi;
};

size_t qHash(const IniDocument::FoldedName &name, size_t seed = 0);

// A profile file made whole from new sections, each line as WriteString would write it, without
// building a document: how a list file of many records is written.
class NewProfileFile final
{
public:
    // The header, then each key "=" its value; line breaks throw, as for WriteString.
    void appendSection(const QString &section, const QStringList &keys, const QStringList &values);
    // In the ANSI code page, or UTF-16LE with its mark when that cannot hold the text.
    QByteArray toBytes() const;

private:
    QString m_text;
};

} // namespace vantrel
