// The table-driven decoder of URL-safe base64.
#include "base64url.h"

#include <array>

namespace vantrel {

namespace {

constexpr unsigned char invalid = 0xff;

// The six bits of each character of the alphabet; invalid for every other character below 128.
constexpr std::array<unsigned char, 128> sextets = [] {
    std::array<unsigned char, 128> table{};
    table.fill(invalid);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (unsigned char value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(alphabet[value])] = value;
    return table;
}();

unsigned sextetOf(char16_t c)
{
    return c < sextets.size() ? sextets[c] : invalid;
}

} // namespace

qsizetype decodeBase64Url(QStringView text, unsigned char *out)
{
    const char16_t *c = text.utf16();
    const qsizetype whole = text.size() / 4 * 4;
    unsigned char *o = out;
    for (qsizetype i = 0; i < whole; i += 4, c += 4) {
        const unsigned a = sextetOf(c[0]), b = sextetOf(c[1]), d = sextetOf(c[2]), e = sextetOf(c[3]);
        // An invalid character has bits above the six of a sextet.
        if ((a | b | d | e) & ~0x3fu)
            return -1;
        const unsigned group = a << 18 | b << 12 | d << 6 | e;
        *o++ = static_cast<unsigned char>(group >> 16);
        *o++ = static_cast<unsigned char>(group >> 8);
        *o++ = static_cast<unsigned char>(group);
    }
    // Two characters end in one byte and four spare bits, three in two bytes and two spare bits.
    const qsizetype rest = text.size() - whole;
    if (rest == 1)
        return -1;
    if (rest > 1) {
        unsigned group = 0;
        for (qsizetype k = 0; k < rest; ++k) {
            const unsigned sextet = sextetOf(c[k]);
            if (sextet & ~0x3fu)
                return -1;
            group = group << 6 | sextet;
        }
        const int spareBits = rest == 2 ? 4 : 2;
        if (group & ((1u << spareBits) - 1))
            return -1;
        group >>= spareBits;
        if (rest == 3)
            *o++ = static_cast<unsigned char>(group >> 8);
        *o++ = static_cast<unsigned char>(group);
    }
    return o - out;
}

} // namespace vantrel
