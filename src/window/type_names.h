// The names the window gives the entry types: the new-entry box's caption and the type button's.
#pragma once

#include "account_tree.h"

#include <QString>

namespace vantrel {

QString typeName(EntryType type);

} // namespace vantrel
