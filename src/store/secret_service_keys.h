// Keys kept in the desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC), through libsecret:
// one item per key, found by this program's name and the key id, labelled for a person who looks in
// Seahorse or KWallet. The service keeps them under the user's login, so a copy of the home folder
// alone opens nothing.
#pragma once

#include "key_storage.h"

#include <chrono>
#include <functional>
#include <optional>

typedef struct _GCancellable GCancellable;
typedef struct _SecretService SecretService;

namespace vantrel {

class SecretServiceKeys final : public KeyStorage
{
public:
    // Runs work with the Secret Service of the session bus, on a thread of its own, while this one
    // waits at most limit: the window keeps painting meanwhile, and a prompt to unlock the keyring
    // may take its time. Returns why, having done nothing, when no Secret Service answers. Throws
    // StoreError when work fails or the time runs out (what work started is then cancelled).
    static std::optional<QString> session(std::chrono::milliseconds limit,
                                          const std::function<void(SecretServiceKeys &)> &work);
    ~SecretServiceKeys() override;
    Q_DISABLE_COPY_MOVE(SecretServiceKeys)

    // A locked keyring is unlocked through the service's own prompt; one that stays locked throws.
    std::vector<StoredKey> readAll() override;
    // Each key is written, read back and compared; a failure removes the ones this call wrote.
    void keep(const std::vector<const StoredKey *> &keys) override;
    QString placeOf(const QString &id) const override;
    void removeKey(const QString &id) override;
    // One item of its own, apart from the keys' items; replacing it is one call of the service.
    std::optional<QByteArray> readSealedRing() override;
    // The ring is written, read back and compared.
    void keepSealedRing(QByteArrayView sealed, const std::optional<QByteArray> &replacing) override;
    void removeSealedRing(const QByteArray &replacing) override;

    // Whether the keyring holds exactly these bytes under the id, as read back from the service.
    bool holds(const QString &id, const unsigned char *bytes);

private:
    SecretServiceKeys(SecretService *service, GCancellable *cancellable)
        : m_service(service), m_cancellable(cancellable)
    {
    }
    void unlockDefaultCollection();
    void store(const StoredKey &key);

    SecretService *m_service;
    GCancellable *m_cancellable;
};

} // namespace vantrel
