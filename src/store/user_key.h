// The user's keys that protect passwords, the key ring: on Linux kept in the desktop's Secret Service
// when one answers, otherwise in files only their owner can read, together in one folder. This is
// the one place that knows where keys come from; another platform would swap this unit (on Windows,
// DPAPI) and leave the value format alone.
#pragma once

#include "key_files.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vantrel {

class PassphraseKey;
class SecretServiceKeys;

class UserKey final
{
public:
    static constexpr qsizetype Size = keySize;
    static constexpr qsizetype IdLength = keyIdLength;

    // Where the ring keeps its keys, chosen by VANTREL_KEY_STORE: the Secret Service when one
    // answers and files otherwise (auto, the default), the Secret Service only, or files only.
    enum class Place
    {
        Auto,
        Keyring,
        Files,
        Unknown // a value of VANTREL_KEY_STORE this program does not know: nothing is read
    };
    // The choice of VANTREL_KEY_STORE.
    static Place placeFromEnvironment();
    // How long the ring waits for the Secret Service, which may be asking the user to unlock it:
    // VANTREL_KEYRING_TIMEOUT seconds, two minutes without it.
    static std::chrono::milliseconds keyringWaitFromEnvironment();

    // One key of the ring: its id, its bytes and when it was made. Only a key made here writes
    // (the newest of those); an imported one, whatever its time, only reads.
    struct Member
    {
        QString id;
        QByteArray bytes;
        QDateTime madeAt;
        bool imported = false;
    };

    // The key files live in folder, which is created (mode 0700) when a key has to be stored there.
    // Key files found where the Secret Service keeps the keys move into it at the first reading.
    explicit UserKey(QString folder, Place place = placeFromEnvironment(),
                     std::chrono::milliseconds keyringWait = keyringWaitFromEnvironment());
    ~UserKey();
    Q_DISABLE_COPY_MOVE(UserKey)

    // The current user's key folder: "vantrel" in the XDG data folder.
    static QString defaultFolder();
    static QString idOf(QByteArrayView key) { return keyIdOf(key); }

    const QString &folder() const { return m_files.folder(); }
    // Where the key of this id is written as a file (a key from before the ring may sit in the
    // older name, "user.key", and is read from there).
    QString filePath(const QString &id) const { return m_files.filePath(id); }
    // Where the ring keeps the key of this id, in words for a person: the system keyring or its
    // file. Reads the ring.
    QString placeOf(const QString &id) const;
    // Whether the Secret Service keeps the ring's keys. Reads the ring.
    bool keptInKeyring() const;
    // Why the ring keeps its keys in files although the Secret Service was asked for first (none
    // answers); empty when the keyring keeps them or files were chosen. Reads the ring.
    std::optional<QString> keptInFilesBecause() const;
    // Why the Secret Service answered but gave no keys (it stayed locked, refused, or did not
    // answer in time); empty otherwise. Such a ring writes nothing. Reads the ring.
    std::optional<QString> keyringFailure() const;
    // Lets the ring go on with the keys of its files when the Secret Service gives none, for the
    // window, which then shows the passwords it cannot read as such. Without it, such a reading
    // throws StoreError.
    void readWithoutFailedKeyring() { m_readWithoutFailedKeyring = true; }

    // The key that protects new values: the newest key of the ring made here for this user. A new
    // key is made only when the ring holds none of its own, allowNewKey() was called and no key file
    // was left out; otherwise such a ring throws StoreError naming any file left out, as does a
    // ring that cannot be read.
    QByteArrayView key() const;
    QString keyId() const;
    // The key of this id, empty when the ring has none (or cannot be read). Never creates. Throws
    // only when the Secret Service gave no keys and readWithoutFailedKeyring() was not called.
    QByteArrayView keyWithId(QStringView id) const;
    // The ids of the ring, newest first; empty when it has none or cannot be read (and throws as
    // keyWithId does).
    QStringList ids() const;
    // Whether the ring holds no key. Throws StoreError when the ring cannot be read.
    bool isEmpty() const;
    // Whether the ring holds a key made here, one that may protect new values. Throws StoreError
    // when the ring cannot be read.
    bool hasOwnKey() const;
    // Key files the ring leaves out, one line each with the reason (a file others may read): the
    // rest of the ring still reads. Empty until the ring was read.
    QStringList skippedFiles() const;
    // Every key of the ring, for a backup. Throws StoreError when the ring cannot be read.
    std::vector<Member> members() const;

    // Lets key() make the ring's own key: the user knows nothing can be lost by it.
    void allowNewKey() { m_newKeyAllowed = true; }
    // Adds a key from elsewhere (a key backup, an archive), keeping the time it was made; it reads
    // values and never protects new ones. True when it was added, false when the ring already
    // holds it. Throws StoreError when it cannot be stored.
    bool add(const Member &member);
    // Adds the keys the ring does not hold yet, as add does, all or none, and returns their ids. A
    // key whose id the ring holds with other bytes refuses them all: a key is never replaced.
    QStringList addAll(const std::vector<Member> &members);

    // What the first reading of the ring did besides reading: cleaned up after a program cut off
    // while adding keys, moved key files into the Secret Service, or why a file stayed.
    QStringList resolved() const;

    // A master passphrase may seal the ring: every key is then kept in one sealed whole, in the
    // Secret Service or as the file "ring.sealed", and no key is used until unlock() opens it. Any
    // use of a key (key(), keyWithId(), ids(), members(), isEmpty(), hasOwnKey(), add ...) of a
    // sealed ring that is not unlocked throws StoreError; it never passes for a ring without keys.
    //
    // Whether a master passphrase seals the ring. Reads only what says so, never needs the
    // passphrase. Throws StoreError when the ring's place cannot be read.
    bool isSealed() const;
    // Whether the keys may be used now: the ring is not sealed, or unlock() opened it. Throws as
    // isSealed().
    bool isUnlocked() const;
    // Opens a sealed ring (true at once for a ring that is not sealed). False, changing nothing,
    // when the passphrase does not open it; throws StoreError when the ring cannot be read for
    // another reason (damaged, unreadable). Keys found beside the sealed ring in plain form (left by
    // a program cut off while sealing, or added by an older one) then join it.
    bool unlock(const QString &passphrase);
    // Forgets every key read (their bytes zeroed) and what opened the seal; a sealed ring then needs
    // unlock() again before any key is used. Harmless on an unsealed ring (it is read again at the
    // next need). Called while the ring waits for the Secret Service (the window's events go on
    // then), the ring counts as locked at once and forgets its keys at its next use, once the wait
    // is over. Views given by key() and keyWithId() are invalid afterwards.
    void lock();
    // Seals the ring with this passphrase, setting or changing it; needs the ring readable (unsealed
    // or unlocked). One atomic step: the old form or the new one stays, never none. Throws
    // StoreError.
    void setPassphrase(const QString &passphrase);
    // Stores the ring unsealed again, as before any passphrase (one atomic step). Needs it unlocked;
    // harmless when it is not sealed.
    void removePassphrase();

private:
    struct Loaded : StoredKey
    {
        bool inKeyring = false;
    };
    // The ring read on first need; throws when it cannot be read or is sealed and locked.
    const std::vector<Loaded> &ring() const;
    // Reads where the keys are on first need, and throws when the Secret Service gave no keys
    // (unless readWithoutFailedKeyring() was called); a sealed ring stays closed.
    void readPlaces() const;
    // Reads the Secret Service, moving key files into it, or a sealed ring in a file when the
    // Secret Service holds none; the keys of the files that stay are left in fileKeys, and sealed
    // becomes the sealed ring the Secret Service holds, if any.
    void readKeyring(std::vector<StoredKey> &fileKeys, std::optional<QByteArray> &sealed) const;
    // Moves a sealed ring in a file into the Secret Service, which holds inKeyring; says what it did.
    QStringList moveSealedRing(SecretServiceKeys &keyring, const QByteArray &inFile,
                               std::optional<QByteArray> &inKeyring) const;
    bool isLockedNow() const { return m_sealed && !m_sealKey; }
    // Runs work on the Secret Service or on the key files; throws when the Secret Service no longer
    // answers.
    void inPlace(bool keyring, const std::function<void(KeyStorage &)> &work) const;
    // Seals these keys with the key that opened the ring, and keeps them in its place.
    void reseal(const std::vector<const StoredKey *> &keys) const;
    // Plain keys found beside an opened sealed ring join it and their plain copies go.
    void absorbPlainKeys() const;
    void removePlainCopies(const std::vector<std::pair<QString, bool>> &copies) const;
    void forget() const;
    void insertSorted(StoredKey key, bool inKeyring) const;
    enum class Origin
    {
        MadeHere,
        Imported
    };
    QStringList addMembers(const std::vector<Member> &members, Origin origin) const;

    mutable KeyFiles m_files;
    Place m_place;
    std::chrono::milliseconds m_keyringWait;
    bool m_newKeyAllowed = false;
    bool m_readWithoutFailedKeyring = false;
    mutable std::recursive_mutex m_mutex;
    mutable bool m_loaded = false;
    mutable bool m_loading = false;
    mutable std::vector<Loaded> m_ring;  // newest first
    mutable bool m_keyringHolds = false; // the Secret Service answered and keeps the keys
    mutable std::optional<QString> m_keptInFilesBecause;
    mutable std::optional<QString> m_keyringFailure;
    mutable QStringList m_moved;
    // The ring as sealed, when a master passphrase seals it, and whether the Secret Service keeps it.
    mutable std::optional<QByteArray> m_sealed;
    mutable bool m_sealedInKeyring = false;
    // What opened the seal, which seals changes of the ring without asking again.
    mutable std::unique_ptr<PassphraseKey> m_sealKey;
    // Keys found in plain form beside the sealed ring, and whether each was in the Secret Service.
    mutable std::vector<Loaded> m_plainBesideSeal;
    // Waits for the Secret Service under way, and a lock() called during one.
    mutable int m_busy = 0;
    mutable bool m_lockWhenIdle = false;
};

} // namespace vantrel
