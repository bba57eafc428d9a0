// The key ring sealed with the master passphrase: every key with its id, the time it was made and
// whether it came from elsewhere, one line each, sealed as one whole so that it is replaced in one
// step wherever it is kept.
#pragma once

#include "key_storage.h"
#include "passphrase_seal.h"

#include <optional>
#include <vector>

namespace vantrel {

QByteArray sealRing(const std::vector<const StoredKey *> &keys, const PassphraseKey &key);
// The keys of a sealed ring; nothing when the key does not open it. Throws StoreError when it is
// not a sealed ring of this version or its content is damaged.
std::optional<std::vector<StoredKey>> openRing(QByteArrayView sealed, const PassphraseKey &key);

} // namespace vantrel
