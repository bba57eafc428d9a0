// The Secret Service through libsecret's synchronous calls, each on a worker thread with a
// cancellable the waiting thread cancels when the time runs out.
#include "secret_service_keys.h"

#include "store_error.h"
#include "texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <dlfcn.h>
#include <exception>
#include <libsecret/secret.h>
#include <memory>
#include <sodium.h>

namespace vantrel {

namespace {

// libsecret, and the GIO and GObject it brings, are loaded when the keyring is first asked for.
// Linked, they were mapped and bound at every start of every program: a millisecond and more of a
// command-line run that asks the keyring nothing. Each call has the name of its function.
struct SecretCalls
{
    decltype(&::g_cancellable_cancel) g_cancellable_cancel;
    decltype(&::g_cancellable_is_cancelled) g_cancellable_is_cancelled;
    decltype(&::g_cancellable_new) g_cancellable_new;
    decltype(&::g_object_unref) g_object_unref;
    decltype(&::secret_collection_for_alias_sync) secret_collection_for_alias_sync;
    decltype(&::secret_collection_get_locked) secret_collection_get_locked;
    decltype(&::secret_item_get_attributes) secret_item_get_attributes;
    decltype(&::secret_item_get_locked) secret_item_get_locked;
    decltype(&::secret_item_get_secret) secret_item_get_secret;
    decltype(&::secret_service_clear_sync) secret_service_clear_sync;
    decltype(&::secret_service_get_sync) secret_service_get_sync;
    decltype(&::secret_service_lookup_sync) secret_service_lookup_sync;
    decltype(&::secret_service_search_sync) secret_service_search_sync;
    decltype(&::secret_service_store_sync) secret_service_store_sync;
    decltype(&::secret_service_unlock_sync) secret_service_unlock_sync;
    decltype(&::secret_value_get) secret_value_get;
    decltype(&::secret_value_new) secret_value_new;
    decltype(&::secret_value_unref) secret_value_unref;
};

template <typename Function> bool resolve(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

struct LoadedLibrary
{
    std::optional<SecretCalls> calls;
    QString failure;
};

// Loaded once and never unloaded: GLib's types cannot be.
LoadedLibrary load()
{
    LoadedLibrary loaded;
    void *library = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    SecretCalls calls;
    if (library && resolve(library, "g_cancellable_cancel", calls.g_cancellable_cancel) &&
        resolve(library, "g_cancellable_is_cancelled", calls.g_cancellable_is_cancelled) &&
        resolve(library, "g_cancellable_new", calls.g_cancellable_new) &&
        resolve(library, "g_object_unref", calls.g_object_unref) &&
        resolve(library, "secret_collection_for_alias_sync", calls.secret_collection_for_alias_sync) &&
        resolve(library, "secret_collection_get_locked", calls.secret_collection_get_locked) &&
        resolve(library, "secret_item_get_attributes", calls.secret_item_get_attributes) &&
        resolve(library, "secret_item_get_locked", calls.secret_item_get_locked) &&
        resolve(library, "secret_item_get_secret", calls.secret_item_get_secret) &&
        resolve(library, "secret_service_clear_sync", calls.secret_service_clear_sync) &&
        resolve(library, "secret_service_get_sync", calls.secret_service_get_sync) &&
        resolve(library, "secret_service_lookup_sync", calls.secret_service_lookup_sync) &&
        resolve(library, "secret_service_search_sync", calls.secret_service_search_sync) &&
        resolve(library, "secret_service_store_sync", calls.secret_service_store_sync) &&
        resolve(library, "secret_service_unlock_sync", calls.secret_service_unlock_sync) &&
        resolve(library, "secret_value_get", calls.secret_value_get) &&
        resolve(library, "secret_value_new", calls.secret_value_new) &&
        resolve(library, "secret_value_unref", calls.secret_value_unref))
        loaded.calls = calls;
    else
        loaded.failure = QString::fromLocal8Bit(::dlerror());
    return loaded;
}

const LoadedLibrary &loadedLibrary()
{
    static const LoadedLibrary loaded = load();
    return loaded;
}

// Only within a session, which starts once the library is loaded.
const SecretCalls &libsecret()
{
    return *loadedLibrary().calls;
}

} // namespace

namespace {

constexpr char applicationName[] = "vantrel";

// One item per key. "made-at" (nanoseconds since 1970) keeps the time the key was made, which
// decides the newest of this user's own keys; "origin" tells a key from elsewhere, which only reads.
const SecretSchema keySchema = {"org.vantrel.Key",
                                SECRET_SCHEMA_NONE,
                                {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                 {"key-id", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                 {"made-at", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                 {"origin", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                 {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                0,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr};

// The ring sealed with the master passphrase: one item under a schema of its own, which a search
// for the keys' items never finds.
const SecretSchema sealedRingSchema = {
    "org.vantrel.SealedRing",
    SECRET_SCHEMA_NONE,
    {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

constexpr char ownOrigin[] = "own";
constexpr char importedOrigin[] = "imported";
constexpr char keyContentType[] = "application/octet-stream";

struct GErrorFree
{
    void operator()(GError *error) const { g_error_free(error); }
};
struct HashTableUnref
{
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
struct ValueUnref
{
    void operator()(SecretValue *value) const { libsecret().secret_value_unref(value); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

// The attributes that find one key, or with no id every key of this program; the table owns its
// strings.
Attributes attributesOf(const QString &id = {})
{
    Attributes attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(attributes.get(), g_strdup("application"), g_strdup(applicationName));
    if (!id.isEmpty())
        g_hash_table_insert(attributes.get(), g_strdup("key-id"), g_strdup(id.toLatin1().constData()));
    return attributes;
}

QString reasonOf(const GError *error)
{
    return QString::fromUtf8(error ? error->message : "");
}

StoreError keyringFailure(const QString &what, const GError *error)
{
    return StoreError(Texts::tr("The system keyring refused %1: %2").arg(what, reasonOf(error)));
}

bool sameKey(const SecretValue *value, const unsigned char *bytes)
{
    gsize length = 0;
    const gchar *held = libsecret().secret_value_get(const_cast<SecretValue *>(value), &length);
    return length == gsize(keySize) && sodium_memcmp(held, bytes, keySize) == 0;
}

// Where GLib finds the session bus: the address it is given, a socket named "bus" in the runtime
// folder (the cache folder when none is set), or a bus it starts for the X11 display. Where none of
// them is, no Secret Service can answer, and nothing of GLib's has to start to find that out: its
// types, a thread of its own and the wait for it cost a command-line run more than its work.
bool sessionBusMayBeFound()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !qEnvironmentVariableIsEmpty("DISPLAY"))
        return true;
    const QString cache = qEnvironmentVariableIsEmpty("XDG_CACHE_HOME")
                              ? QDir::homePath() + QStringLiteral("/.cache")
                              : qEnvironmentVariable("XDG_CACHE_HOME");
    for (const QString &folder : {qEnvironmentVariable("XDG_RUNTIME_DIR"), cache}) {
        if (!folder.isEmpty() && QFileInfo::exists(folder + QStringLiteral("/bus")))
            return true;
    }
    return false;
}

// Waits for the worker; on the application's own thread the events other than the user's go on
// meanwhile, so the window paints and takes no second command.
bool waitFor(QThread &worker, std::chrono::milliseconds limit)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return worker.wait(QDeadlineTimer(limit));
    QEventLoop loop;
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    if (!worker.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return worker.isFinished();
}

} // namespace

std::optional<QString> SecretServiceKeys::session(std::chrono::milliseconds limit,
                                                  const std::function<void(SecretServiceKeys &)> &work)
{
    if (!sessionBusMayBeFound())
        return Texts::tr("there is no session bus: DBUS_SESSION_BUS_ADDRESS and DISPLAY are not set, and "
                         "no bus socket is in the runtime folder");
    if (!loadedLibrary().calls)
        return Texts::tr("libsecret could not be loaded: %1").arg(loadedLibrary().failure);
    GCancellable *cancellable = libsecret().g_cancellable_new();
    std::optional<QString> absent;
    std::exception_ptr failure;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            GError *error = nullptr;
            SecretService *service =
                libsecret().secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, &error);
            if (!service) {
                const ErrorPtr owned(error);
                if (!libsecret().g_cancellable_is_cancelled(cancellable))
                    absent = reasonOf(error);
                return;
            }
            SecretServiceKeys keys(service, cancellable);
            work(keys);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    worker->start();
    const bool answered = waitFor(*worker, limit);
    if (!answered) {
        libsecret().g_cancellable_cancel(cancellable);
        worker->wait();
    }
    libsecret().g_object_unref(cancellable);
    if (!answered)
        throw StoreError(
            Texts::tr("The system keyring did not answer within %1 seconds")
                .arg(QString::number(std::chrono::duration_cast<std::chrono::seconds>(limit).count())));
    if (failure)
        std::rethrow_exception(failure);
    return absent;
}

SecretServiceKeys::~SecretServiceKeys()
{
    libsecret().g_object_unref(m_service);
}

QString SecretServiceKeys::placeOf(const QString &) const
{
    return Texts::tr("the system keyring");
}

// New keys go to the default collection: a locked one is unlocked through the service's prompt
// first, so that a keyring that stays locked is told even while it holds no key of ours.
void SecretServiceKeys::unlockDefaultCollection()
{
    GError *error = nullptr;
    SecretCollection *collection = libsecret().secret_collection_for_alias_sync(
        m_service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, m_cancellable, &error);
    const ErrorPtr owned(error);
    if (error)
        throw keyringFailure(Texts::tr("to open its default collection"), error);
    if (!collection)
        return; // made, and unlocked, when the first key is kept
    const std::unique_ptr<SecretCollection, void (*)(gpointer)> held(collection, libsecret().g_object_unref);
    if (!libsecret().secret_collection_get_locked(collection))
        return;
    GList one = {collection, nullptr, nullptr};
    GError *unlockError = nullptr;
    const gint unlocked =
        libsecret().secret_service_unlock_sync(m_service, &one, m_cancellable, nullptr, &unlockError);
    const ErrorPtr ownedUnlock(unlockError);
    if (unlockError)
        throw keyringFailure(Texts::tr("to unlock"), unlockError);
    if (unlocked < 1)
        throw StoreError(Texts::tr("The system keyring stays locked: it was not unlocked, or the "
                                   "unlocking was cancelled"));
}

std::vector<StoredKey> SecretServiceKeys::readAll()
{
    unlockDefaultCollection();
    GError *error = nullptr;
    GList *items = libsecret().secret_service_search_sync(
        m_service, &keySchema, attributesOf().get(),
        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
        m_cancellable, &error);
    const ErrorPtr owned(error);
    if (error)
        throw keyringFailure(Texts::tr("to give the keys"), error);
    const std::unique_ptr<GList, void (*)(GList *)> list(
        items, [](GList *all) { g_list_free_full(all, libsecret().g_object_unref); });

    std::vector<StoredKey> keys;
    for (GList *at = items; at; at = at->next) {
        SecretItem *item = static_cast<SecretItem *>(at->data);
        if (libsecret().secret_item_get_locked(item))
            throw StoreError(Texts::tr("The system keyring stays locked: it was not unlocked, or the "
                                       "unlocking was cancelled"));
        const ValuePtr value(libsecret().secret_item_get_secret(item));
        const Attributes attributes(libsecret().secret_item_get_attributes(item));
        const QString id =
            QString::fromUtf8(static_cast<const char *>(g_hash_table_lookup(attributes.get(), "key-id")));
        if (!value)
            throw StoreError(Texts::tr("The system keyring did not give the key %1").arg(id));
        StoredKey key;
        key.bytes = allocateKey();
        gsize length = 0;
        const gchar *secret = libsecret().secret_value_get(value.get(), &length);
        // An item with this program's name that holds no key of its id is not one of ours to use.
        if (length != gsize(keySize))
            continue;
        std::memcpy(key.bytes.get(), secret, keySize);
        key.id = keyIdOf(QByteArrayView(key.bytes.get(), keySize));
        if (key.id != id)
            continue;
        key.madeAtNs = QByteArray(static_cast<const char *>(g_hash_table_lookup(attributes.get(), "made-at")))
                           .toLongLong();
        key.imported = qstrcmp(static_cast<const char *>(g_hash_table_lookup(attributes.get(), "origin")),
                               importedOrigin) == 0;
        keys.push_back(std::move(key));
    }
    return keys;
}

void SecretServiceKeys::keep(const std::vector<const StoredKey *> &keys)
{
    QStringList written;
    try {
        for (const StoredKey *key : keys) {
            store(*key);
            written.append(key->id);
            if (!holds(key->id, key->bytes.get()))
                throw StoreError(
                    Texts::tr("The system keyring gave back another key than the key %1 it was given")
                        .arg(key->id));
        }
    } catch (const StoreError &) {
        for (const QString &id : std::as_const(written)) {
            try {
                removeKey(id);
            } catch (const StoreError &) {
                // A key that stays behind is a key of this user, and harms nothing.
            }
        }
        throw;
    }
}

void SecretServiceKeys::store(const StoredKey &key)
{
    const Attributes attributes = attributesOf(key.id);
    g_hash_table_insert(attributes.get(), g_strdup("made-at"),
                        g_strdup(QByteArray::number(key.madeAtNs).constData()));
    g_hash_table_insert(attributes.get(), g_strdup("origin"),
                        g_strdup(key.imported ? importedOrigin : ownOrigin));
    const ValuePtr value(libsecret().secret_value_new(reinterpret_cast<const gchar *>(key.bytes.get()),
                                                      keySize, keyContentType));
    GError *error = nullptr;
    const bool stored = libsecret().secret_service_store_sync(
        m_service, &keySchema, attributes.get(), SECRET_COLLECTION_DEFAULT,
        Texts::tr("Vantrel key %1").arg(key.id).toUtf8().constData(), value.get(), m_cancellable, &error);
    const ErrorPtr owned(error);
    if (!stored)
        throw keyringFailure(Texts::tr("to keep the key %1").arg(key.id), error);
}

bool SecretServiceKeys::holds(const QString &id, const unsigned char *bytes)
{
    GError *error = nullptr;
    const ValuePtr value(libsecret().secret_service_lookup_sync(m_service, &keySchema, attributesOf(id).get(),
                                                                m_cancellable, &error));
    const ErrorPtr owned(error);
    if (error)
        throw keyringFailure(Texts::tr("to give the key %1").arg(id), error);
    return value && sameKey(value.get(), bytes);
}

void SecretServiceKeys::removeKey(const QString &id)
{
    GError *error = nullptr;
    libsecret().secret_service_clear_sync(m_service, &keySchema, attributesOf(id).get(), m_cancellable,
                                          &error);
    const ErrorPtr owned(error);
    if (error)
        throw keyringFailure(Texts::tr("to remove the key %1").arg(id), error);
}

std::optional<QByteArray> SecretServiceKeys::readSealedRing()
{
    unlockDefaultCollection();
    GError *error = nullptr;
    const ValuePtr value(libsecret().secret_service_lookup_sync(m_service, &sealedRingSchema,
                                                                attributesOf().get(), m_cancellable, &error));
    const ErrorPtr owned(error);
    if (error)
        throw keyringFailure(Texts::tr("to give the sealed key ring"), error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar *sealed = libsecret().secret_value_get(value.get(), &length);
    return QByteArray(sealed, qsizetype(length));
}

void SecretServiceKeys::keepSealedRing(QByteArrayView sealed, const std::optional<QByteArray> &replacing)
{
    requireSealedRing(readSealedRing(), replacing);
    const ValuePtr value(libsecret().secret_value_new(sealed.data(), gssize(sealed.size()), keyContentType));
    GError *error = nullptr;
    // The service replaces the item of the same attributes: the old ring or the new one is kept.
    const bool stored = libsecret().secret_service_store_sync(
        m_service, &sealedRingSchema, attributesOf().get(), SECRET_COLLECTION_DEFAULT,
        Texts::tr("Vantrel key ring, sealed with the master passphrase").toUtf8().constData(), value.get(),
        m_cancellable, &error);
    const ErrorPtr owned(error);
    if (!stored)
        throw keyringFailure(Texts::tr("to keep the sealed key ring"), error);
    if (readSealedRing() != sealed)
        throw StoreError(Texts::tr("The system keyring gave back another sealed key ring than it was given"));
}

void SecretServiceKeys::removeSealedRing(const QByteArray &replacing)
{
    requireSealedRing(readSealedRing(), replacing);
    GError *error = nullptr;
    libsecret().secret_service_clear_sync(m_service, &sealedRingSchema, attributesOf().get(), m_cancellable,
                                          &error);
    const ErrorPtr owned(error);
    if (error)
        throw keyringFailure(Texts::tr("to remove the sealed key ring"), error);
}

} // namespace vantrel
