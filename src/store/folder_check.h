// What is wrong with a data folder, found without changing anything in it.
#pragma once

#include "catalogue.h"
#include "protected_values.h"

namespace vantrel {

// One line per finding, in the order found; empty when the folder is sound.
QStringList checkDataFolder(Catalogue &catalogue, const ProtectedValues &protection);

// The keys a folder's passwords are protected with.
struct FolderKeys
{
    QStringList used;          // the key ids its protected values name, sorted
    bool anyProtected = false; // whether it holds a protected value at all, of any version
    QStringList unread;        // what could not be read, so may hold keys not in used
};
FolderKeys folderKeys(Catalogue &catalogue, const ProtectedValues &protection);

// Whether a save may go ahead as far as keys are concerned: the ring has a key (Ready); it is
// empty and the folder holds no protected value, so a first key loses nothing (MayCreate); or it
// is empty while passwords wait for a key that is elsewhere, and a new key would split the folder
// between two keys (Missing): only the user may decide that.
enum class KeyReadiness
{
    Ready,
    MayCreate,
    Missing
};
KeyReadiness keyReadiness(Catalogue &catalogue, const ProtectedValues &protection);

} // namespace vantrel
