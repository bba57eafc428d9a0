// The tree commands of the store: new group, rename, delete and move by drop. Each writes its
// change to the catalogue in one atomic replace, and changes the tree only once that succeeded.
#pragma once

#include "catalogue.h"
#include "name_rules.h"

namespace vantrel {

// The names a group's section lists: its saved entries in tree order, with added counted as
// saved and left out omitted.
QStringList listedEntryNames(const TreeNode &group, const TreeNode *added = nullptr,
                             const TreeNode *leftOut = nullptr);

// Writes a listing ("GroupBy", or a group's section) whole: keys "0" to "k-1" naming names, in
// place of whatever keys it had; no section when there are no names. Keys already in that form keep
// their lines.
void writeListing(ProfileAccess &writes, const QString &section, const QStringList &names);

class TreeEditor
{
public:
    TreeEditor(Catalogue &catalogue, AccountTree &tree) : m_catalogue(catalogue), m_tree(tree) {}
    Q_DISABLE_COPY_MOVE(TreeEditor)

    // A new last group; it gets no section until one of its entries is saved.
    NameCheck addGroup(const QString &name, TreeNode **added = nullptr);
    // A new last entry of group that stands in the tree only, unsaved, until the entry store saves it.
    NameCheck addPendingEntry(TreeNode &group, const QString &name, EntryType type,
                              TreeNode **added = nullptr);
    // Takes an entry that was never saved out of the tree; nothing of it is on disk to erase. A saved
    // entry stays: only deleteNode removes those.
    void discardPendingEntry(TreeNode &entry);
    // The node's name and its section's header; keys and values stay as they are.
    NameCheck rename(TreeNode &node, const QString &name);
    // An entry with its section, or a group with the sections of every entry listed under it; then
    // the tree is read again from the catalogue. Entries not saved yet stay in their groups.
    void deleteNode(TreeNode &node);

    // Whether selected may be dropped on target: never a group on an entry.
    static bool TreeV1DragOver(const TreeNode *target, const TreeNode *selected);
    // Moves moved onto target: an entry dropped on a group becomes its last entry; otherwise it
    // goes before target. Then the whole order is written back.
    void TreeV1DragDrop(TreeNode &moved, TreeNode *target);
    // Writes "GroupBy" and every group's listing from the tree.
    void SaveDrop();

private:
    void reloadKeepingUnsaved();

    Catalogue &m_catalogue;
    AccountTree &m_tree;
};

} // namespace vantrel
