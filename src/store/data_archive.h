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

// Writes the archive of the catalogue's program folder to path (private to the user, atomically).
// Throws StoreError; a file in the data that is not a regular file or folder is refused.
ArchiveSummary writeDataArchive(Catalogue &catalogue, const ProtectedValues &protection, const QString &path,
                                const QString &passphrase);

// Unpacks an archive into programFolder, which must hold no data yet (no Config.ini, no file in
// Config/), and adds its keys to the ring. Everything is read and checked before anything is
// written: a wrong passphrase, a damaged file or one of another kind writes nothing.
ArchiveSummary restoreDataArchive(const QString &path, const QString &passphrase,
                                  const QString &programFolder, UserKey &ring);

// Whether a program folder holds data: Config.ini, or anything in Config/.
bool holdsData(const QString &programFolder);

} // namespace vantrel
