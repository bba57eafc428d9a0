// What every place that keeps keys shares: the key id and the memory key bytes live in.
#include "key_storage.h"

#include "store_error.h"
#include "texts.h"

#include <sodium.h>

namespace vantrel {

bool startSodium()
{
    // The initializer of a local static runs once, even when several threads arrive together, and
    // its result is remembered: after a failure every later call returns false without another
    // try. The generator is chosen before sodium_init, because the library sets up its random
    // source there and must find the chosen one.
    static const bool started = [] {
        randombytes_set_implementation(&randombytes_internal_implementation);
        return sodium_init() >= 0;
    }();
    return started;
}

QString keyIdOf(QByteArrayView key)
{
    static constexpr char label[] = "vantrel key id";
    unsigned char hash[crypto_generichash_BYTES_MIN];
    // The label is the message and the key bytes are the hash key. Of the 16-byte hash only the
    // first 4 bytes are printed, which gives the 8 hex digits of keyIdLength.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(label), sizeof label - 1,
                       reinterpret_cast<const unsigned char *>(key.data()), size_t(key.size()));
    char hex[keyIdLength + 1];
    sodium_bin2hex(hex, sizeof hex, hash, keyIdLength / 2);
    return QString::fromLatin1(hex);
}

void SecureFree::operator()(unsigned char *bytes) const
{
    sodium_free(bytes); // zeroes the key before the memory is released
}

KeyBytes allocateKey()
{
    if (!startSodium())
        throw StoreError(Texts::tr("The cryptography library could not be started"));
    KeyBytes bytes(static_cast<unsigned char *>(sodium_malloc(keySize)));
    if (!bytes)
        throw StoreError(Texts::tr("There is no memory for the key"));
    return bytes;
}

void requireSealedRing(const std::optional<QByteArray> &found, const std::optional<QByteArray> &replacing)
{
    // Two empty optionals are equal, so a first ring passes when none was found; a ring that
    // appeared or vanished meanwhile differs just like one with other bytes.
    if (found != replacing)
        throw StoreError(Texts::tr("Another program changed the key ring meanwhile; nothing was changed. "
                                   "Lock it and open it again"));
}

} // namespace vantrel
