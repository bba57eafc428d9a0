// The key ring in a file of its own, sealed with a passphrase, and keys brought back from one.
#pragma once

#include "passphrase_seal.h"
#include "user_key.h"

#include <QStringList>
#include <vector>

namespace vantrel {

// The keys as the text a backup seals: one line per key, "<id> <key in base64> <made at, ms since
// 1970>". Parsing throws the kind's damagedFile when the text is damaged.
QByteArray keyLines(const std::vector<UserKey::Member> &members);
std::vector<UserKey::Member> parseKeyLines(QByteArrayView text, const SealedKind &kind);

// The outcome of bringing keys into the ring.
struct KeysAdded
{
    QStringList added;       // ids new to the ring
    QStringList alreadyHeld; // ids the ring held with the very same bytes
};

// Adds keys to the ring, all or none (UserKey::addAll). A key whose id the ring holds with other
// bytes refuses them all: a key is never replaced.
KeysAdded addKeys(UserKey &ring, const std::vector<UserKey::Member> &members);

// Reads a file the user chose, following links as the user would. Throws StoreError.
QByteArray readChosenFile(const QString &path);

// Throws StoreError when the ring holds no key, so no passphrase is asked for a backup that
// cannot be made.
void requireKeysToExport(const UserKey &ring);
// Writes every key of the ring to path, private to the user and atomically. Throws StoreError,
// also when the ring is empty.
void exportKeys(const UserKey &ring, const QString &path, const QString &passphrase);
// Adds the keys of a backup; nothing is added when the file cannot be opened or read.
KeysAdded importKeys(UserKey &ring, const QString &path, const QString &passphrase);

} // namespace vantrel
