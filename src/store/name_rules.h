// Which names a group or an entry may take: each name is also a catalogue section name, so it must
// be stored and read back unchanged and address no other node's section.
#pragma once

#include "account_tree.h"

namespace vantrel {

enum class NameCheck
{
    Accepted,
    Empty,
    Unstorable,
    Duplicate
};

// except is the node being renamed: its own name, in any letter case, is no duplicate.
NameCheck checkName(const AccountTree &tree, const QString &name, const TreeNode *except = nullptr);

// The notice shown for a refused name.
QString refusalNotice(NameCheck check);

} // namespace vantrel
