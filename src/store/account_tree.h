// The tree of groups and entries: the only copy, shown by the window through a model.
#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace vantrel {

// The entry types; each number is also the entry's picture and its stored "Img".
namespace EntryType {
constexpr int Site = 2;
constexpr int Bank = 3;
constexpr int General = 4;
constexpr int Trade = 15;
} // namespace EntryType

namespace TreeImage {
constexpr int Group = 0;
constexpr int GroupSelected = 1;
} // namespace TreeImage

class TreeNode
{
public:
    TreeNode(QString name, int image, int selectedImage, TreeNode *parent)
        : m_name(std::move(name)), m_image(image), m_selectedImage(selectedImage), m_parent(parent)
    {
    }
    Q_DISABLE_COPY_MOVE(TreeNode)

    const QString &name() const { return m_name; }
    int image() const { return m_image; }
    int selectedImage() const { return m_selectedImage; }
    // 0 for a group, 1 for an entry.
    int level() const { return m_parent ? 1 : 0; }
    TreeNode *parent() const { return m_parent; }
    // Position among the parent's children, or among the groups.
    int index() const { return m_index; }
    const std::vector<std::unique_ptr<TreeNode>> &children() const { return m_children; }

private:
    friend class AccountTree;

    QString m_name;
    int m_image = 0;
    int m_selectedImage = 0;
    TreeNode *m_parent = nullptr;
    int m_index = 0;
    std::vector<std::unique_ptr<TreeNode>> m_children;
};

class AccountTree
{
public:
    AccountTree() = default;
    Q_DISABLE_COPY_MOVE(AccountTree)

    const std::vector<std::unique_ptr<TreeNode>> &groups() const { return m_groups; }
    bool isEmpty() const { return m_groups.empty(); }
    int nodeCount() const;

    void clear();
    TreeNode *appendGroup(const QString &name);
    TreeNode *appendEntry(TreeNode &group, const QString &name, int type);

    // Calls visit(node) for every node in display order: a group, then its entries.
    template <typename Visit>
    void forEachNode(Visit visit) const
    {
        for (const auto &group : m_groups) {
            visit(*group);
            for (const auto &entry : group->m_children)
                visit(*entry);
        }
    }

private:
    std::vector<std::unique_ptr<TreeNode>> m_groups;
};

} // namespace vantrel
