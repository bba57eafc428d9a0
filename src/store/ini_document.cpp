#include "ini_document.h"

#include "store_error.h"

namespace vantrel {

namespace {

constexpr qsizetype longSection = 16; // from this many keys on, a section looks keys up by hash
const QString lineBreak = QStringLiteral("\r\n");

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

qsizetype skipBlanks(QStringView text, qsizetype from)
{
    while (from < text.size() && isBlank(text[from]))
        ++from;
    return from;
}

qsizetype trimBlanksBack(QStringView text, qsizetype end, qsizetype start)
{
    while (end > start && isBlank(text[end - 1]))
        --end;
    return end;
}

qsizetype lineBreakLength(QStringView line)
{
    if (line.endsWith(u"\r\n"))
        return 2;
    if (line.endsWith(u'\n') || line.endsWith(u'\r'))
        return 1;
    return 0;
}

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// What one line of a profile file is.
struct LineClass
{
    enum Kind { Blank, Header, Key } kind = Blank;
    qsizetype nameStart = 0, nameLength = 0;   // header: the section name; key: the key name
    qsizetype valueStart = 0, valueLength = 0; // key: the value
};

LineClass classifyLine(QStringView content)
{
    LineClass result;
    const qsizetype start = skipBlanks(content, 0);
    if (start == content.size())
        return result; // blank lines carry no meaning

    if (content[start] == u'[') {
        // A header: the name runs from "[" to the last "]", without surrounding blanks.
        const qsizetype close = content.lastIndexOf(u']');
        if (close > start) {
            result.kind = LineClass::Header;
            result.nameStart = skipBlanks(content, start + 1);
            result.nameLength = trimBlanksBack(content, close, result.nameStart) - result.nameStart;
            return result;
        }
    }

    // A key: the first "=" ends the name; a line without one is a key with an empty value.
    result.kind = LineClass::Key;
    const qsizetype equals = content.indexOf(u'=', start);
    const qsizetype nameEnd = equals < 0 ? content.size() : equals;
    result.nameStart = start;
    result.nameLength = trimBlanksBack(content, nameEnd, start) - start;
    if (equals < 0) {
        result.valueStart = content.size();
        return result;
    }
    qsizetype valueStart = skipBlanks(content, equals + 1);
    qsizetype valueEnd = trimBlanksBack(content, content.size(), valueStart);
    // A value enclosed in a matching pair of quotation marks is read without them.
    if (valueEnd - valueStart >= 2) {
        const QChar first = content[valueStart];
        if ((first == u'"' || first == u'\'') && content[valueEnd - 1] == first) {
            ++valueStart;
            --valueEnd;
        }
    }
    result.valueStart = valueStart;
    result.valueLength = valueEnd - valueStart;
    return result;
}

void requireSingleLine(const QString &section, const QString &key, const QString &value)
{
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        throw StoreError(QStringLiteral("A line break cannot be stored in a profile file"));
}

} // namespace

QString ReplaceStr(const QString &text, const QString &pattern, const QString &replacement)
{
    if (pattern.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(pattern, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(pattern, from, Qt::CaseInsensitive)) {
        result += QStringView(text).sliced(from, at - from);
        result += replacement;
        from = at + pattern.size();
    }
    result += QStringView(text).sliced(from);
    return result;
}

qsizetype IniDocument::Section::findKey(QStringView key) const
{
    if (!keyIndex.isEmpty())
        return keyIndex.value(key.toString().toCaseFolded(), -1);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keyName(keys[i]).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringView IniDocument::Section::keyName(const KeyLine &key) const
{
    return QStringView(lines[key.line]).sliced(key.nameStart, key.nameLength);
}

QStringView IniDocument::Section::keyValue(const KeyLine &key) const
{
    return QStringView(lines[key.line]).sliced(key.valueStart, key.valueLength);
}

void IniDocument::Section::appendKeyLine(const QString &line)
{
    const LineClass parsed = classifyLine(QStringView(line).chopped(lineBreakLength(line)));
    Q_ASSERT(parsed.kind == LineClass::Key);
    // New keys follow the last key, ahead of any blank lines that close the section.
    const qsizetype at = keys.isEmpty() ? (name.isNull() ? 0 : 1) : keys.last().line + 1;
    lines.insert(at, line);
    keys.append({at, parsed.nameStart, parsed.nameLength, parsed.valueStart, parsed.valueLength});
    indexKey(keys.size() - 1);
}

void IniDocument::Section::indexKey(qsizetype key)
{
    if (keys.size() < longSection)
        return;
    // The first of two keys of the same name is the one that counts.
    const auto add = [this](qsizetype i) {
        const QString folded = keyName(keys[i]).toString().toCaseFolded();
        if (!keyIndex.contains(folded))
            keyIndex.insert(folded, i);
    };
    if (keyIndex.isEmpty()) {
        for (qsizetype i = 0; i < keys.size(); ++i)
            add(i);
    } else {
        add(key);
    }
}

IniDocument IniDocument::fromBytes(QByteArrayView bytes)
{
    IniDocument document;
    const DecodedText decoded = codec::decodeProfile(bytes);
    document.m_encoding = decoded.encoding;
    const QStringView text = decoded.text;

    Section *current = &document.m_sections.first();
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const qsizetype contentEnd = end;
        if (end < text.size())
            end += (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1;
        const QStringView content = text.sliced(pos, contentEnd - pos);
        QString line = text.sliced(pos, end - pos).toString();
        pos = end;

        const LineClass parsed = classifyLine(content);
        if (parsed.kind == LineClass::Header) {
            current = &document.addSection(content.sliced(parsed.nameStart, parsed.nameLength).toString());
            current->lines.append(std::move(line));
        } else if (parsed.kind == LineClass::Key && !current->name.isNull()) {
            current->keys.append({current->lines.size(), parsed.nameStart, parsed.nameLength, parsed.valueStart,
                                  parsed.valueLength});
            current->lines.append(std::move(line));
            current->indexKey(current->keys.size() - 1);
        } else {
            current->lines.append(std::move(line)); // blank, or before the first header
        }
    }
    return document;
}

IniDocument::Section &IniDocument::addSection(const QString &name)
{
    Section section;
    section.name = name.isNull() ? QStringLiteral("") : name; // null marks the text before any header
    section.folded = section.name.toCaseFolded();
    const qsizetype index = m_sections.size();
    if (m_sectionIndex.contains(section.folded))
        m_hasDuplicateSections = true;
    else
        m_sectionIndex.insert(section.folded, index);
    m_sections.append(std::move(section));
    return m_sections.last();
}

QByteArray IniDocument::toBytes()
{
    QString text;
    qsizetype size = 0;
    for (const Section &section : std::as_const(m_sections)) {
        for (const QString &line : section.lines)
            size += line.size() + 2;
    }
    text.reserve(size);
    for (const Section &section : std::as_const(m_sections)) {
        if (section.erased)
            continue;
        for (const QString &line : section.lines) {
            // Only the file's last line may lack a break; a line that was last once may not be now.
            if (!text.isEmpty() && lineBreakLength(text) == 0)
                text += lineBreak;
            text += line;
        }
    }
    if (m_encoding == TextEncoding::Ansi) {
        if (std::optional<QByteArray> bytes = codec::encodeAnsi(text))
            return *bytes;
        m_encoding = TextEncoding::Utf16LE;
    }
    return *codec::encodeWithMark(text, m_encoding);
}

const IniDocument::Section *IniDocument::findSection(const QString &section) const
{
    const qsizetype index = m_sectionIndex.value(section.toCaseFolded(), -1);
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
        names.reserve(found->keys.size());
        for (const KeyLine &key : found->keys)
            names.append(found->keyName(key).toString());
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

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    if (!found)
        return std::nullopt;
    const qsizetype index = found->findKey(key);
    if (index < 0)
        return std::nullopt;
    return found->keyValue(found->keys[index]).toString();
}

QString IniDocument::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

void IniDocument::WriteString(const QString &section, const QString &key, const QString &value)
{
    requireSingleLine(section, key, value);
    const qsizetype index = m_sectionIndex.value(section.toCaseFolded(), -1);
    Section &target = index < 0 ? addSection(section) : m_sections[index];
    if (index < 0)
        target.lines.append(u'[' + section + u']' + lineBreak);

    const qsizetype existing = target.findKey(key);
    if (existing < 0) {
        target.appendKeyLine(key + u'=' + value + lineBreak);
        return;
    }
    // The key keeps its line and its spelling; only the value changes.
    KeyLine &keyLine = target.keys[existing];
    QString &line = target.lines[keyLine.line];
    const QStringView content = QStringView(line).chopped(lineBreakLength(line));
    const qsizetype equals = content.indexOf(u'=', keyLine.nameStart);
    const QString prefix = equals < 0 ? content.toString() + u'=' : content.first(equals + 1).toString();
    line = prefix + value + line.right(lineBreakLength(line));
    const LineClass parsed = classifyLine(QStringView(line).chopped(lineBreakLength(line)));
    keyLine.valueStart = parsed.valueStart;
    keyLine.valueLength = parsed.valueLength;
}

void IniDocument::forEachSection(const QStringList &keys,
                                 const std::function<void(const QString &, QStringList &&)> &visit) const
{
    for (const Section &section : m_sections) {
        if (section.erased || section.name.isNull())
            continue;
        QStringList values;
        values.reserve(keys.size());
        for (const QString &key : keys) {
            const qsizetype index = section.findKey(key);
            values.append(index < 0 ? QString() : section.keyValue(section.keys[index]).toString());
        }
        visit(section.name, std::move(values));
    }
}

void IniDocument::appendSection(const QString &section, const QStringList &keys, const QStringList &values)
{
    Q_ASSERT(!hasSection(section) && keys.size() == values.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        requireSingleLine(section, keys[i], values[i]);
    Section &added = addSection(section);
    added.lines.append(u'[' + section + u']' + lineBreak);
    for (qsizetype i = 0; i < keys.size(); ++i)
        added.appendKeyLine(keys[i] + u'=' + values[i] + lineBreak);
}

void IniDocument::EraseSection(const QString &section)
{
    const QString folded = section.toCaseFolded();
    const qsizetype first = m_sectionIndex.value(folded, -1);
    if (first < 0)
        return;
    m_sectionIndex.remove(folded);
    // A name that stands twice is erased in every place, so that a later write lands at the end.
    const qsizetype last = m_hasDuplicateSections ? m_sections.size() : first + 1;
    for (qsizetype i = first; i < last; ++i) {
        Section &candidate = m_sections[i];
        if (!candidate.erased && candidate.folded == folded) {
            candidate.erased = true;
            ++m_erasedCount;
        }
    }
    if (m_erasedCount > 64 && m_erasedCount * 2 > m_sections.size())
        compact();
}

void IniDocument::replaceInHeaders(const QString &pattern, const QString &replacement)
{
    bool renamed = false;
    for (Section &section : m_sections) {
        if (section.erased || section.name.isNull() || !section.lines.first().contains(pattern, Qt::CaseInsensitive))
            continue;
        QString &header = section.lines.first();
        const qsizetype breakLength = lineBreakLength(header);
        header = ReplaceStr(header.chopped(breakLength), pattern, replacement) + header.right(breakLength);
        const QStringView content = QStringView(header).chopped(breakLength);
        const LineClass parsed = classifyLine(content);
        if (parsed.kind == LineClass::Header)
            section.name = content.sliced(parsed.nameStart, parsed.nameLength).toString();
        section.folded = section.name.toCaseFolded();
        renamed = true;
    }
    if (renamed)
        rebuildIndex();
}

void IniDocument::compact()
{
    m_sections.removeIf([](const Section &section) { return section.erased; });
    m_erasedCount = 0;
    rebuildIndex();
}

void IniDocument::rebuildIndex()
{
    m_sectionIndex.clear();
    m_hasDuplicateSections = false;
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        if (m_sections[i].erased)
            continue;
        if (m_sectionIndex.contains(m_sections[i].folded))
            m_hasDuplicateSections = true;
        else
            m_sectionIndex.insert(m_sections[i].folded, i);
    }
}

bool IniDocument::readsBackAsValue(QStringView value)
{
    if (hasLineBreak(value))
        return false;
    const QString line = QStringLiteral("k=") + value.toString();
    const LineClass parsed = classifyLine(line);
    return QStringView(line).sliced(parsed.valueStart, parsed.valueLength) == value;
}

bool IniDocument::readsBackAsSectionName(QStringView name)
{
    if (hasLineBreak(name))
        return false;
    const QString line = u'[' + name.toString() + u']';
    const LineClass parsed = classifyLine(line);
    return parsed.kind == LineClass::Header && QStringView(line).sliced(parsed.nameStart, parsed.nameLength) == name;
}

} // namespace vantrel
