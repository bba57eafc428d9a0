// URL-safe base64 without padding, decoded by table: the stored form of protected values. What it
// decodes is ciphertext, never a secret, so it need not take the same time for every input.
#pragma once

#include <QStringView>

namespace vantrel {

// The most bytes that text of this many characters can decode to.
constexpr qsizetype base64UrlDecodedCapacity(qsizetype length)
{
    return length / 4 * 3 + 2;
}

// Decodes text into out, which has room for base64UrlDecodedCapacity(text.size()) bytes, and
// returns how many it wrote. Strict, as the encoder writes it: only the URL-safe alphabet, no
// padding, no length of one character past a group of four, and no bits set past the last byte.
// Anything else gives -1.
qsizetype decodeBase64Url(QStringView text, unsigned char *out);

} // namespace vantrel
