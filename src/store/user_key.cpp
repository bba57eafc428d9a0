// The key ring: the keys of the Secret Service and of the key files as one ring, key files moved
// into the Secret Service once it verifiably holds their keys, new keys kept where the ring lives.
#include "user_key.h"

#include "data_folder.h"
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

// libsodium's own generator seeds itself from the kernel and then runs in user space; the default
// one asks the kernel for every nonce, which dominates saving many passwords at once.
bool startSodium()
{
    static const bool started = [] {
        randombytes_set_implementation(&randombytes_internal_implementation);
        return sodium_init() >= 0;
    }();
    return started;
}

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

const std::vector<UserKey::Loaded> &UserKey::ring() const
{
    if (m_loaded) {
        if (m_keyringFailure && !m_readWithoutFailedKeyring)
            throw StoreError(*m_keyringFailure);
        return m_ring;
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

    std::vector<StoredKey> fileKeys = m_files.readAll();
    m_moved.clear();
    m_keyringHolds = false;
    m_keptInFilesBecause.reset();
    m_keyringFailure.reset();
    if (m_place != Place::Files)
        readKeyring(fileKeys);
    for (StoredKey &key : fileKeys)
        insertSorted(std::move(key), false);
    m_loaded = true;
    if (m_keyringFailure && !m_readWithoutFailedKeyring)
        throw StoreError(*m_keyringFailure);
    return m_ring;
}

void UserKey::readKeyring(std::vector<StoredKey> &fileKeys) const
{
    std::vector<StoredKey> keyringKeys;
    QStringList moved;
    std::optional<QString> absent;
    try {
        absent = SecretServiceKeys::session(m_keyringWait, [&](SecretServiceKeys &keyring) {
            keyringKeys = keyring.readAll();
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
    if (held != ring().end() && held->inKeyring)
        return Texts::tr("the system keyring");
    return m_files.placeOf(id);
}

bool UserKey::keptInKeyring() const
{
    const std::lock_guard lock(m_mutex);
    ring();
    return m_keyringHolds;
}

std::optional<QString> UserKey::keptInFilesBecause() const
{
    const std::lock_guard lock(m_mutex);
    ring();
    return m_keptInFilesBecause;
}

std::optional<QString> UserKey::keyringFailure() const
{
    const std::lock_guard lock(m_mutex);
    try {
        ring();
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
        // An unreadable ring reads nothing; a write reports why. A keyring that gave no keys
        // stops a reader that did not ask to go on without them.
        if (m_keyringFailure && !m_readWithoutFailedKeyring)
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
        if (m_keyringFailure && !m_readWithoutFailedKeyring)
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
    if (m_keyringHolds) {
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
        insertSorted(std::move(key), m_keyringHolds);
    }
    return ids;
}

} // namespace vantrel
