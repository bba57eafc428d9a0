// A profile (INI) file parsed in memory: the format rules of profile files, with no I/O. Every line
// the operations do not change is kept as it stood, line break included.
#pragma once

#include "codec.h"
#include "profile_access.h"

#include <QHash>
#include <QList>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vantrel {

// Names compared as section and key names are: letter case disregarded, by the simple case folding
// of each character. Names that are equal so have the same hash.
bool foldedEqual(QStringView a, QStringView b);
size_t foldedHash(QStringView text, size_t seed = 0);

class NewProfileFile;

class IniDocument final : public ProfileAccess
{
public:
    IniDocument() = default;
    // Throws for a file of 2 GiB or more, which no profile comes near.
    static IniDocument fromBytes(QByteArray bytes);

    // The file's bytes: lines no write touched keep their original bytes. An ANSI document whose
    // written lines hold a character the code page lacks becomes UTF-16LE, a form the format also
    // reads, rather than lose the character.
    QByteArray toBytes();
    // toBytes() in runs that need not be joined: the bytes read, where lines stand as read, and
    // written lines, encoded into written. The views last while the document and written stand.
    std::vector<QByteArrayView> toByteRuns(QByteArray &written);
    TextEncoding encoding() const { return m_encoding; }
    // The bytes of a file in the ANSI code page that the document was read from, as they were:
    // writes do not change them. Empty for a document read otherwise.
    const QByteArray &bytesRead() const { return m_bytes; }

    bool hasSection(const QString &section) const;

    QStringList ReadSection(const QString &section) const override;
    QStringList ReadSections() const override;
    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const override;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const override;
    std::optional<QString> value(const QString &section, const QString &key) const;
    // Calls visit(section, value) for each value of one of keys that value(section, key) reads
    // and wanted accepts, in file order: one pass over the document, no lookup for a value wanted
    // does not accept. The views last while the document is unchanged.
    void forEachReadValue(const QStringList &keys, const std::function<bool(QStringView)> &wanted,
                          const std::function<void(const QString &, QStringView)> &visit) const;
    // The values of the section's keys in file order, a key that stands twice (as when a broken
    // header line lets the next section's keys fall into this one) counted once, with its first
    // value: how a listing of names stored as values reads.
    QStringList listedValues(const QString &section) const;

    // Line breaks cannot be stored: they would split the line. Such a section, key or value throws,
    // as does a section or key name the reading rule would give back otherwise.
    // A value that the reading rule would change (surrounding blanks, enclosing quotation marks) is
    // written inside double quotes, so that it reads back exactly.
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    // WriteString that tells whether the file's text changed.
    bool setValue(const QString &section, const QString &key, const QString &value);
    // Erases every section of that name.
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &key) override;
    // DeleteKey that tells whether the file's text changed.
    bool removeKey(const QString &section, const QString &key);
    // Makes keys, with values, the keys of the section, in place; lines that are no keys stay. A
    // section without keys is erased. Later sections of the same name, which reads never see, are
    // left as they stand. Returns whether the text changed.
    bool replaceSection(const QString &section, const QStringList &keys, const QStringList &values) override;
    // Gives every section that reads as old the name name (its header line is rewritten); keys and
    // values stay as they are.
    void renameSection(const QString &old, const QString &name);

    // The names of the sections, in file order, whose lines may hold the ASCII text: every one that
    // does, and perhaps a few that do not (where its bytes hold it as part of other characters).
    // A search of the bytes, which decodes nothing.
    QStringList sectionsThatMayHold(QLatin1StringView text) const;

    // A section name that stands more than once, with the key lines of its later copies.
    struct LaterCopies
    {
        QString section;
        QStringList lines;
    };
    QList<LaterCopies> laterCopies() const;
    // Lines that open a section header without closing it ("[name"): no header, so the keys that
    // follow read as the section before's. A section holding one is not rewritten.
    QStringList brokenHeaders() const;

    // Calls visit(section name, values) for every section in file order, values holding the value
    // of each of keys (empty when missing). Reads a whole table without a lookup per value.
    void forEachSection(const QStringList &keys,
                        const std::function<void(const QString &, QStringList &&)> &visit) const;
    // The same over a file's bytes in one pass, without building a document: for a table that is
    // read once.
    static void forEachSectionIn(QByteArrayView bytes, const QStringList &keys,
                                 const std::function<void(const QString &, QStringList &&)> &visit);
    // forEachSectionIn for a few keys of a large file: of a file in the ANSI code page only the
    // headers, the key names (each spelling once) and the values of keys are decoded.
    static void forEachSectionOfKeysIn(QByteArrayView bytes, const QStringList &keys,
                                       const std::function<void(const QString &, QStringList &&)> &visit);
    // ReadSections() of a document of the bytes; of a file in the ANSI code page only the headers
    // are decoded.
    static QStringList sectionNamesIn(QByteArrayView bytes);
    // What toBytes() of a document of the file adds to the file's bytes as they stand when the
    // sections are written after its last one, made without a document: a break its last line
    // lacks, then the sections'. Nothing when the file or the sections are not in the ANSI code
    // page: the document must then be written whole.
    static std::optional<QByteArray> bytesAppending(QByteArrayView file, const NewProfileFile &sections);
    // Whether the format gives the text back unchanged as a value written as it is, or as a
    // section name.
    static bool readsBackAsValue(QStringView value);
    static bool readsBackAsSectionName(QStringView name);
    static bool readsBackAsKeyName(QStringView name);

    // A name as the lookups compare it: letter case disregarded, the hash computed once.
    struct FoldedName
    {
        QString name;
        size_t hash = 0;
        explicit FoldedName(QString text);
        bool operator==(const FoldedName &other) const;
    };

private:
    // A line of a parsed section, break included: a slice of m_text, and of m_bytes, until a write
    // gives it text of its own. A key line also knows where its name and value stand in it. Plain
    // data, so that lists of lines move as memory; 32-bit offsets, since a file read is smaller than
    // 2 GiB and decodes to no more characters than it has bytes.
    struct Line
    {
        qint32 start = 0, length = 0;
        qint32 byteStart = -1, byteLength = 0; // where the line stood in m_bytes; -1: not kept
        qint32 own = -1;                       // index into m_ownTexts, or -1
        qint32 nameStart = -1, nameLength = 0; // nameStart < 0: not a key
        qint32 valueStart = 0, valueLength = 0;
        bool isKey() const { return nameStart >= 0; }
    };
    // A file in the ANSI code page is read section by section: only the headers are decoded at
    // first, and a section's lines are parsed when a write changes it. Until then its lines are
    // its bytes, which a read decodes as far as it needs.
    struct Section
    {
        QString name;      // null for the lines before the first header
        QList<Line> lines; // once parsed; for a named section, the header comes first
        qsizetype keyCount = 0;
        QHash<FoldedName, qsizetype> keyIndex; // line of the first key of each name; long sections only
        qint32 byteStart = 0, byteLength = 0;  // unparsed: its lines, header included, in m_bytes
        bool parsed = true;
        bool erased = false;
    };
    // A section's lines parsed apart from the document, with the text they are slices of.
    struct ParsedLines
    {
        QString text;
        QList<Line> lines;
        qsizetype keyCount = 0;
    };
    class SectionLines;

    QStringView text(const Line &line) const;
    void setText(Line &line, QString text);
    // Gives a key line the value, written as stored; its name and break stay.
    void setKeyValue(Line &line, QStringView value);
    Line lineWithText(QString text);
    QStringView keyName(const Line &line) const;
    QStringView keyValue(const Line &line) const;
    // Whether the key line holds value as a write of it would put it there.
    bool holdsAsWritten(const Line &line, QStringView value) const;
    qsizetype findKey(const Section &section, QStringView key) const; // index into lines, or -1
    qsizetype findKey(const Section &section, const QString &key) const;
    void indexKeys(Section &section);
    void appendKeyLine(Section &section, QString line);

    void readSections(QByteArray bytes);
    void parseWhole(QString text);
    // Whether parsed lines know where they stand in m_bytes: a read of them does not need to.
    enum class LineBytes
    {
        Kept,
        NotNeeded
    };
    ParsedLines parseLines(const Section &section, LineBytes lineBytes) const;
    // Parses an unparsed section in place, for a write: its text joins m_text.
    Section &parsed(Section &section);
    qsizetype keyLinesStart(const Section &section) const;
    std::optional<QString> unparsedValue(const Section &section, const QString &key) const;
    // Whether lines hold keys, in order, with values as written: a write of them changes nothing.
    static bool standsAsWritten(const SectionLines &lines, const QStringList &keys,
                                const QStringList &values);
    // The same of a section read in its bytes that holds just the lines a write of keys makes,
    // found without decoding it; false also when it cannot be told so.
    bool bytesStandAsWritten(const Section &section, const QStringList &keys,
                             const QStringList &values) const;

    const Section *findSection(const QString &section) const;
    // The first live section of the name, for a write: -1 when there is none.
    qsizetype sectionToWrite(const QString &section);
    Section &addSection(const QString &name);
    void rebuildIndex();
    void compact();
    Section *firstSection(const QString &section);
    bool hasLaterCopy(const Section &first) const;
    // A run of the bytes written: of m_bytes, or of the encoded text of written lines.
    struct ByteRun
    {
        bool read;
        qsizetype start, length;
    };
    std::optional<std::vector<ByteRun>> ansiRuns(QByteArray &written) const;
    QString wholeText() const;

    QByteArray m_bytes;                          // the file as read, when in the ANSI code page
    QString m_text;                              // the text of parsed sections' lines as read
    QStringList m_ownTexts;                      // the text of lines that writes made or changed
    QList<Section> m_sections{Section()};        // the first holds the lines before any header
    QHash<FoldedName, qsizetype> m_sectionIndex; // first live section of each name
    bool m_hasDuplicateSections = false;
    // The section the last write went to, by the name it was asked under: writes to one section
    // come in a row. Forgotten as the index changes, but for a section added, which moves none.
    struct LastWritten
    {
        QString name;
        qsizetype index = -1;
    };
    LastWritten m_lastWritten;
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
    void appendSection(QStringView section, const QStringList &keys, std::span<const QStringView> values);
    // Sections as an earlier file made by appendSection held them in the code page, taken as they
    // stand: the same sections appended again would give the same bytes.
    void appendEncoded(QByteArrayView sections);
    // In the ANSI code page, or UTF-16LE with its mark when that cannot hold the text.
    QByteArray toBytes() const;
    bool isAnsi() const { return m_isAnsi; }
    // The bytes made so far, while isAnsi().
    qsizetype codePageSize() const { return m_ansi.size(); }

private:
    bool appendInCodePage(QStringView section, const QStringList &keys, std::span<const QStringView> values);
    bool encodeKeys(const QStringList &keys);

    // Sections are encoded as they come, while the code page holds every character so far; from
    // the first it lacks, the whole text is kept instead, to be written as UTF-16LE.
    codec::AnsiEncoder m_encoder;
    std::optional<QStringList> m_encodedKeys; // the keys whose lines' starts m_keyBytes holds
    QList<QByteArray> m_keyBytes;             // "key=" of each, encoded
    QByteArray m_ansi;
    QString m_text;
    bool m_isAnsi = true;
    QString m_section; // the section being made, its room kept from one to the next
};

} // namespace vantrel
