#include "regular_file.h"

#include "file_descriptor.h"
#include "texts.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

QString notRegularReason()
{
    return Texts::tr("It is not a regular file.");
}

// A descriptor of the regular file at path, opened for reading, and its size in size; -1 when it is
// missing, cannot be opened, or is anything else: a link is not followed, a FIFO not waited on.
int openRegularFile(const QString &path, qint64 &size)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    struct stat info = {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    size = info.st_size;
    return fd;
}

} // namespace

FileBytes readRegularFile(const QString &path, Links links)
{
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | noFollow));
    if (!file.isOpen()) {
        if (errno == ENOENT)
            return {};
        return {true, {}, errno == ELOOP ? notRegularReason() : systemReason(errno)};
    }
    struct stat info = {};
    if (::fstat(file.get(), &info) != 0)
        return {true, {}, systemReason(errno)};
    if (!S_ISREG(info.st_mode))
        return {true, {}, notRegularReason()};

    // One byte more than the file holds, so that the read which finds its end needs no new room.
    FileBytes result{true, QByteArray(qsizetype(info.st_size) + 1, Qt::Uninitialized), std::nullopt};
    qsizetype done = 0;
    for (;;) {
        // A file that grows while it is read is read on to its end.
        if (done == result.bytes.size())
            result.bytes.resize(done + 4096 + done / 2);
        const ssize_t got =
            ::read(file.get(), result.bytes.data() + done, size_t(result.bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {true, {}, systemReason(errno)};
        if (got == 0)
            break;
        done += got;
    }
    result.bytes.truncate(done);
    return result;
}

void forEachPieceOfRegularFile(const QString &path, qsizetype pieceSize, qsizetype overlap,
                               const std::function<void(QByteArrayView)> &visit)
{
    qint64 size = 0;
    const FileDescriptor file(openRegularFile(path, size));
    if (!file.isOpen())
        return;
    QByteArray piece(pieceSize, Qt::Uninitialized);
    qsizetype filled = 0, visited = 0; // visited: how much of the piece the last visit saw
    for (;;) {
        const ssize_t got = ::read(file.get(), piece.data() + filled, size_t(piece.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return;
        filled += got;
        if (got > 0 && filled < piece.size())
            continue;
        if (filled > visited)
            visit(QByteArrayView(piece).first(filled));
        if (got == 0)
            return;
        // The piece is full: its last bytes begin the next.
        const qsizetype kept = std::min(overlap, filled);
        std::memmove(piece.data(), piece.constData() + filled - kept, size_t(kept));
        filled = visited = kept;
    }
}

FolderNames listFolder(const QString &path)
{
    FileDescriptor folder(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) {
        if (errno == ENOENT)
            return {};
        return {true, {}, errno == ELOOP ? notAFolderReason() : systemReason(errno)};
    }
    DIR *listing = ::fdopendir(folder.get());
    if (!listing)
        return {true, {}, systemReason(errno)};
    folder.release(); // closedir closes it
    FolderNames result{true, {}, std::nullopt};
    int error = 0;
    // readdir tells its end from its failure only by errno.
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(listing);
        if (!entry) {
            error = errno;
            break;
        }
        const QString name = QFile::decodeName(entry->d_name);
        if (name != u"." && name != u"..")
            result.names.append(name);
    }
    ::closedir(listing);
    if (error != 0)
        return {true, {}, systemReason(error)};
    result.names.sort();
    return result;
}

bool pathExists(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool fileHolds(const QString &path, QByteArrayView bytes)
{
    qint64 size = 0;
    const FileDescriptor file(openRegularFile(path, size));
    if (!file.isOpen() || size != bytes.size())
        return false;
    // Compared piece by piece, up to the first difference: a save that changed something is not
    // kept waiting for the whole old file to be read.
    constexpr size_t pieceSize = 64 * 1024;
    const std::unique_ptr<char[]> piece(new char[pieceSize]);
    qsizetype compared = 0;
    for (;;) {
        const ssize_t got = ::read(file.get(), piece.get(), pieceSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0 && compared == bytes.size();
        if (got > bytes.size() - compared ||
            std::memcmp(piece.get(), bytes.data() + compared, size_t(got)) != 0)
            return false;
        compared += got;
    }
}

std::optional<QString> notRegularFile(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    return notRegularReason();
}

QString notAFolderReason()
{
    return Texts::tr("It is not a folder.");
}

} // namespace vantrel
