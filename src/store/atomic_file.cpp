#include "atomic_file.h"

#include "regular_file.h"
#include "texts.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace vantrel {

namespace {

// Written to the temporary file's descriptor directly: QFile reports a write that the disk cut
// short ("No space left on device" after the first bytes) as an unknown error. The pieces go out
// together, as many to a call as the system takes: a file of many changed lines is not written a
// line at a time, nor copied into one buffer first.
std::optional<QString> writeAll(int fd, std::span<const QByteArrayView> pieces)
{
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const QByteArrayView piece : pieces) {
        if (!piece.isEmpty())
            vectors.push_back({const_cast<char *>(piece.data()), size_t(piece.size())});
    }
    size_t next = 0;
    while (next < vectors.size()) {
        const int count = int(std::min<size_t>(vectors.size() - next, IOV_MAX));
        const ssize_t wrote = ::writev(fd, vectors.data() + next, count);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return systemReason(wrote < 0 ? errno : EIO);
        // Past the pieces written whole, and into the one the write cut short.
        size_t done = size_t(wrote);
        while (next < vectors.size() && done >= vectors[next].iov_len)
            done -= vectors[next++].iov_len;
        if (done > 0) {
            vectors[next].iov_base = static_cast<char *>(vectors[next].iov_base) + done;
            vectors[next].iov_len -= done;
        }
    }
    return std::nullopt;
}

// A rename of unsynced data can leave an empty file after a power cut. QSaveFile syncs again when
// it commits, but ignores a failure there; this sync, before the rename, reports one.
std::optional<QString> syncToDisk(QSaveFile &file)
{
    if (!file.flush())
        return systemReason(file.errorString());
    if (::fdatasync(file.handle()) != 0)
        return systemReason(errno);
    return std::nullopt;
}

// Makes the rename itself durable. The new content is in place whatever this reports, so a
// failure here is not a failed write.
void syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The mode of the new content: an existing file's own (so a write never widens who may read it),
// else read and write for the owner alone.
mode_t modeFor(const QString &path, FileAccess access)
{
    struct stat info = {};
    if (access == FileAccess::Keep && ::lstat(QFile::encodeName(path).constData(), &info) == 0)
        return info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    return S_IRUSR | S_IWUSR;
}

} // namespace

std::optional<QString> replaceFileAtomically(const QString &path, QByteArrayView bytes, FileAccess access)
{
    return replaceFileAtomically(path, std::span(&bytes, 1), access);
}

std::optional<QString> replaceFileAtomically(const QString &path, std::span<const QByteArrayView> pieces,
                                             FileAccess access)
{
    // QSaveFile would write to the target of a link; nothing but a regular file is replaced.
    if (std::optional<QString> refused = notRegularFile(path))
        return refused;
    const mode_t mode = modeFor(path, access);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return systemReason(file.errorString());

    std::optional<QString> failure;
    // Set before the first byte is written, so the content is never readable by more people.
    if (::fchmod(file.handle(), mode) != 0)
        failure = systemReason(errno);
    if (!failure)
        failure = writeAll(file.handle(), pieces);
    if (!failure)
        failure = syncToDisk(file);
    if (failure) {
        file.cancelWriting(); // the destructor then removes the temporary file
        return failure;
    }
    if (!file.commit())
        return systemReason(file.errorString());
    syncFolderOf(path);
    return std::nullopt;
}

bool isTemporaryOf(QStringView name, QStringView fileName)
{
    constexpr qsizetype uniqueLength = 6;
    if (name.size() != fileName.size() + 1 + uniqueLength || !name.startsWith(fileName) ||
        name[fileName.size()] != u'.')
        return false;
    const QStringView unique = name.last(uniqueLength);
    return std::all_of(unique.begin(), unique.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

} // namespace vantrel
