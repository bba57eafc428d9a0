#include "tree_editor.h"

#include "catalogue_keys.h"
#include "store_error.h"
#include "texts.h"

#include <algorithm>

namespace vantrel {

namespace {

QStringList decimalKeys(qsizetype count)
{
    QStringList keys;
    keys.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        keys.append(QString::number(i));
    return keys;
}

// With no group left out, a name's place here is the group's index in the tree, which rename
// relies on.
QStringList groupNames(const AccountTree &tree, const TreeNode *leftOut = nullptr)
{
    QStringList names;
    for (const auto &group : tree.groups()) {
        if (group.get() != leftOut)
            names.append(group->name());
    }
    return names;
}

} // namespace

QStringList listedEntryNames(const TreeNode &group, const TreeNode *added, const TreeNode *leftOut)
{
    QStringList names;
    names.reserve(qsizetype(group.children().size()));
    for (const auto &entry : group.children()) {
        if ((entry->isSaved() || entry.get() == added) && entry.get() != leftOut)
            names.append(entry->name());
    }
    return names;
}

// A group named as a section the store keeps for itself ("global") lists nothing there: its
// listing would overwrite the counter.
void requireOwnSection(const QString &group)
{
    if (isReservedSectionName(group))
        throw StoreError(Texts::tr("The group \"%1\" bears the name of a section the store keeps for itself "
                                   "and cannot hold entries; rename the group first")
                             .arg(group));
}

// Keys are positions, so the whole section is replaced: with B gone from A, B, C the listing is
// 0=A, 1=C.
void writeListing(ProfileAccess &writes, const QString &section, const QStringList &names)
{
    if (section != CatalogueKey::GroupBy)
        requireOwnSection(section);
    writes.replaceSection(section, decimalKeys(names.size()), names);
}

NameCheck TreeEditor::addGroup(const QString &name, TreeNode **added)
{
    const NameCheck check = checkName(m_tree, m_catalogue.configIni().document(), name);
    if (check != NameCheck::Accepted)
        return check;
    ProfileBatch batch(m_catalogue.configIni());
    writeListing(batch, CatalogueKey::GroupBy, groupNames(m_tree) << name);
    batch.commit();
    TreeNode *group = m_tree.appendGroup(name);
    if (added)
        *added = group;
    return check;
}

NameCheck TreeEditor::addPendingEntry(TreeNode &group, const QString &name, EntryType type, TreeNode **added)
{
    // Refused at once, since a listing for this group could not be written later.
    requireOwnSection(group.name());
    const NameCheck check = checkName(m_tree, m_catalogue.configIni().document(), name);
    if (check != NameCheck::Accepted)
        return check;
    TreeNode *entry = m_tree.appendEntry(group, name, imageOf(type), false);
    if (added)
        *added = entry;
    return check;
}

void TreeEditor::discardPendingEntry(TreeNode &entry)
{
    if (!entry.isSaved())
        m_tree.remove(entry);
}

NameCheck TreeEditor::rename(TreeNode &node, const QString &name)
{
    const NameCheck check = checkName(m_tree, m_catalogue.configIni().document(), name, &node);
    if (check != NameCheck::Accepted)
        return check;
    ProfileBatch batch(m_catalogue.configIni());
    if (node.level() == 0) {
        QStringList names = groupNames(m_tree);
        names[node.index()] = name;
        writeListing(batch, CatalogueKey::GroupBy, names);
        // Only the listing names such a group; the store's own section keeps its name.
        if (isReservedSectionName(node.name())) {
            batch.commit();
            m_tree.rename(node, name);
            return check;
        }
    } else {
        QStringList names;
        // Unsaved siblings stay out of the listing, so a name's place here can differ from the
        // entry's index in the tree.
        for (const auto &entry : node.parent()->children()) {
            if (entry->isSaved())
                names.append(entry.get() == &node ? name : entry->name());
        }
        writeListing(batch, node.parent()->name(), names);
    }
    // The node still bears its old name here, as the tree is renamed after the commit. For a
    // group, the section moved is its listing; its entries' sections go by their own names and
    // stay untouched.
    batch.renameSection(node.name(), name);
    batch.commit();
    m_tree.rename(node, name);
    return check;
}

void TreeEditor::deleteNode(TreeNode &node)
{
    ProfileBatch batch(m_catalogue.configIni());
    if (node.level() == 1) {
        const TreeNode &group = *node.parent();
        batch.EraseSection(node.name());
        writeListing(batch, group.name(), listedEntryNames(group, nullptr, &node));
    } else if (isReservedSectionName(node.name())) {
        // The section of that name belongs to the store, so only the group's line in the listing
        // goes.
        writeListing(batch, CatalogueKey::GroupBy, groupNames(m_tree, &node));
    } else {
        // The entries to erase come from the group's section, so they must be read before that
        // section is erased below.
        for (const QString &key : batch.ReadSection(node.name()))
            batch.EraseSection(batch.ReadString(node.name(), key, QString()));
        batch.EraseSection(node.name());
        writeListing(batch, CatalogueKey::GroupBy, groupNames(m_tree, &node));
    }
    batch.commit();
    m_tree.remove(node);
    reloadKeepingUnsaved();
}

void TreeEditor::reloadKeepingUnsaved()
{
    struct Unsaved
    {
        QString group, name;
        int image;
    };
    // Copied by value before the load, because the catalogue knows nothing of these entries and
    // the old nodes may not outlast it.
    std::vector<Unsaved> unsaved;
    m_tree.forEachNode([&unsaved](const TreeNode &node) {
        if (!node.isSaved())
            unsaved.push_back({node.parent()->name(), node.name(), node.image()});
    });
    LoadConfig(m_catalogue, m_tree);
    for (const Unsaved &entry : unsaved) {
        for (const auto &group : m_tree.groups()) {
            // Each entry goes back to the end of its group, found by name; one whose group is gone
            // is dropped.
            if (group->name() == entry.group) {
                m_tree.appendEntry(*group, entry.name, entry.image, false);
                break;
            }
        }
    }
}

// Groups are level 0 and entries level 1: an entry may be dropped on a group or an entry, a group
// only on a group.
bool TreeEditor::TreeV1DragOver(const TreeNode *target, const TreeNode *selected)
{
    return target && selected && target->level() <= selected->level();
}

void TreeEditor::TreeV1DragDrop(TreeNode &moved, TreeNode *target)
{
    if (!TreeV1DragOver(target, &moved))
        return;
    TreeNode *oldParent = moved.parent();
    const int oldIndex = moved.index();
    // An entry dropped on a group goes to that group's end; a node dropped on its own level goes
    // to the target's place.
    if (moved.level() > target->level())
        m_tree.move(moved, target, int(target->children().size()));
    else
        m_tree.move(moved, target->parent(), target->index());
    try {
        SaveDrop();
    } catch (...) {
        // The place is counted with the node still in the list. Moved from 2 to 0 under one
        // parent, it now stands before its old place, so it goes back with 3; moved from 0 to 2,
        // it goes back with 0.
        const int destination =
            moved.parent() == oldParent && moved.index() < oldIndex ? oldIndex + 1 : oldIndex;
        m_tree.move(moved, oldParent, destination);
        throw;
    }
}

void TreeEditor::SaveDrop()
{
    ProfileBatch batch(m_catalogue.configIni());
    // Every listing is written: their keys are made once, not once a listing.
    const QStringList groups = groupNames(m_tree);
    qsizetype longest = groups.size();
    for (const auto &group : m_tree.groups())
        longest = std::max(longest, qsizetype(group->children().size()));
    const QStringList keys = decimalKeys(longest);
    batch.replaceSection(CatalogueKey::GroupBy, keys.first(groups.size()), groups);
    // Groups mostly hold as many entries as the one before: the keys of that count are made once.
    QStringList listingKeys;
    for (const auto &group : m_tree.groups()) {
        const QStringList names = listedEntryNames(*group);
        if (isReservedSectionName(group->name()) && names.isEmpty())
            continue;
        requireOwnSection(group->name());
        if (listingKeys.size() != names.size())
            listingKeys = keys.first(names.size());
        batch.replaceSection(group->name(), listingKeys, names);
    }
    batch.commit();
}

} // namespace vantrel
