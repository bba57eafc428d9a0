// The tree of groups and entries: the only copy, shown by the window through a model that listens
// to its changes.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

// The entry types; each number is also the entry's picture and its stored "Img".
enum class EntryType
{
    Site = 2,
    Bank = 3,
    General = 4,
    Trade = 15
};

constexpr int imageOf(EntryType type)
{
    return int(type);
}

// The type a picture number stands for; none for a number that names no type (an old catalogue's
// "Img" may hold any number).
std::optional<EntryType> entryTypeOf(int image);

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
    // The type of an entry whose picture names one; none for a group.
    std::optional<EntryType> entryType() const { return m_parent ? entryTypeOf(m_image) : std::nullopt; }
    TreeNode *parent() const { return m_parent; }
    // Position among the parent's children, or among the groups.
    int index() const { return m_index; }
    const std::vector<std::unique_ptr<TreeNode>> &children() const { return m_children; }
    // False for a new entry that has no section in the catalogue yet.
    bool isSaved() const { return m_saved; }

private:
    friend class AccountTree;

    QString m_name;
    int m_image = 0;
    int m_selectedImage = 0;
    TreeNode *m_parent = nullptr;
    int m_index = 0;
    bool m_saved = true;
    std::vector<std::unique_ptr<TreeNode>> m_children;
};

// Told of every change of the tree, before and after, as item models need it. A null parent
// stands for the top level.
class TreeListener
{
public:
    virtual ~TreeListener() = default;
    virtual void treeAboutToBeReset() = 0;
    virtual void treeReset() = 0;
    virtual void nodeAboutToBeInserted(const TreeNode *parent, int index) = 0;
    virtual void nodeInserted(const TreeNode &node) = 0;
    virtual void nodeAboutToBeRemoved(const TreeNode &node) = 0;
    virtual void nodeRemoved(const TreeNode *parent, int index) = 0;
    // destination counts positions before the node leaves its place, as QAbstractItemModel does.
    virtual void nodeAboutToBeMoved(const TreeNode &node, const TreeNode *newParent, int destination) = 0;
    virtual void nodeMoved(const TreeNode &node) = 0;
    virtual void nodeChanged(const TreeNode &node) = 0;
};

class AccountTree
{
public:
    AccountTree() = default;
    Q_DISABLE_COPY_MOVE(AccountTree)

    void setListener(TreeListener *listener) { m_listener = listener; }

    const std::vector<std::unique_ptr<TreeNode>> &groups() const { return m_groups; }
    bool isEmpty() const { return m_groups.empty(); }
    int nodeCount() const;
    // The group of that name, or its entry of that name when entry is given; names as they stand.
    TreeNode *find(const QString &group, const QString &entry = QString()) const;

    // Replaces every node with what fill appends, announced as one reset.
    void rebuild(const std::function<void(AccountTree &)> &fill);

    TreeNode *appendGroup(const QString &name);
    // image is the entry's stored picture, which names its type when it is one of the types.
    TreeNode *appendEntry(TreeNode &group, const QString &name, int image, bool saved = true);
    void remove(TreeNode &node);
    // Puts node before position destination among newParent's children (the groups for null),
    // counted before node leaves its place. A move to where the node already stands does nothing.
    void move(TreeNode &node, TreeNode *newParent, int destination);
    void rename(TreeNode &node, const QString &name);
    void markSaved(TreeNode &entry);

    // Calls visit(node) for every node in display order: a group, then its entries.
    template <typename Visit> void forEachNode(Visit visit) const
    {
        for (const auto &group : m_groups) {
            visit(*group);
            for (const auto &entry : group->m_children)
                visit(*entry);
        }
    }

private:
    std::vector<std::unique_ptr<TreeNode>> &siblingsIn(TreeNode *parent);
    static void renumber(std::vector<std::unique_ptr<TreeNode>> &siblings, size_t from);
    TreeNode *insert(TreeNode *parent, std::unique_ptr<TreeNode> node);

    std::vector<std::unique_ptr<TreeNode>> m_groups;
    TreeListener *m_listener = nullptr;
    bool m_rebuilding = false;
};

} // namespace vantrel
