#include "case_folding.h"

#include <algorithm>

namespace vantrel {

namespace {

constexpr char16_t needsTables = 0xFFFF; // no character below folds to it

// The folded form of the characters most values hold, Chinese ones with their punctuation; for any
// other character, needsTables. In these blocks only the Latin capitals, plain and full-width,
// have a folded form: CJK symbols, kana, ideographs and general punctuation have no case.
char16_t foldedWithoutTables(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    if ((c >= 0x2000 && c < 0x2070) || (c >= 0x3000 && c < 0xA000))
        return c;
    if (c >= 0xFF00 && c < 0xFFF0)
        return c >= 0xFF21 && c <= 0xFF3A ? char16_t(c + 0x20) : c;
    return needsTables;
}

} // namespace

QString caseFolded(const QString &text)
{
    QString folded = text;
    // Written only where a character changes, so a text that folds to itself stays shared.
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        const char16_t f = foldedWithoutTables(c);
        if (f == needsTables)
            return text.toCaseFolded();
        if (f != c)
            folded[at] = QChar(f);
    }
    return folded;
}

} // namespace vantrel
