// The key ring: the keys of the Secret Service and of the key files as one ring, key files moved
// into the Secret Service once it verifiably holds their keys, new keys kept where the ring lives.
#include "user_key.h"

#include "data_folder.h"
#include "sealed_ring.h"
#include "secret_service_keys.h"
#include "store_error.h"
#include "texts.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <sodium.h>
#include <time.h>

namespace vantrel {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

qint64 nowNs()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr std::chrono::seconds defaultKeyringWait(120);

// Counts a wait for the Secret Service, during which the window's events run and may call lock().
class Waiting final
{
public:
    explicit Waiting(int &count) : m_count(count) { ++m_count; }
    ~Waiting() { --m_count; }
    Q_DISABLE_COPY_MOVE(Waiting)

private:
    int &m_count;
};

} // namespace

UserKey::Place UserKey::placeFromEnvironment()
{
    const QByteArray chosen = qgetenv("VANTREL_KEY_STORE");
    if (chosen.isEmpty() || chosen == "auto")
        return Place::Auto;
    if (chosen == "keyring")
        return Place::Keyring;
    if (chosen == "file")
        return Place::Files;
    return Place::Unknown;
}

std::chrono::milliseconds UserKey::keyringWaitFromEnvironment()
{
    bool valid = false;
    const double seconds = qEnvironmentVariable("VANTREL_KEYRING_TIMEOUT").toDouble(&valid);
    if (!valid || seconds <= 0)
        return defaultKeyringWait;
    return std::chrono::milliseconds(qint64(seconds * 1000));
}

UserKey::UserKey(QString folder, Place place, std::chrono::milliseconds keyringWait)
    : m_files(std::move(folder)), m_place(place), m_keyringWait(keyringWait)
{
}

UserKey::~UserKey() = default;

QString UserKey::defaultFolder()
{
    return userDataFolder();
}

StoreError lockedRing()
{
    return StoreError(Texts::tr("The key ring is locked with a master passphrase; unlock it first"));
}

const std::vector<UserKey::Loaded> &UserKey::ring() const
{
    readPlaces();
    if (isLockedNow())
        throw lockedRing();
    return m_ring;
}

void UserKey::readPlaces() const
{
    if (m_lockWhenIdle && m_busy == 0)
        forget();
    if (m_loaded) {
        if (m_keyringFailure && !m_readWithoutFailedKeyring)
            throw StoreError(*m_keyringFailure);
        return;
    }
    // The window goes on painting while the Secret Service prompts; nothing it does then may read
    // a ring that is half read.
    if (m_loading)
        throw StoreError(Texts::tr("The key ring is still being read"));
    if (!startSodium())
        throw StoreError(Texts::tr("The cryptography library could not be started"));
    // A misspelt choice must not put keys where the user did not want them.
    if (m_place == Place::Unknown)
        throw StoreError(Texts::tr("VANTREL_KEY_STORE is \"%1\"; it may be file, keyring or auto")
                             .arg(qEnvironmentVariable("VANTREL_KEY_STORE")));
    m_loading = true;
    struct Done
    {
        bool &loading;
        ~Done() { loading = false; }
    } done{m_loading};

    forget();
    std::vector<StoredKey> fileKeys = m_files.readAll();
    std::optional<QByteArray> sealed = m_files.readSealedRing();
    m_moved.clear();
    m_keyringHolds = false;
    m_keptInFilesBecause.reset();
    m_keyringFailure.reset();
    if (m_place != Place::Files)
        readKeyring(fileKeys, sealed);
    for (StoredKey &key : fileKeys)
        insertSorted(std::move(key), false);
    if (sealed) {
        // Keys in plain form beside a sealed ring wait, unused, until it is opened.
        m_sealed = std::move(sealed);
        m_plainBesideSeal = std::move(m_ring);
        m_ring.clear();
    }
    m_loaded = true;
    if (m_keyringFailure && !m_readWithoutFailedKeyring)
        throw StoreError(*m_keyringFailure);
}

void UserKey::readKeyring(std::vector<StoredKey> &fileKeys, std::optional<QByteArray> &sealed) const
{
    std::vector<StoredKey> keyringKeys;
    std::optional<QByteArray> keyringSealed;
    QStringList moved;
    std::optional<QString> absent;
    try {
        const Waiting waiting(m_busy);
        absent = SecretServiceKeys::session(m_keyringWait, [&](SecretServiceKeys &keyring) {
            keyringSealed = keyring.readSealedRing();
            if (sealed)
                moved << moveSealedRing(keyring, *sealed, keyringSealed);
            keyringKeys = keyring.readAll();
            // Plain key files beside a sealed ring join it when it is opened, not the keyring.
            if (keyringSealed || sealed)
                return;
            // A file goes only once the keyring gives its key back, byte for byte.
            for (auto key = fileKeys.begin(); key != fileKeys.end();) {
                const QString file = m_files.placeOf(key->id);
                try {
                    if (!keyring.holds(key->id, key->bytes.get()))
                        keyring.keep({&*key});
                    m_files.removeKey(key->id);
                } catch (const StoreError &error) {
                    moved << Texts::tr("the key %1 stays in the file %2, not in the system keyring: %3")
                                 .arg(key->id, file, error.message());
                    ++key;
                    continue;
                }
                moved << Texts::tr("moved the key %1 from the file %2 into the system keyring")
                             .arg(key->id, file);
                keyringKeys.push_back(std::move(*key));
                key = fileKeys.erase(key);
            }
        });
    } catch (const StoreError &error) {
        m_keyringFailure =
            Texts::tr("%1; the keys it holds may not all read, and no key is written until it gives them all")
                .arg(error.message());
    }
    m_moved = moved;
    // Keys it gave before it failed (moved files among them) still read.
    for (StoredKey &key : keyringKeys)
        insertSorted(std::move(key), true);
    if (keyringSealed) {
        sealed = std::move(keyringSealed);
        m_sealedInKeyring = true;
    }
    if (m_keyringFailure)
        return;
    if (absent) {
        if (m_place == Place::Keyring)
            throw StoreError(
                Texts::tr("VANTREL_KEY_STORE is keyring, but no Secret Service answers: %1").arg(*absent));
        m_keptInFilesBecause = Texts::tr("no Secret Service answers (%1)").arg(*absent);
        return;
    }
    m_keyringHolds = true;
}

QStringList UserKey::moveSealedRing(SecretServiceKeys &keyring, const QByteArray &inFile,
                                    std::optional<QByteArray> &inKeyring) const
{
    const QString file = QDir::toNativeSeparators(m_files.sealedRingPath());
    // A ring sealed elsewhere (another passphrase, perhaps) is never replaced: the user decides.
    if (inKeyring && *inKeyring != inFile)
        return {Texts::tr("the sealed key ring in the file %1 stays: the system keyring holds another one")
                    .arg(file)};
    try {
        if (!inKeyring)
            keyring.keepSealedRing(inFile, std::nullopt);
        inKeyring = inFile;
        m_files.removeSealedRing(inFile);
    } catch (const StoreError &error) {
        return {Texts::tr("the sealed key ring stays in the file %1, not in the system keyring: %2")
                    .arg(file, error.message())};
    }
    return {Texts::tr("moved the sealed key ring from the file %1 into the system keyring").arg(file)};
}

// Newest first; the same key under two names (the older file and its id, a file and the keyring)
// counts once.
void UserKey::insertSorted(StoredKey key, bool inKeyring) const
{
    if (std::any_of(m_ring.begin(), m_ring.end(), [&](const Loaded &member) { return member.id == key.id; }))
        return;
    Loaded loaded;
    static_cast<StoredKey &>(loaded) = std::move(key);
    loaded.inKeyring = inKeyring;
    const auto at = std::find_if(m_ring.begin(), m_ring.end(), [&](const Loaded &member) {
        return std::tie(member.madeAtNs, member.id) < std::tie(loaded.madeAtNs, loaded.id);
    });
    m_ring.insert(at, std::move(loaded));
}

QString UserKey::placeOf(const QString &id) const
{
    const std::lock_guard lock(m_mutex);
    const auto held =
        std::find_if(ring().begin(), ring().end(), [&](const Loaded &member) { return member.id == id; });
    if (m_sealed)
        return m_sealedInKeyring
                   ? Texts::tr("the system keyring, sealed with the master passphrase")
                   : Texts::tr("%1, sealed with the master passphrase").arg(native(m_files.sealedRingPath()));
    if (held != ring().end() && held->inKeyring)
        return Texts::tr("the system keyring");
    return m_files.placeOf(id);
}

bool UserKey::keptInKeyring() const
{
    const std::lock_guard lock(m_mutex);
    readPlaces();
    return m_sealed ? m_sealedInKeyring : m_keyringHolds;
}

std::optional<QString> UserKey::keptInFilesBecause() const
{
    const std::lock_guard lock(m_mutex);
    readPlaces();
    if (m_sealed && m_sealedInKeyring)
        return std::nullopt;
    return m_keptInFilesBecause;
}

std::optional<QString> UserKey::keyringFailure() const
{
    const std::lock_guard lock(m_mutex);
    try {
        readPlaces();
    } catch (const StoreError &) {
        // The failure itself is the answer.
    }
    return m_keyringFailure;
}

QStringList UserKey::resolved() const
{
    const std::lock_guard lock(m_mutex);
    return m_files.resolved() + m_moved;
}

QByteArrayView UserKey::key() const
{
    const std::lock_guard lock(m_mutex);
    for (const Loaded &member : ring()) {
        if (!member.imported)
            return QByteArrayView(member.bytes.get(), Size);
    }
    // A key file left out (not private) may be this user's own key: no new one is made in its
    // place, and the user is told which file to mend.
    if (!m_newKeyAllowed || !m_files.skipped().isEmpty()) {
        const QString none =
            m_ring.empty() ? Texts::tr("There is no key in the key folder %1").arg(native(folder()))
                           : Texts::tr("The key folder %1 holds only keys from elsewhere, and none of this "
                                       "user's own")
                                 .arg(native(folder()));
        throw StoreError((QStringList{none} + m_files.skipped()).join(u'\n'));
    }

    unsigned char fresh[Size];
    randombytes_buf(fresh, Size);
    std::vector<Member> member{{idOf(QByteArrayView(fresh, Size)),
                                QByteArray(reinterpret_cast<const char *>(fresh), Size),
                                QDateTime::fromMSecsSinceEpoch(nowNs() / 1000000, Qt::UTC)}};
    sodium_memzero(fresh, Size);
    addMembers(member, Origin::MadeHere);
    sodium_memzero(member.front().bytes.data(), size_t(member.front().bytes.size()));
    return keyWithId(member.front().id);
}

QString UserKey::keyId() const
{
    const std::lock_guard lock(m_mutex);
    return idOf(key());
}

QByteArrayView UserKey::keyWithId(QStringView id) const
{
    const std::lock_guard lock(m_mutex);
    try {
        for (const Loaded &member : ring()) {
            if (member.id == id)
                return QByteArrayView(member.bytes.get(), Size);
        }
    } catch (const StoreError &) {
        // An unreadable ring reads nothing; a write reports why. A keyring that gave no keys, or
        // a sealed ring not opened, stops a reader that did not ask to go on without them.
        if (isLockedNow() || (m_keyringFailure && !m_readWithoutFailedKeyring))
            throw;
    }
    return {};
}

QStringList UserKey::ids() const
{
    const std::lock_guard lock(m_mutex);
    QStringList ids;
    try {
        for (const Loaded &member : ring())
            ids.append(member.id);
    } catch (const StoreError &) {
        // As keyWithId: nothing can be read with such a ring.
        if (isLockedNow() || (m_keyringFailure && !m_readWithoutFailedKeyring))
            throw;
    }
    return ids;
}

bool UserKey::isEmpty() const
{
    const std::lock_guard lock(m_mutex);
    return ring().empty();
}

bool UserKey::hasOwnKey() const
{
    const std::lock_guard lock(m_mutex);
    return std::any_of(ring().begin(), ring().end(), [](const Loaded &member) { return !member.imported; });
}

QStringList UserKey::skippedFiles() const
{
    const std::lock_guard lock(m_mutex);
    return m_files.skipped();
}

std::vector<UserKey::Member> UserKey::members() const
{
    const std::lock_guard lock(m_mutex);
    std::vector<Member> members;
    for (const Loaded &loaded : ring())
        members.push_back({loaded.id, QByteArray(reinterpret_cast<const char *>(loaded.bytes.get()), Size),
                           QDateTime::fromMSecsSinceEpoch(loaded.madeAtNs / 1000000, Qt::UTC),
                           loaded.imported});
    return members;
}

bool UserKey::add(const Member &member)
{
    return !addAll({member}).isEmpty();
}

QStringList UserKey::addAll(const std::vector<Member> &members)
{
    return addMembers(members, Origin::Imported);
}

QStringList UserKey::addMembers(const std::vector<Member> &members, Origin origin) const
{
    const std::lock_guard lock(m_mutex);
    std::vector<StoredKey> fresh;
    for (const Member &member : members) {
        if (member.bytes.size() != Size || idOf(member.bytes) != member.id)
            throw StoreError(Texts::tr("The key %1 is damaged").arg(member.id));
        const auto held = std::find_if(ring().begin(), ring().end(),
                                       [&](const Loaded &loaded) { return loaded.id == member.id; });
        if (held != ring().end()) {
            if (sodium_memcmp(held->bytes.get(), member.bytes.constData(), Size) != 0)
                throw StoreError(Texts::tr("The key ring already holds a different key with the id %1; "
                                           "no key was added")
                                     .arg(member.id));
        } else if (std::none_of(fresh.begin(), fresh.end(),
                                [&](const StoredKey &key) { return key.id == member.id; })) {
            StoredKey key;
            key.id = member.id;
            key.madeAtNs = member.madeAt.toMSecsSinceEpoch() * 1000000;
            key.imported = origin == Origin::Imported;
            key.bytes = allocateKey();
            std::memcpy(key.bytes.get(), member.bytes.constData(), Size);
            fresh.push_back(std::move(key));
        }
    }
    if (fresh.empty())
        return {};
    // A keyring that gave no keys may hold some: a key written elsewhere meanwhile would split them.
    if (m_keyringFailure)
        throw StoreError(Texts::tr("No key was added: %1").arg(*m_keyringFailure));

    std::vector<const StoredKey *> keys;
    for (const StoredKey &key : fresh)
        keys.push_back(&key);
    if (m_sealed) {
        // The sealed ring is kept whole: the new keys join it in one replace.
        for (const Loaded &held : m_ring)
            keys.push_back(&held);
        reseal(keys);
    } else if (m_keyringHolds) {
        const std::optional<QString> absent = SecretServiceKeys::session(
            m_keyringWait, [&](SecretServiceKeys &keyring) { keyring.keep(keys); });
        if (absent)
            throw StoreError(
                Texts::tr("No key was added: the system keyring no longer answers (%1)").arg(*absent));
    } else {
        m_files.keep(keys);
    }

    QStringList ids;
    for (StoredKey &key : fresh) {
        ids.append(key.id);
        insertSorted(std::move(key), m_sealed ? m_sealedInKeyring : m_keyringHolds);
    }
    return ids;
}

void UserKey::inPlace(bool keyring, const std::function<void(KeyStorage &)> &work) const
{
    if (!keyring) {
        work(m_files);
        return;
    }
    const Waiting waiting(m_busy);
    const std::optional<QString> absent =
        SecretServiceKeys::session(m_keyringWait, [&](SecretServiceKeys &keys) { work(keys); });
    if (absent)
        throw StoreError(Texts::tr("The system keyring no longer answers (%1)").arg(*absent));
}

void UserKey::reseal(const std::vector<const StoredKey *> &keys) const
{
    const QByteArray sealed = sealRing(keys, *m_sealKey);
    inPlace(m_sealedInKeyring, [&](KeyStorage &place) { place.keepSealedRing(sealed, m_sealed); });
    m_sealed = sealed;
}

bool UserKey::isSealed() const
{
    const std::lock_guard lock(m_mutex);
    readPlaces();
    return m_sealed.has_value();
}

bool UserKey::isUnlocked() const
{
    const std::lock_guard lock(m_mutex);
    if (m_lockWhenIdle)
        return false;
    readPlaces();
    return !isLockedNow();
}

bool UserKey::unlock(const QString &passphrase)
{
    const std::lock_guard lock(m_mutex);
    readPlaces();
    if (!m_sealed)
        return true;
    PassphraseKey key = PassphraseKey::forSealed(sealedRingKind, *m_sealed, passphrase);
    std::optional<std::vector<StoredKey>> keys = openRing(*m_sealed, key);
    if (!keys)
        return false;
    m_ring.clear();
    for (StoredKey &opened : *keys)
        insertSorted(std::move(opened), m_sealedInKeyring);
    m_sealKey = std::make_unique<PassphraseKey>(std::move(key));
    absorbPlainKeys();
    return true;
}

void UserKey::absorbPlainKeys() const
{
    if (m_plainBesideSeal.empty() || m_keyringFailure)
        return;
    std::vector<std::pair<QString, bool>> copies;
    bool joined = false;
    for (Loaded &plain : m_plainBesideSeal) {
        copies.emplace_back(plain.id, plain.inKeyring);
        if (std::none_of(m_ring.begin(), m_ring.end(),
                         [&](const Loaded &held) { return held.id == plain.id; })) {
            insertSorted(std::move(plain), m_sealedInKeyring);
            joined = true;
        }
    }
    m_plainBesideSeal.clear();
    try {
        if (joined) {
            std::vector<const StoredKey *> keys;
            for (const Loaded &held : m_ring)
                keys.push_back(&held);
            reseal(keys);
            m_moved << Texts::tr("keys kept unsealed beside the sealed key ring joined it");
        }
    } catch (const StoreError &error) {
        // They still read; their plain copies stay until a later opening seals them.
        m_moved
            << Texts::tr("keys kept unsealed beside the sealed key ring stay so: %1").arg(error.message());
        return;
    }
    removePlainCopies(copies);
}

void UserKey::removePlainCopies(const std::vector<std::pair<QString, bool>> &copies) const
{
    for (const bool keyring : {false, true}) {
        QStringList ids;
        for (const auto &[id, inKeyring] : copies) {
            if (inKeyring == keyring)
                ids.append(id);
        }
        if (ids.isEmpty())
            continue;
        try {
            inPlace(keyring, [&](KeyStorage &place) {
                for (const QString &id : std::as_const(ids))
                    place.removeKey(id);
            });
        } catch (const StoreError &error) {
            m_moved << Texts::tr("an unsealed copy of a key of the sealed key ring stays, until the ring is "
                                 "next opened: %1")
                           .arg(error.message());
        }
    }
}

void UserKey::lock()
{
    const std::lock_guard guard(m_mutex);
    if (m_busy > 0) {
        m_lockWhenIdle = true;
        return;
    }
    forget();
}

void UserKey::forget() const
{
    m_ring.clear();
    m_plainBesideSeal.clear();
    m_sealKey.reset();
    m_sealed.reset();
    m_sealedInKeyring = false;
    m_loaded = false;
    m_lockWhenIdle = false;
}

void UserKey::setPassphrase(const QString &passphrase)
{
    const std::lock_guard lock(m_mutex);
    if (passphrase.isEmpty())
        throw StoreError(Texts::tr("The master passphrase is empty"));
    ring();
    // A keyring that gave no keys may hold some that the sealed ring would leave out.
    if (m_keyringFailure)
        throw StoreError(Texts::tr("The master passphrase was not set: %1").arg(*m_keyringFailure));
    auto key = std::make_unique<PassphraseKey>(PassphraseKey::forNewSeal(passphrase));
    std::vector<const StoredKey *> keys;
    for (const Loaded &held : m_ring)
        keys.push_back(&held);
    const QByteArray sealed = sealRing(keys, *key);
    const bool wasSealed = m_sealed.has_value();
    const bool inKeyring = wasSealed ? m_sealedInKeyring : m_keyringHolds;
    // The commit point: from here the sealed ring is the ring, and plain copies are leftovers that
    // the next opening removes should their removal now fail.
    inPlace(inKeyring, [&](KeyStorage &place) { place.keepSealedRing(sealed, m_sealed); });
    m_sealed = sealed;
    m_sealedInKeyring = inKeyring;
    m_sealKey = std::move(key);
    if (wasSealed)
        return;
    std::vector<std::pair<QString, bool>> copies;
    for (Loaded &held : m_ring) {
        copies.emplace_back(held.id, held.inKeyring);
        held.inKeyring = inKeyring;
    }
    removePlainCopies(copies);
}

void UserKey::removePassphrase()
{
    const std::lock_guard lock(m_mutex);
    ring();
    if (!m_sealed)
        return;
    if (m_keyringFailure)
        throw StoreError(Texts::tr("The master passphrase was not removed: %1").arg(*m_keyringFailure));
    std::vector<const StoredKey *> keys;
    for (const Loaded &held : m_ring)
        keys.push_back(&held);
    // The plain keys are written first, all or none; removing the sealed ring is the commit point.
    // Cut off in between, the sealed ring stays the ring, and the next opening removes the copies.
    inPlace(m_sealedInKeyring, [&](KeyStorage &place) {
        // Checked first as well, so that no plain copy is written for a ring changed meanwhile.
        requireSealedRing(place.readSealedRing(), m_sealed);
        place.keep(keys);
        place.removeSealedRing(*m_sealed);
    });
    m_sealed.reset();
    m_sealKey.reset();
}

} // namespace vantrel
