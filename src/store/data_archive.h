// The whole data of a program folder (Config.ini and Config/) with the keys its passwords need, in
// one file sealed with a passphrase: the way to move the data to another machine or user.
#pragma once

#include "catalogue.h"
#include "protected_values.h"

#include <QStringList>

namespace vantrel {

struct ArchiveSummary
{
    int files = 0;
    QStringList keyIds;        // keys carried in the archive
    QStringList missingKeyIds; // keys the passwords use that the ring lacked when it was written
};

// One folder or file of the data, by its path relative to the program folder: "Config.ini",
// "Config" and what is below it.
struct ArchiveItem
{
    char kind = 'F'; // 'D' for a folder, 'F' for a file
    QString path;    // with "/"
    QByteArray bytes;
    bool operator==(const ArchiveItem &) const = default;
};

// What an archive holds once unsealed: the keys, then the folders and files, each folder before
// what it holds.
struct ArchiveContent
{
    std::vector<UserKey::Member> keys;
    QList<ArchiveItem> items;
};

// The content's bytes, and back. Parsing trusts nothing: it throws StoreError when the bytes are
// damaged or a path is not a plain one below Config.ini and Config/.
QByteArray archiveContent(const ArchiveContent &content);
ArchiveContent parseArchiveContent(QByteArrayView content);

// Writes the archive of the catalogue's program folder to path (private to the user, atomically).
// Throws StoreError; a file in the data that is not a regular file or folder is refused.
ArchiveSummary writeDataArchive(Catalogue &catalogue, const ProtectedValues &protection, const QString &path,
                                const QString &passphrase);

// Unpacks an archive into programFolder, which must hold no data yet (no Config.ini, no file in
// Config/), and then adds its keys to the ring. The caller holds the folder's lock. Everything is
// read and checked before anything is written: a wrong passphrase, a damaged file or one of another
// kind writes nothing. The data is staged in the folder and put in place as one change
// (changeStagingFolder); a folder that holds exactly the archive's data already (a restore cut off
// before its keys) only gets the keys.
ArchiveSummary restoreDataArchive(const QString &path, const QString &passphrase,
                                  const QString &programFolder, UserKey &ring);

// Whether a program folder holds data: Config.ini, or anything in Config/.
bool holdsData(const QString &programFolder);

} // namespace vantrel
