/*
 * Reads and writes integers through a profile's text operations. Parsing goes in one pass over
 * leading blanks, sign, base prefix and digits, and falls back to the caller's default as soon as
 * something does not fit.
 */
#include "profile_access.h"

#include <limits>

namespace vantrel {

int ProfileAccess::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    // A missing key reads as empty text, which parses to the default.
    return parseProfileInteger(ReadString(section, key, QString()), defaultValue);
}

void ProfileAccess::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    // The base itself stands for "no digit", as it fails the test at the end.
    int value = base;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (base == 16 && u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (base == 16 && u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

} // namespace

int parseProfileInteger(QStringView text, int defaultValue)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';

    int base = 10;
    // "$1F", "x1F" and "0x1F" all give 31, and "-$10" gives -16.
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Catches empty text and a sign or prefix without digits, such as "-" or "0x".
    if (i == text.size())
        return defaultValue;

    // The negative side reaches one further: "-2147483648" is read, "2147483648" gives the
    // default.
    const qint64 limit =
        negative ? -qint64(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return defaultValue;
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text
        // is.
        if (magnitude > limit)
            return defaultValue;
    }
    return int(negative ? -magnitude : magnitude);
}

} // namespace vantrel
