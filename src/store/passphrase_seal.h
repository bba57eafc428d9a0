// Files sealed with a passphrase: the key backup and the data archive. One versioned header, then
// the content encrypted with a key stretched from the passphrase.
#pragma once

#include "key_storage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace vantrel {

class StoreError;

// How hard the passphrase is stretched (libsodium's Argon2id limits). Recorded in every file, so
// a reader needs no setting.
struct StretchLimits
{
    unsigned long long operations = 0;
    size_t memory = 0;

    // Moderate limits, or the minimum when VANTREL_KDF_LIMITS is "min": tests make many files and
    // must not wait on the stretch.
    static StretchLimits forNewFiles();
};

// What a sealed file holds and how it names itself.
struct SealedKind
{
    QByteArrayView magic; // the first bytes, ending in a line break
    const char *name;     // for messages, in the catalogue
};

inline constexpr SealedKind keyBackupKind{"VANTREL-KEYS\n",
                                          QT_TRANSLATE_NOOP("Vantrel", "Vantrel key backup")};
inline constexpr SealedKind dataArchiveKind{"VANTREL-DATA\n",
                                            QT_TRANSLATE_NOOP("Vantrel", "Vantrel data archive")};
inline constexpr SealedKind sealedRingKind{
    "VANTREL-RING\n", QT_TRANSLATE_NOOP("Vantrel", "key ring sealed with the master passphrase")};

// The error for a file of the kind whose content does not read as the kind's content.
StoreError damagedFile(const SealedKind &kind);

// A passphrase stretched once, with the salt and limits that stretched it, the key in guarded
// memory: it opens a sealed file, and seals new content for the same passphrase without asking
// for it again.
class PassphraseKey final
{
public:
    // A new salt: for a passphrase that seals something for the first time.
    static PassphraseKey forNewSeal(const QString &passphrase,
                                    const StretchLimits &limits = StretchLimits::forNewFiles());
    // The salt and limits a sealed file records. Throws StoreError as unseal does for a file of
    // another kind, of a later version or with a damaged header.
    static PassphraseKey forSealed(const SealedKind &kind, QByteArrayView file, const QString &passphrase);

    const QByteArray &salt() const { return m_salt; }
    const StretchLimits &limits() const { return m_limits; }
    const unsigned char *bytes() const { return m_key.get(); }

private:
    PassphraseKey(QByteArray salt, const StretchLimits &limits, const QString &passphrase);

    QByteArray m_salt;
    StretchLimits m_limits;
    KeyBytes m_key;
};

// Layout: magic, version (1 byte), salt, operations and memory limit (8 bytes each, little-endian),
// nonce, then XChaCha20-Poly1305 of the content with everything before it as associated data.
QByteArray seal(const SealedKind &kind, QByteArrayView content, const QString &passphrase,
                const StretchLimits &limits = StretchLimits::forNewFiles());
// The content; throws StoreError saying whether the file is of another kind, of a later version,
// damaged, or not opened by the passphrase.
QByteArray unseal(const SealedKind &kind, QByteArrayView file, const QString &passphrase);

// The same with a key stretched before: a fresh nonce, the key's salt and limits in the header.
QByteArray seal(const SealedKind &kind, QByteArrayView content, const PassphraseKey &key);
// The content, or nothing when the key does not open the file (another passphrase, or damaged
// content: the cipher cannot tell them apart). Throws StoreError as unseal does for the rest.
std::optional<QByteArray> openSealed(const SealedKind &kind, QByteArrayView file, const PassphraseKey &key);

} // namespace vantrel
