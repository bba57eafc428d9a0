// Reading the program's files safely: a file put in place by someone else (a link, a FIFO, a
// device, a folder) is refused, never read through or waited on.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vantrel {

// Whether a link in the file's place is followed: yes for a file the user chose, never for the
// program's own data files.
enum class Links
{
    Refuse,
    Follow
};

struct FileBytes
{
    bool exists = false;
    QByteArray bytes;
    std::optional<QString> failure; // why a file that exists could not be read
};

// Reads the whole file when it is a regular file, opened without blocking.
FileBytes readRegularFile(const QString &path, Links links = Links::Refuse);

// Hands a regular file over in pieces of at most pieceSize bytes, each but the first starting with
// the last overlap bytes of the one before, so that a search finds whatever is no longer than that
// within one piece, while the file is never held whole; what is no regular file, or cannot be read,
// gives nothing more.
void forEachPieceOfRegularFile(const QString &path, qsizetype pieceSize, qsizetype overlap,
                               const std::function<void(QByteArrayView)> &visit);

struct FolderNames
{
    bool exists = false;
    QStringList names;              // sorted, "." and ".." left out
    std::optional<QString> failure; // why a folder that exists could not be listed
};

// Lists a folder with calls that report their errors: a listing cut short by a failing disk must
// not pass for a short folder. A link in the folder's place is refused, not followed.
FolderNames listFolder(const QString &path);

// Whether the regular file at path holds exactly bytes: a write of them would change nothing.
bool fileHolds(const QString &path, QByteArrayView bytes);

// Whether anything, a dangling link included, stands at path.
bool pathExists(const QString &path);

// The reason a file at path may not be replaced: something other than a regular file stands there.
std::optional<QString> notRegularFile(const QString &path);

// The reason given when something else stands where a folder of the program's should be.
QString notAFolderReason();

} // namespace vantrel
