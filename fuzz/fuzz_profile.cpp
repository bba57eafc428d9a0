// Fuzzes the profile (INI) parser: no input crashes it, what it writes reads back the same, and
// names and values that the format can hold survive being written into a new file.
#include "fuzz_require.h"
#include "ini_document.h"

#include <QHash>
#include <QSet>
#include <cstddef>
#include <cstdint>

using vantrel::IniDocument;

namespace {

// Every section, its keys and the values the lookups give, as the API answers them.
void requireSameContent(const IniDocument &a, const IniDocument &b)
{
    const QStringList sections = a.ReadSections();
    require(sections == b.ReadSections());
    for (const QString &section : sections) {
        const QStringList keys = a.ReadSection(section);
        require(keys == b.ReadSection(section));
        for (const QString &key : keys)
            require(a.value(section, key) == b.value(section, key));
    }
}

// Kept narrow on purpose: a key of plain characters is one the format must give back.
bool isPlainKey(const QString &key)
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        if (c == u'=' || c == u'[' || c == u']' || c == u';' || c.isSpace() ||
            c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    IniDocument parsed = IniDocument::fromBytes(input);
    const QByteArray written = parsed.toBytes();
    // Nothing was written, so an ANSI file comes back byte for byte, undecodable bytes included.
    if (parsed.encoding() == vantrel::TextEncoding::Ansi)
        require(written == input);
    const IniDocument reparsed = IniDocument::fromBytes(written);
    requireSameContent(parsed, reparsed);

    IniDocument rebuilt;
    QSet<QPair<QString, QString>> rewritten;
    for (const QString &section : parsed.ReadSections()) {
        if (!IniDocument::readsBackAsSectionName(section))
            continue;
        for (const QString &key : parsed.ReadSection(section)) {
            const QString value = *parsed.value(section, key);
            // Any value reads back as written, blanks and quotation marks included.
            if (isPlainKey(key)) {
                rebuilt.WriteString(section, key, value);
                rewritten.insert({section, key});
            }
        }
    }
    const IniDocument reread = IniDocument::fromBytes(rebuilt.toBytes());
    for (const auto &[section, key] : std::as_const(rewritten))
        require(reread.value(section, key) == parsed.value(section, key));

    // The file's own keys written twice, each with another key's value and then with its own
    // again: a line written before takes a value longer or shorter than its text, quoted or not.
    QList<QPair<QString, QString>> keys;
    QStringList values;
    for (const QString &section : parsed.ReadSections()) {
        for (const QString &key : parsed.ReadSection(section)) {
            keys.append({section, key});
            values.append(*parsed.value(section, key));
        }
    }
    QHash<QPair<QString, QString>, QString> expected; // by the names as the lookups fold them
    for (const qsizetype turn : {1, 0}) {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString &value = values[(i + turn) % values.size()];
            parsed.WriteString(keys[i].first, keys[i].second, value);
            expected[{keys[i].first.toCaseFolded(), keys[i].second.toCaseFolded()}] = value;
        }
    }
    for (const auto &[section, key] : std::as_const(keys))
        require(parsed.value(section, key) == expected.value({section.toCaseFolded(), key.toCaseFolded()}));
    requireSameContent(parsed, IniDocument::fromBytes(parsed.toBytes()));
    return 0;
}
