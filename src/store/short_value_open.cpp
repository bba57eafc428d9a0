// The AEAD construction of RFC 8439 (section 2.8) with the extended nonce of XChaCha20, built from
// libsodium's own primitives. The library's AEAD runs ChaCha20 once for the one-time key and again
// for the message, and feeds Poly1305 piece by piece; for a message of one block, one run of two
// blocks and one Poly1305 pass over a buffer on the stack cost about a seventh less, which a list
// of thousands of passwords feels. Longer values go to the library.
#include "short_value_open.h"

#include <cstring>
#include <sodium.h>

namespace vantrel {

namespace {

constexpr size_t tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr size_t blockBytes = 64;
constexpr size_t maxShortMessage = blockBytes;
constexpr size_t maxShortAssociated = 32;

constexpr size_t paddedTo16(size_t length)
{
    return (length + 15) / 16 * 16;
}

void putLittleEndian64(unsigned char *out, size_t value)
{
    for (int at = 0; at < 8; ++at)
        out[at] = static_cast<unsigned char>(static_cast<unsigned long long>(value) >> (8 * at));
}

// What Poly1305 authenticates: the associated data and the ciphertext, each padded with zeros to
// 16 bytes, then both lengths as 64-bit little-endian numbers.
size_t authenticatedData(unsigned char *out, const unsigned char *associated, size_t associatedLength,
                         const unsigned char *message, size_t messageLength)
{
    std::memcpy(out, associated, associatedLength);
    size_t at = paddedTo16(associatedLength);
    std::memcpy(out + at, message, messageLength);
    at += paddedTo16(messageLength);
    putLittleEndian64(out + at, associatedLength);
    putLittleEndian64(out + at + 8, messageLength);
    return at + 16;
}

} // namespace

bool openXChaCha20Poly1305(unsigned char *plain, const unsigned char *ciphertext, size_t cipherLength,
                           const unsigned char *associated, size_t associatedLength,
                           const unsigned char *nonce, const unsigned char *key)
{
    if (cipherLength < tagBytes)
        return false;
    const size_t messageLength = cipherLength - tagBytes;
    if (messageLength > maxShortMessage || associatedLength > maxShortAssociated) {
        unsigned long long plainLength = 0;
        return crypto_aead_xchacha20poly1305_ietf_decrypt(plain, &plainLength, nullptr, ciphertext,
                                                          cipherLength, associated, associatedLength, nonce,
                                                          key) == 0;
    }

    // XChaCha20: a subkey from the nonce's first 16 bytes, and ChaCha20's 12-byte nonce of four
    // zero bytes and the nonce's last 8.
    unsigned char subkey[crypto_core_hchacha20_OUTPUTBYTES];
    crypto_core_hchacha20(subkey, nonce, key, nullptr);
    unsigned char blockNonce[crypto_stream_chacha20_ietf_NONCEBYTES] = {};
    std::memcpy(blockNonce + 4, nonce + crypto_core_hchacha20_INPUTBYTES, 8);
    // Block 0 gives the one-time Poly1305 key, block 1 the stream the message was XORed with.
    unsigned char stream[2 * blockBytes];
    crypto_stream_chacha20_ietf(stream, sizeof stream, blockNonce, subkey);
    sodium_memzero(subkey, sizeof subkey);

    unsigned char authenticated[maxShortAssociated + maxShortMessage + 16] = {};
    const size_t authenticatedLength =
        authenticatedData(authenticated, associated, associatedLength, ciphertext, messageLength);
    const bool genuine = crypto_onetimeauth_poly1305_verify(ciphertext + messageLength, authenticated,
                                                            authenticatedLength, stream) == 0;
    if (genuine) {
        for (size_t at = 0; at < messageLength; ++at)
            plain[at] = ciphertext[at] ^ stream[blockBytes + at];
    }
    sodium_memzero(stream, sizeof stream);
    return genuine;
}

} // namespace vantrel
