/*
 * Keeps the two-level tree of groups and entries and tells an optional listener about its changes.
 * Parents own their children through unique_ptr, and each node stores its own position, so every
 * insertion, removal and move has to keep m_index equal to the node's place in its list.
 */
#include "account_tree.h"

namespace vantrel {

std::optional<EntryType> entryTypeOf(int image)
{
    for (const EntryType type : {EntryType::Site, EntryType::Bank, EntryType::General, EntryType::Trade}) {
        if (image == imageOf(type))
            return type;
    }
    return std::nullopt;
}

int AccountTree::nodeCount() const
{
    int count = 0;
    for (const auto &group : m_groups)
        count += 1 + int(group->m_children.size());
    return count;
}

// An empty entry name returns the group itself. When several groups share the name, the search for
// an entry goes on through the later ones.
TreeNode *AccountTree::find(const QString &group, const QString &entry) const
{
    for (const auto &node : m_groups) {
        if (node->m_name != group)
            continue;
        if (entry.isEmpty())
            return node.get();
        for (const auto &child : node->m_children) {
            if (child->m_name == entry)
                return child.get();
        }
    }
    return nullptr;
}

std::vector<std::unique_ptr<TreeNode>> &AccountTree::siblingsIn(TreeNode *parent)
{
    return parent ? parent->m_children : m_groups;
}

// Positions before from are unaffected by the change, so they are left alone.
void AccountTree::renumber(std::vector<std::unique_ptr<TreeNode>> &siblings, size_t from)
{
    for (size_t i = from; i < siblings.size(); ++i)
        siblings[i]->m_index = int(i);
}

void AccountTree::rebuild(const std::function<void(AccountTree &)> &fill)
{
    if (m_listener)
        m_listener->treeAboutToBeReset();
    // Silences insert while fill runs, as the listener is told of a single reset instead.
    m_rebuilding = true;
    m_groups.clear();
    try {
        fill(*this);
    } catch (...) {
        // The reset is closed even on failure, to pair with the announcement above. The old nodes
        // are gone by then, and those fill had appended stay.
        m_rebuilding = false;
        if (m_listener)
            m_listener->treeReset();
        throw;
    }
    m_rebuilding = false;
    if (m_listener)
        m_listener->treeReset();
}

TreeNode *AccountTree::insert(TreeNode *parent, std::unique_ptr<TreeNode> node)
{
    auto &siblings = siblingsIn(parent);
    const bool announce = m_listener && !m_rebuilding;
    if (announce)
        m_listener->nodeAboutToBeInserted(parent, int(siblings.size()));
    node->m_index = int(siblings.size());
    siblings.push_back(std::move(node));
    TreeNode *inserted = siblings.back().get();
    if (announce)
        m_listener->nodeInserted(*inserted);
    return inserted;
}

TreeNode *AccountTree::appendGroup(const QString &name)
{
    return insert(nullptr,
                  std::make_unique<TreeNode>(name, TreeImage::Group, TreeImage::GroupSelected, nullptr));
}

TreeNode *AccountTree::appendEntry(TreeNode &group, const QString &name, int image, bool saved)
{
    auto entry = std::make_unique<TreeNode>(name, image, image, &group);
    entry->m_saved = saved;
    return insert(&group, std::move(entry));
}

void AccountTree::remove(TreeNode &node)
{
    // Copied first because the erase destroys node.
    TreeNode *parent = node.m_parent;
    const int index = node.m_index;
    if (m_listener)
        m_listener->nodeAboutToBeRemoved(node);
    auto &siblings = siblingsIn(parent);
    siblings.erase(siblings.begin() + index);
    renumber(siblings, size_t(index));
    if (m_listener)
        m_listener->nodeRemoved(parent, index);
}

void AccountTree::move(TreeNode &node, TreeNode *newParent, int destination)
{
    // Destinations count the node's own place, so for a node at 1 both 1 and 2 mean where it
    // already stands.
    if (newParent == node.m_parent && (destination == node.m_index || destination == node.m_index + 1))
        return;
    if (m_listener)
        m_listener->nodeAboutToBeMoved(node, newParent, destination);
    auto &from = siblingsIn(node.m_parent);
    const int oldIndex = node.m_index;
    // Ownership is taken out before the erase, so the node survives and references to it stay
    // valid.
    std::unique_ptr<TreeNode> moving = std::move(from[size_t(oldIndex)]);
    from.erase(from.begin() + oldIndex);
    renumber(from, size_t(oldIndex));

    auto &to = siblingsIn(newParent);
    // Removal shifted the later siblings down by one. Moving A to 3 in A, B, C leaves B, C, and
    // destination 2 puts A last. This compares the old parent, so it must precede the assignment
    // below.
    if (newParent == moving->m_parent && destination > oldIndex)
        --destination;
    moving->m_parent = newParent;
    to.insert(to.begin() + destination, std::move(moving));
    renumber(to, size_t(destination));
    if (m_listener)
        m_listener->nodeMoved(*to[size_t(destination)]);
}

void AccountTree::rename(TreeNode &node, const QString &name)
{
    node.m_name = name;
    if (m_listener)
        m_listener->nodeChanged(node);
}

// Unlike rename, this tells the listener nothing.
void AccountTree::markSaved(TreeNode &entry)
{
    entry.m_saved = true;
}

} // namespace vantrel
