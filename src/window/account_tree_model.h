// The store's account tree as an item model for TreeV1: groups at the top level, their entries
// below, read straight from the tree and kept in step with it through the tree's notices.
#pragma once

#include "account_tree.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <functional>

namespace vantrel {

class AccountTreeModel final : public QAbstractItemModel, public TreeListener
{
    Q_OBJECT

public:
    using IconProvider = std::function<QIcon(int imageNumber)>;
    // Decides on a name typed in place; changes the tree through AccountTree::rename when it
    // accepts, and says whether it did. It runs inside the window's error guard.
    using RenameHandler = std::function<bool(TreeNode &node, const QString &name)>;
    // Carries out a drop the model accepted; the tree's notices then move the rows.
    using DropHandler = std::function<void(TreeNode &moved, TreeNode *target)>;

    enum Role
    {
        // The image number a node shows while it is selected.
        SelectedImageRole = Qt::UserRole + 1,
    };

    // The model becomes the tree's listener for as long as it lives; the tree must outlive it.
    AccountTreeModel(AccountTree &tree, IconProvider icons, QObject *parent = nullptr);
    ~AccountTreeModel() override;
    Q_DISABLE_COPY_MOVE(AccountTreeModel)

    static QString nodeMimeType();

    AccountTree &tree() const { return m_tree; }
    QModelIndex indexOf(const TreeNode *node) const;
    TreeNode *nodeAt(const QModelIndex &index) const;

    // Names can be edited in place only while this is on; the window lifts it for a rename.
    void setRenameAllowed(bool allowed) { m_renameAllowed = allowed; }
    bool isRenameAllowed() const { return m_renameAllowed; }
    void setRenameHandler(RenameHandler handler) { m_renameHandler = std::move(handler); }
    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }

    // The node carried by mime data this model made, while no node has left the tree since.
    TreeNode *draggedNode(const QMimeData *data) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // DecorationRole gives an icon whose Selected mode shows the selected image, so a plain view
    // shows image 1 on a selected group without a delegate of its own.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Hands the name to the rename handler; the tree itself is changed only by the handler.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    // Calls the drop handler and returns false: the rows move through the tree's notices, so the
    // view must not remove the dragged row as it would after an accepted move.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    void treeAboutToBeReset() override;
    void treeReset() override;
    void nodeAboutToBeInserted(const TreeNode *parent, int index) override;
    void nodeInserted(const TreeNode &node) override;
    void nodeAboutToBeRemoved(const TreeNode &node) override;
    void nodeRemoved(const TreeNode *parent, int index) override;
    void nodeAboutToBeMoved(const TreeNode &node, const TreeNode *newParent, int destination) override;
    void nodeMoved(const TreeNode &node) override;
    void nodeChanged(const TreeNode &node) override;

    QIcon nodeIcon(const TreeNode &node) const;
    // The node a drop at (row, parent) lands on; none between rows or on empty space.
    TreeNode *dropTarget(int row, const QModelIndex &parent) const;

    AccountTree &m_tree;
    IconProvider m_icons;
    RenameHandler m_renameHandler;
    DropHandler m_dropHandler;
    bool m_renameAllowed = false;
    // Counts removals and rebuilds, so a drag that began before one is refused.
    quint64 m_removals = 0;
    // Icons by (image, selected image), made once each.
    mutable QHash<std::pair<int, int>, QIcon> m_iconCache;
};

} // namespace vantrel
