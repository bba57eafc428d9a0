// What is wrong with a data folder, found without changing anything in it.
#pragma once

#include "catalogue.h"
#include "protected_values.h"

#include <optional>

namespace vantrel {

// One line per finding, in the order found; empty when the folder is sound. With a key ring sealed
// and not opened, whether the passwords decrypt is not checked.
QStringList checkDataFolder(Catalogue &catalogue, const ProtectedValues &protection);

// The keys a folder's passwords are protected with.
struct FolderKeys
{
    QStringList used;          // the key ids its protected values name, sorted
    bool anyProtected = false; // whether it holds a protected value at all, of any version
    QStringList unread;        // what could not be read, so may hold keys not in used
};
FolderKeys folderKeys(Catalogue &catalogue, const ProtectedValues &protection);
// The same for the tree read from the catalogue as it stands, which it does not read again.
FolderKeys folderKeys(Catalogue &catalogue, const ProtectedValues &protection, const AccountTree &tree);

// Every key id the folder's files name, found by a search of their bytes (ProtectedValues::
// keyIdsNamedIn): the ids of its passwords, and perhaps more. Nothing when a file in UTF-16 hides
// them from such a search.
std::optional<QSet<QString>> keyIdsNamedInFolder(const Catalogue &catalogue);

// Whether a save may go ahead as far as keys are concerned: the ring holds every key the folder's
// passwords use and a key of its own (Ready); it holds every key they use but none of its own (an
// empty ring, or keys restored from elsewhere), so a key of its own loses nothing (MayCreate); or a
// key the passwords use is elsewhere, and writing now would split the folder between keys
// (Missing): only the user may decide that.
enum class KeyReadiness
{
    Ready,
    MayCreate,
    Missing
};
KeyReadiness keyReadiness(const FolderKeys &keys, const UserKey &ring);
// The keys the folder's passwords use that the ring lacks.
QStringList missingKeys(const FolderKeys &keys, const UserKey &ring);

} // namespace vantrel
