// Key files: opened without following links, used only when private to their owner, each created
// once under its id and never replaced.
#include "key_files.h"

#include "atomic_file.h"
#include "change_journal.h"
#include "data_folder.h"
#include "file_descriptor.h"
#include "regular_file.h"
#include "store_error.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

// The one key file of the time before the ring; its key is a member like any other.
constexpr char olderKeyFileName[] = "user.key";
constexpr QLatin1StringView keySuffix(".key");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

StoreError notPrivate(const QString &path)
{
    return StoreError(Texts::tr("The key file %1 is not private to this user").arg(native(path)));
}

StoreError notPrivate(const QString &path, const struct stat &info)
{
    return StoreError(Texts::tr("The key file %1 is not private to this user (mode %2, owner %3): make it "
                                "private (chmod 600) and its owner this user")
                          .arg(native(path), QString::number(info.st_mode & 07777, 8).rightJustified(4, u'0'),
                               QString::number(info.st_uid)));
}

StoreError cannotCreateKey(const QString &path, int error)
{
    return StoreError(Texts::tr("Cannot create the key file %1: %2").arg(native(path), systemReason(error)));
}

StoreError cannotOpenFolder(const QString &path, int error)
{
    return StoreError(Texts::tr("Cannot open the key folder %1: %2").arg(native(path), systemReason(error)));
}

StoreError cannotReadKey(const QString &path, int error)
{
    return StoreError(Texts::tr("Cannot read the key file %1: %2").arg(native(path), systemReason(error)));
}

bool isHexId(QStringView text)
{
    return text.size() == keyIdLength && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

// "user.key" or "<id>.key": anything else in the folder (the data of an installed program,
// temporaries) is not a key.
bool isKeyFileName(const QString &name)
{
    return name == QLatin1StringView(olderKeyFileName) ||
           (name.endsWith(keySuffix) && isHexId(QStringView(name).chopped(keySuffix.size())));
}

// The folder decides who may put a key file in it, so others must not be able to write there.
void checkFolder(int folder, const QString &path)
{
    struct stat info = {};
    if (::fstat(folder, &info) != 0)
        throw cannotOpenFolder(path, errno);
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw StoreError(Texts::tr("The key folder %1 is not private to this user").arg(native(path)));
}

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Reads a key file into key and returns its modification time. Throws when it is not a private
// regular file of this user with exactly a key's length.
qint64 readKeyFile(int folder, const QByteArray &name, const QString &path, unsigned char *key)
{
    // O_NONBLOCK: a FIFO put in place of the key must be refused, not waited on.
    const FileDescriptor file(
        ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) {
        if (errno == ELOOP) // a link where the key file should be
            throw notPrivate(path);
        throw cannotReadKey(path, errno);
    }
    struct stat info = {};
    if (::fstat(file.get(), &info) != 0)
        throw cannotReadKey(path, errno);
    if (!S_ISREG(info.st_mode))
        throw notPrivate(path);
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw notPrivate(path, info);
    if (info.st_size != keySize)
        throw StoreError(Texts::tr("The key file %1 is damaged").arg(native(path)));

    qsizetype done = 0;
    while (done < keySize) {
        const ssize_t got = ::read(file.get(), key + done, size_t(keySize - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw cannotReadKey(path, got < 0 ? errno : EIO);
        done += got;
    }
    return nanoseconds(info.st_mtim);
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

// Writes a key under a temporary name beside its file, with madeAtNs as its time; the link to its
// own name comes later. Returns the temporary name, or nothing with errno set.
std::optional<QByteArray> stageKeyFile(int folder, const QByteArray &name, const unsigned char *key,
                                       qint64 madeAtNs)
{
    unsigned char unique[8];
    randombytes_buf(unique, sizeof unique);
    char uniqueHex[2 * sizeof unique + 1];
    sodium_bin2hex(uniqueHex, sizeof uniqueHex, unique, sizeof unique);
    const QByteArray tempName = '.' + name + '-' + uniqueHex;

    const FileDescriptor temp(
        ::openat(folder, tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!temp.isOpen())
        return std::nullopt;
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {time_t(madeAtNs / 1000000000), long(madeAtNs % 1000000000)}};
    // fchmod: the umask must not leave the mode short of the 0600 the reader checks for.
    if (::fchmod(temp.get(), 0600) != 0 || !writeAll(temp.get(), key, keySize) ||
        ::futimens(temp.get(), times) != 0 || ::fsync(temp.get()) != 0) {
        const int error = errno;
        ::unlinkat(folder, tempName.constData(), 0);
        errno = error;
        return std::nullopt;
    }
    return tempName;
}

// ".<id>.key-<16 hex digits>": a key written for a link that a cut-off program never made, or
// made and never cleaned up. A second copy of a key must not outlive the key.
bool isStagedKeyName(const QString &name)
{
    constexpr qsizetype uniqueDigits = 16;
    const qsizetype keyName = keyIdLength + keySuffix.size();
    return name.size() == 1 + keyName + 1 + uniqueDigits && name.startsWith(u'.') &&
           isKeyFileName(name.sliced(1, keyName)) && name[1 + keyName] == u'-' &&
           isHexId(name.sliced(1 + keyName + 1, keyIdLength)) &&
           isHexId(name.sliced(1 + keyName + 1 + keyIdLength));
}

// The record of keys being added: several keys come in with one commit point.
const QString addRecordName = QStringLiteral(".adding-keys");
// The ids of the keys that came from elsewhere, a line each: they read, and never write. Renamed
// into place by the change that adds them, from a staged copy named ".imported-keys-<16 hex>".
const QString importedRecordName = QStringLiteral(".imported-keys");
// The ring sealed with the master passphrase, in place of the key files.
const QString sealedRingName = QStringLiteral("ring.sealed");

bool isStagedImportedRecord(const QString &name)
{
    constexpr qsizetype uniqueDigits = 16;
    return name.size() == importedRecordName.size() + 1 + uniqueDigits &&
           name.startsWith(importedRecordName) && name[importedRecordName.size()] == u'-' &&
           isHexId(name.sliced(importedRecordName.size() + 1, 8)) &&
           isHexId(name.sliced(importedRecordName.size() + 9));
}

QString uniqueHex()
{
    unsigned char unique[8];
    randombytes_buf(unique, sizeof unique);
    char hex[2 * sizeof unique + 1];
    sodium_bin2hex(hex, sizeof hex, unique, sizeof unique);
    return QString::fromLatin1(hex);
}

// One program at a time adds keys or cleans up after an interrupted adding.
class FolderWriteLock final
{
public:
    explicit FolderWriteLock(int folder) : m_folder(folder) { ::flock(m_folder, LOCK_EX); }
    ~FolderWriteLock() { ::flock(m_folder, LOCK_UN); }
    Q_DISABLE_COPY_MOVE(FolderWriteLock)

private:
    int m_folder;
};

} // namespace

QString KeyFiles::filePath(const QString &id) const
{
    return m_folder + u'/' + id + keySuffix;
}

QString KeyFiles::placeOf(const QString &id) const
{
    const QStringList names = m_names.value(id);
    return native(names.isEmpty() ? filePath(id) : m_folder + u'/' + names.first());
}

void KeyFiles::finishAdding(int folder)
{
    const FolderWriteLock writing(folder);
    if (finishChange(m_folder + u'/' + addRecordName, m_folder))
        m_resolved << Texts::tr("finished adding keys to %1, which was interrupted").arg(native(m_folder));
    for (const QString &name : listFolder(m_folder).names) {
        if (!isStagedKeyName(name) && !isTemporaryOf(name, addRecordName) && !isStagedImportedRecord(name) &&
            !isTemporaryOf(name, sealedRingName))
            continue;
        const bool removed = ::unlinkat(folder, QFile::encodeName(name).constData(), 0) == 0;
        m_resolved << (removed
                           ? Texts::tr("removed %1, left by an interrupted key install")
                           : Texts::tr("%1 was left by an interrupted key install and could not be removed"))
                          .arg(native(m_folder + u'/' + name));
    }
}

std::vector<StoredKey> KeyFiles::readAll()
{
    m_names.clear();
    m_resolved.clear();
    m_skipped.clear();
    if (m_folder.isEmpty())
        throw StoreError(Texts::tr("There is no data folder for the key files"));
    const FileDescriptor folder(
        ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        if (errno != ENOENT)
            throw cannotOpenFolder(m_folder, errno);
        return {}; // no folder, no keys
    }
    checkFolder(folder.get(), m_folder);
    finishAdding(folder.get());

    QStringList names;
    DIR *listing = ::fdopendir(::dup(folder.get()));
    if (!listing)
        throw cannotOpenFolder(m_folder, errno);
    while (const dirent *entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (isKeyFileName(name))
            names.append(name);
    }
    ::closedir(listing);

    names.sort();
    const QStringList imported = importedIds();
    std::vector<StoredKey> keys;
    for (const QString &name : std::as_const(names)) {
        StoredKey key;
        key.bytes = allocateKey();
        // One bad file (copied from a stick that knows no owners) costs its own key, not the ring.
        try {
            key.madeAtNs =
                readKeyFile(folder.get(), QFile::encodeName(name), m_folder + u'/' + name, key.bytes.get());
        } catch (const StoreError &error) {
            m_skipped << Texts::tr("%1; it is left out of the key ring").arg(error.message());
            continue;
        }
        key.id = keyIdOf(QByteArrayView(key.bytes.get(), keySize));
        key.imported = imported.contains(key.id);
        m_names[key.id].append(name);
        keys.push_back(std::move(key));
    }
    return keys;
}

QStringList KeyFiles::importedIds() const
{
    const QString path = m_folder + u'/' + importedRecordName;
    const FileBytes record = readRegularFile(path);
    // Unreadable, no key could be told from this user's own: none may write.
    if (record.failure)
        throw StoreError(Texts::tr("Cannot read the key file %1: %2").arg(native(path), *record.failure));
    QStringList ids;
    for (const QByteArray &line : record.bytes.split('\n')) {
        if (isHexId(QString::fromLatin1(line)))
            ids.append(QString::fromLatin1(line));
    }
    return ids;
}

QString KeyFiles::stageImportedRecord(const QStringList &ids) const
{
    QByteArray record;
    for (const QString &id : ids)
        record += id.toLatin1() + '\n';
    const QString name = importedRecordName + u'-' + uniqueHex();
    if (const std::optional<QString> reason =
            replaceFileAtomically(m_folder + u'/' + name, record, FileAccess::OwnerOnly))
        throw StoreError(
            Texts::tr("No key was added to the key folder %1: %2").arg(native(m_folder), *reason));
    return name;
}

int KeyFiles::openForWriting() const
{
    const QByteArray folderName = QFile::encodeName(m_folder);
    if (!makePrivateFolders(folderName)) {
        const QString reason = systemReason(errno);
        throw StoreError(Texts::tr("Cannot create the key folder %1: %2").arg(native(m_folder), reason));
    }
    FileDescriptor folder(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        throw cannotOpenFolder(m_folder, errno);
    checkFolder(folder.get(), m_folder);
    return folder.release();
}

void KeyFiles::keep(const std::vector<const StoredKey *> &keys)
{
    if (keys.empty())
        return;
    const FileDescriptor folder(openForWriting());
    const FolderWriteLock writing(folder.get());

    QList<ChangeStep> links;
    QList<QByteArray> staged;
    const auto removeStaged = [&] {
        for (const QByteArray &name : std::as_const(staged))
            ::unlinkat(folder.get(), name.constData(), 0);
    };
    QStringList imported;
    for (const StoredKey *key : keys) {
        const QByteArray name = QFile::encodeName(key->id + keySuffix);
        const std::optional<QByteArray> temp =
            stageKeyFile(folder.get(), name, key->bytes.get(), key->madeAtNs);
        if (!temp) {
            const int error = errno;
            removeStaged();
            throw cannotCreateKey(filePath(key->id), error);
        }
        staged.append(*temp);
        links.append({ChangeStep::Kind::Link, QFile::decodeName(*temp), QFile::decodeName(name)});
        if (key->imported)
            imported.append(key->id);
    }
    // Imported keys are recorded as such in the same change: cut off in between, a key from
    // elsewhere would otherwise pass for this user's own.
    if (!imported.isEmpty()) {
        try {
            // A key kept here before (then sealed, now back) is already named.
            QStringList named = importedIds() + imported;
            named.removeDuplicates();
            const QString stagedRecord = stageImportedRecord(named);
            staged.append(QFile::encodeName(stagedRecord));
            links.append({ChangeStep::Kind::Rename, stagedRecord, importedRecordName});
        } catch (const StoreError &) {
            removeStaged();
            throw;
        }
    }
    // A link never replaces a file, so a key once stored under a name stays; the record makes all
    // the links one change.
    const QString record = m_folder + u'/' + addRecordName;
    try {
        commitChange(record, m_folder, links);
    } catch (const StoreError &error) {
        if (pathExists(record))
            throw StoreError(Texts::tr("Adding keys to the key folder %1 stopped halfway (%2); it is "
                                       "finished when the key folder is next read")
                                 .arg(native(m_folder), error.message()));
        removeStaged();
        throw StoreError(
            Texts::tr("No key was added to the key folder %1: %2").arg(native(m_folder), error.message()));
    }
    removeStaged();
    ::fsync(folder.get()); // a failure here loses nothing that was read
    for (const StoredKey *key : keys)
        m_names[key->id] = QStringList{key->id + keySuffix};
}

void KeyFiles::removeKey(const QString &id)
{
    const FileDescriptor folder(
        ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        throw cannotOpenFolder(m_folder, errno);
    const FolderWriteLock writing(folder.get());
    for (const QString &name : m_names.value(id)) {
        const QString path = m_folder + u'/' + name;
        // Out of the ring first: a file cut off while being overwritten must not read as a key. The
        // staged name is one the next reading removes.
        const QByteArray outside = QFile::encodeName(u'.' + id + keySuffix + u'-' + uniqueHex());
        if (::renameat(folder.get(), QFile::encodeName(name).constData(), folder.get(),
                       outside.constData()) != 0)
            throw StoreError(
                Texts::tr("Cannot remove the key file %1: %2").arg(native(path), systemReason(errno)));
        const FileDescriptor file(
            ::openat(folder.get(), outside.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
        const unsigned char zeros[keySize] = {};
        const bool overwritten =
            file.isOpen() && writeAll(file.get(), zeros, keySize) && ::fsync(file.get()) == 0;
        if (!overwritten || ::unlinkat(folder.get(), outside.constData(), 0) != 0)
            m_resolved << Texts::tr("%1, a copy of a key that is now kept elsewhere, could not be removed; "
                                    "it is removed at the next start")
                              .arg(native(m_folder + u'/' + QFile::decodeName(outside)));
    }
    m_names.remove(id);
    ::fsync(folder.get());
}

QString KeyFiles::sealedRingPath() const
{
    return m_folder + u'/' + sealedRingName;
}

std::optional<QByteArray> KeyFiles::readSealedRing()
{
    FileBytes ring = readRegularFile(sealedRingPath());
    if (ring.failure)
        throw StoreError(
            Texts::tr("Cannot read the key file %1: %2").arg(native(sealedRingPath()), *ring.failure));
    if (!ring.exists)
        return std::nullopt;
    return std::move(ring.bytes);
}

void KeyFiles::keepSealedRing(QByteArrayView sealed, const std::optional<QByteArray> &replacing)
{
    const FileDescriptor folder(openForWriting());
    const FolderWriteLock writing(folder.get());
    requireSealedRing(readSealedRing(), replacing);
    if (const std::optional<QString> reason =
            replaceFileAtomically(sealedRingPath(), sealed, FileAccess::OwnerOnly))
        throw StoreError(
            Texts::tr("Cannot create the key file %1: %2").arg(native(sealedRingPath()), *reason));
}

void KeyFiles::removeSealedRing(const QByteArray &replacing)
{
    const FileDescriptor folder(
        ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        throw cannotOpenFolder(m_folder, errno);
    const FolderWriteLock writing(folder.get());
    requireSealedRing(readSealedRing(), replacing);
    if (::unlinkat(folder.get(), QFile::encodeName(sealedRingName).constData(), 0) != 0 && errno != ENOENT)
        throw StoreError(Texts::tr("Cannot remove the key file %1: %2")
                             .arg(native(sealedRingPath()), systemReason(errno)));
    if (::fsync(folder.get()) != 0)
        throw StoreError(Texts::tr("Cannot remove the key file %1: %2")
                             .arg(native(sealedRingPath()), systemReason(errno)));
}

} // namespace vantrel
