#include "account_tree.h"

namespace vantrel {

int AccountTree::nodeCount() const
{
    int count = 0;
    for (const auto &group : m_groups)
        count += 1 + int(group->m_children.size());
    return count;
}

void AccountTree::clear()
{
    m_groups.clear();
}

TreeNode *AccountTree::appendGroup(const QString &name)
{
    auto group = std::make_unique<TreeNode>(name, TreeImage::Group, TreeImage::GroupSelected, nullptr);
    group->m_index = int(m_groups.size());
    m_groups.push_back(std::move(group));
    return m_groups.back().get();
}

TreeNode *AccountTree::appendEntry(TreeNode &group, const QString &name, int type)
{
    auto entry = std::make_unique<TreeNode>(name, type, type, &group);
    entry->m_index = int(group.m_children.size());
    group.m_children.push_back(std::move(entry));
    return group.m_children.back().get();
}

} // namespace vantrel
