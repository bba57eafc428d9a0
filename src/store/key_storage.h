// Where the key ring keeps its keys: the one interface behind which key files and the desktop's
// Secret Service each keep them. Only the key ring uses it.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

inline constexpr qsizetype keySize = 32;
inline constexpr qsizetype keyIdLength = 8; // hex digits

// The id that names a key in stored values, in its file name and in the keyring: a keyed hash, so
// it names the key without revealing it.
QString keyIdOf(QByteArrayView key);

// Starts libsodium, once, with its user-space random generator: the default one asks the kernel for
// every nonce, which dominates saving many passwords at once. False when it cannot start.
bool startSodium();

// Key bytes in memory that is locked and zeroed before it is released (libsodium's guarded heap).
struct SecureFree
{
    void operator()(unsigned char *bytes) const;
};
using KeyBytes = std::unique_ptr<unsigned char, SecureFree>;
// Room for one key, libsodium started first (its guarded memory needs it); throws StoreError when
// the library cannot start or there is no memory for the key.
KeyBytes allocateKey();

// One key as kept: its id, its bytes, when it was made and whether it came from elsewhere (a key
// from elsewhere reads values and never protects new ones).
struct StoredKey
{
    QString id;
    KeyBytes bytes;
    qint64 madeAtNs = 0;
    bool imported = false;
};

// Throws StoreError when the sealed ring found is not the one a change was made from.
void requireSealedRing(const std::optional<QByteArray> &found, const std::optional<QByteArray> &replacing);

class KeyStorage
{
public:
    virtual ~KeyStorage() = default;

    // Every usable key kept here. Throws StoreError when the place cannot be read at all.
    virtual std::vector<StoredKey> readAll() = 0;
    // Keeps these keys, all or none: a failure leaves none of them kept and throws StoreError.
    virtual void keep(const std::vector<const StoredKey *> &keys) = 0;
    // Where the key of this id is kept, in words for a person.
    virtual QString placeOf(const QString &id) const = 0;
    // Removes the key of this id as readAll read it, when its bytes are kept elsewhere (the system
    // keyring, the sealed ring). Throws StoreError when it stays.
    virtual void removeKey(const QString &id) = 0;

    // The ring sealed with the master passphrase as kept here; nothing when none is.
    virtual std::optional<QByteArray> readSealedRing() = 0;
    // Keeps the sealed ring in place of the one kept before, in one step: the old one or the new one
    // stays, never none. replacing is the sealed ring the change was made from (none: there was
    // none); when another program kept another one meanwhile, nothing is written. Throws StoreError.
    virtual void keepSealedRing(QByteArrayView sealed, const std::optional<QByteArray> &replacing) = 0;
    // Removes the sealed ring, when it is still replacing. Throws StoreError when it stays.
    virtual void removeSealedRing(const QByteArray &replacing) = 0;
};

} // namespace vantrel
