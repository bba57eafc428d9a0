// What is wrong with a data folder, found without changing anything in it.
#pragma once

#include "catalogue.h"
#include "protected_values.h"

namespace vantrel {

// One line per finding, in the order found; empty when the folder is sound.
QStringList checkDataFolder(Catalogue &catalogue, const ProtectedValues &protection);

} // namespace vantrel
