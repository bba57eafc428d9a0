// Files sealed with a passphrase: the key backup and the data archive. One versioned header, then
// the content encrypted with a key stretched from the passphrase.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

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

// The error for a file of the kind whose content does not read as the kind's content.
StoreError damagedFile(const SealedKind &kind);

// Layout: magic, version (1 byte), salt, operations and memory limit (8 bytes each, little-endian),
// nonce, then XChaCha20-Poly1305 of the content with everything before it as associated data.
QByteArray seal(const SealedKind &kind, QByteArrayView content, const QString &passphrase,
                const StretchLimits &limits = StretchLimits::forNewFiles());
// The content; throws StoreError saying whether the file is of another kind, of a later version,
// damaged, or not opened by the passphrase.
QByteArray unseal(const SealedKind &kind, QByteArrayView file, const QString &passphrase);

} // namespace vantrel
