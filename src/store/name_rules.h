// Which names a group or an entry may take: each name is also a catalogue section name, so it must
// be stored and read back unchanged and address no other node's section.
#pragma once

#include "account_tree.h"
#include "ini_document.h"

namespace vantrel {

enum class NameCheck
{
    Accepted,
    Empty,
    Unstorable,
    Duplicate
};

// A name is free when no node of the tree and no section of the catalogue bears it, in any letter
// case or Unicode normal form: a section that no listing names (left by the old program or by
// hand) still holds its keys, and a new node would take them over. except is the node being
// renamed: its own name and section are no duplicate.
NameCheck checkName(const AccountTree &tree, const IniDocument &catalogue, const QString &name,
                    const TreeNode *except = nullptr);

// Names that look the same are the same name: compared in Unicode's composed form (NFC).
bool sameName(const QString &a, const QString &b);

// Whether a section of that name belongs to the store itself ("Global", "GroupBy"): a group the old
// program let bear such a name has no listing of its own there.
bool isReservedSectionName(const QString &name);

// The notice shown for a refused name.
QString refusalNotice(NameCheck check);

} // namespace vantrel
