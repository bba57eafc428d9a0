// Opening one XChaCha20-Poly1305 value, as libsodium's crypto_aead_xchacha20poly1305_ietf_decrypt
// does, at less cost for the short values passwords are.
#pragma once

#include <cstddef>

namespace vantrel {

// Opens ciphertext (the message and its 16-byte tag) sealed under key and the 24-byte nonce with
// the associated data, into plain, which has room for cipherLength - 16 bytes. True when the tag
// holds; otherwise plain holds nothing of the message.
bool openXChaCha20Poly1305(unsigned char *plain, const unsigned char *ciphertext, size_t cipherLength,
                           const unsigned char *associated, size_t associatedLength,
                           const unsigned char *nonce, const unsigned char *key);

} // namespace vantrel
