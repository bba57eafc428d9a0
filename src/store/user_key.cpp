// The key file: opened without following links, used only when private to its owner, created once
// and never replaced.
#include "user_key.h"

#include "data_folder.h"
#include "file_descriptor.h"
#include "store_error.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr char keyFileName[] = "user.key";

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

StoreError notPrivate(const QString &path)
{
    return StoreError(QStringLiteral("The key file %1 is not private to this user").arg(native(path)));
}

StoreError cannotCreateKey(const QString &path, int error)
{
    return StoreError(
        QStringLiteral("Cannot create the key file %1: %2").arg(native(path), systemReason(error)));
}

// The folder decides who may put a key file in it, so others must not be able to write there.
void checkFolder(int folder, const QString &path)
{
    struct stat info = {};
    if (::fstat(folder, &info) != 0)
        throw StoreError(
            QStringLiteral("Cannot open the key folder %1: %2").arg(native(path), systemReason(errno)));
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw StoreError(QStringLiteral("The key folder %1 is not private to this user").arg(native(path)));
}

// Reads the key file into key. False when there is none; throws when it is not a private regular
// file of this user with exactly a key's length.
bool readKeyFile(int folder, const QString &path, unsigned char *key)
{
    // O_NONBLOCK: a FIFO put in place of the key must be refused, not waited on.
    const FileDescriptor file(::openat(folder, keyFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) {
        if (errno == ENOENT)
            return false;
        if (errno == ELOOP) // a link where the key file should be
            throw notPrivate(path);
        throw StoreError(
            QStringLiteral("Cannot read the key file %1: %2").arg(native(path), systemReason(errno)));
    }
    struct stat info = {};
    if (::fstat(file.get(), &info) != 0)
        throw StoreError(
            QStringLiteral("Cannot read the key file %1: %2").arg(native(path), systemReason(errno)));
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw notPrivate(path);
    if (info.st_size != UserKey::Size)
        throw StoreError(QStringLiteral("The key file %1 is damaged").arg(native(path)));

    qsizetype done = 0;
    while (done < UserKey::Size) {
        const ssize_t got = ::read(file.get(), key + done, size_t(UserKey::Size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw StoreError(QStringLiteral("Cannot read the key file %1: %2")
                                 .arg(native(path), systemReason(got < 0 ? errno : EIO)));
        done += got;
    }
    return true;
}

bool writeAll(int fd, const unsigned char *bytes, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd, bytes + done, size_t(size - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        done += wrote;
    }
    return true;
}

// Writes a new key beside the key file and links it into place. link() never replaces an existing
// file, so when two processes race, the first key stays and the loser reads it: every value is then
// written with the one key that remains.
void createKeyFile(int folder, const QString &path, unsigned char *key)
{
    unsigned char unique[8];
    randombytes_buf(unique, sizeof unique);
    char uniqueHex[2 * sizeof unique + 1];
    sodium_bin2hex(uniqueHex, sizeof uniqueHex, unique, sizeof unique);
    const QByteArray tempName = QByteArray(".") + keyFileName + '-' + uniqueHex;

    const FileDescriptor temp(
        ::openat(folder, tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!temp.isOpen())
        throw cannotCreateKey(path, errno);

    randombytes_buf(key, UserKey::Size);
    int failure = 0;
    // fchmod: the umask must not leave the mode short of the 0600 the reader checks for.
    if (::fchmod(temp.get(), 0600) != 0 || !writeAll(temp.get(), key, UserKey::Size) ||
        ::fsync(temp.get()) != 0 || ::linkat(folder, tempName.constData(), folder, keyFileName, 0) != 0)
        failure = errno;
    ::unlinkat(folder, tempName.constData(), 0);
    ::fsync(folder); // makes the new name durable; a failure here loses nothing that was read

    if (failure == EEXIST) {
        if (!readKeyFile(folder, path, key))
            throw cannotCreateKey(path, ENOENT);
    } else if (failure != 0) {
        throw cannotCreateKey(path, failure);
    }
}

} // namespace

UserKey::UserKey(QString folder) : m_folder(std::move(folder)) {}

UserKey::~UserKey() = default;

void UserKey::SecureFree::operator()(unsigned char *bytes) const
{
    sodium_free(bytes); // zeroes the key before the memory is released
}

QString UserKey::defaultFolder()
{
    return userDataFolder();
}

QString UserKey::filePath() const
{
    return m_folder + u'/' + QLatin1StringView(keyFileName);
}

QByteArrayView UserKey::key() const
{
    return load(Missing::Create);
}

QByteArrayView UserKey::existingKey() const
{
    try {
        return load(Missing::Fail);
    } catch (const StoreError &) {
        return {};
    }
}

QByteArrayView UserKey::load(Missing missing) const
{
    const std::lock_guard lock(m_mutex);
    if (m_key)
        return QByteArrayView(m_key.get(), Size);

    if (!startSodium())
        throw StoreError(QStringLiteral("The cryptography library could not be started"));
    if (m_folder.isEmpty())
        throw StoreError(QStringLiteral("There is no data folder for the key file"));
    const QString path = filePath();
    const QByteArray folderName = QFile::encodeName(m_folder);
    if (missing == Missing::Create && !makePrivateFolders(folderName))
        throw StoreError(
            QStringLiteral("Cannot create the key folder %1: %2").arg(native(m_folder), systemReason(errno)));

    const FileDescriptor folder(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        if (errno == ENOENT)
            throw StoreError(QStringLiteral("There is no key file %1").arg(native(path)));
        throw StoreError(
            QStringLiteral("Cannot open the key folder %1: %2").arg(native(m_folder), systemReason(errno)));
    }
    checkFolder(folder.get(), m_folder);

    std::unique_ptr<unsigned char, SecureFree> key(static_cast<unsigned char *>(sodium_malloc(Size)));
    if (!key)
        throw StoreError(QStringLiteral("There is no memory for the key"));
    if (!readKeyFile(folder.get(), path, key.get())) {
        if (missing == Missing::Fail)
            throw StoreError(QStringLiteral("There is no key file %1").arg(native(path)));
        createKeyFile(folder.get(), path, key.get());
    }
    m_key = std::move(key);
    return QByteArrayView(m_key.get(), Size);
}

} // namespace vantrel
