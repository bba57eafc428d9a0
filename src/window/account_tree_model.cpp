// The account tree model: index arithmetic over the store's nodes, the tree's notices turned into
// the model's signals, and in-place renames and drops handed back to the window.
#include "account_tree_model.h"

#include "tree_editor.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QIconEngine>
#include <QMimeData>
#include <optional>

namespace vantrel {

namespace {

// Item views paint a selected row's icon in the Selected mode, so an icon that shows another
// picture in that mode gives a selected group its selected image in any view.
class SelectionIconEngine final : public QIconEngine
{
public:
    SelectionIconEngine(QIcon normal, QIcon selected)
        : m_normal(std::move(normal)), m_selected(std::move(selected))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Picture and mode are both chosen from the requested mode, here and in the three methods
        // below, so sizes and pixmaps match what is painted.
        iconFor(mode).paint(painter, rect, Qt::AlignCenter, modeFor(mode), state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return iconFor(mode).actualSize(size, modeFor(mode), state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return iconFor(mode).pixmap(size, 1.0, modeFor(mode), state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return iconFor(mode).availableSizes(modeFor(mode), state);
    }
    bool isNull() override { return m_normal.isNull() && m_selected.isNull(); }
    QString key() const override { return QStringLiteral("vantrel-selection"); }
    // QIcon clones its engine when a shared icon has to be changed; the copy needs both pictures
    // to keep the selected one.
    QIconEngine *clone() const override { return new SelectionIconEngine(m_normal, m_selected); }

private:
    const QIcon &iconFor(QIcon::Mode mode) const { return mode == QIcon::Selected ? m_selected : m_normal; }
    // The selected picture is shown as it is, not tinted again as a selected icon.
    static QIcon::Mode modeFor(QIcon::Mode mode) { return mode == QIcon::Selected ? QIcon::Normal : mode; }

    QIcon m_normal;
    QIcon m_selected;
};

// A dragged node as the model's mime data carries it: its address, meaningful only to the model
// that made it, in this process, while no node has been removed since.
struct DraggedNode
{
    // Node addresses mean nothing in another process, and a second model in this one may serve
    // another tree, so both are recorded beside the address.
    qint64 process = 0;
    quint64 model = 0;
    quint64 generation = 0;
    quint64 node = 0;
};

// The fields are written in the order decode reads them; a change to one needs the same change in
// the other.
QByteArray encode(const DraggedNode &dragged)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << dragged.process << dragged.model << dragged.generation << dragged.node;
    return bytes;
}

std::optional<DraggedNode> decode(const QByteArray &bytes)
{
    QDataStream in(bytes);
    DraggedNode dragged;
    in >> dragged.process >> dragged.model >> dragged.generation >> dragged.node;
    // A stream keeps its first error, so one test after the four reads catches data that ends
    // early in any of them.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return dragged;
}

} // namespace

AccountTreeModel::AccountTreeModel(AccountTree &tree, IconProvider icons, QObject *parent)
    : QAbstractItemModel(parent), m_tree(tree), m_icons(std::move(icons))
{
    m_tree.setListener(this);
}

AccountTreeModel::~AccountTreeModel()
{
    // The tree outlives the model and would otherwise send its next notice to a destroyed
    // listener.
    m_tree.setListener(nullptr);
}

QString AccountTreeModel::nodeMimeType()
{
    return QStringLiteral("application/x-vantrel-tree-node");
}

QModelIndex AccountTreeModel::indexOf(const TreeNode *node) const
{
    // A null node becomes the invalid index, Qt's name for the root. A group's missing parent
    // therefore maps to the top level without a special case, in parent() and in the notices
    // below.
    return node ? createIndex(node->index(), 0, node) : QModelIndex();
}

TreeNode *AccountTreeModel::nodeAt(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TreeNode *>(index.internalPointer()) : nullptr;
}

QModelIndex AccountTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Checks row and column against rowCount and columnCount, which keeps the subscript below
    // within the siblings.
    if (!hasIndex(row, column, parent))
        return {};
    const TreeNode *parentNode = nodeAt(parent);
    const auto &siblings = parentNode ? parentNode->children() : m_tree.groups();
    return createIndex(row, column, siblings[size_t(row)].get());
}

QModelIndex AccountTreeModel::parent(const QModelIndex &child) const
{
    const TreeNode *node = nodeAt(child);
    return node ? indexOf(node->parent()) : QModelIndex();
}

int AccountTreeModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const TreeNode *node = nodeAt(parent);
    return int(node ? node->children().size() : m_tree.groups().size());
}

int AccountTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant AccountTreeModel::data(const QModelIndex &index, int role) const
{
    const TreeNode *node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->name();
    case Qt::DecorationRole:
        return nodeIcon(*node);
    case SelectedImageRole:
        return node->selectedImage();
    default:
        return {};
    }
}

QIcon AccountTreeModel::nodeIcon(const TreeNode &node) const
{
    // Nodes with the same two image numbers share one icon. Nothing here empties the cache, so the
    // provider's first answer for a number stays in use for that pair.
    const std::pair key(node.image(), node.selectedImage());
    const auto cached = m_iconCache.constFind(key);
    if (cached != m_iconCache.constEnd())
        return *cached;
    QIcon icon;
    if (m_icons) {
        // An entry's selected image is its own image, shown untinted like a group's.
        const QIcon normal = m_icons(key.first);
        // With equal numbers the provider is asked only once. The new QIcon owns the engine.
        icon = QIcon(new SelectionIconEngine(normal, key.second == key.first ? normal : m_icons(key.second)));
    }
    m_iconCache.insert(key, icon);
    return icon;
}

Qt::ItemFlags AccountTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every node can be dragged and dropped on as far as the flags go; which pairs are allowed is
    // settled in canDropMimeData.
    Qt::ItemFlags flags =
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (m_renameAllowed)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool AccountTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TreeNode *node = nodeAt(index);
    if (!node || role != Qt::EditRole || !m_renameAllowed || !m_renameHandler)
        return false;
    // No dataChanged is emitted here: an accepted name reaches the views through the tree's rename
    // and nodeChanged.
    return m_renameHandler(*node, value.toString());
}

Qt::DropActions AccountTreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList AccountTreeModel::mimeTypes() const
{
    return {nodeMimeType()};
}

QMimeData *AccountTreeModel::mimeData(const QModelIndexList &indexes) const
{
    // The tree selects one node at a time, so a drag carries the first.
    for (const QModelIndex &index : indexes) {
        const TreeNode *node = nodeAt(index);
        if (!node)
            continue;
        DraggedNode dragged;
        dragged.process = QCoreApplication::applicationPid();
        dragged.model = quintptr(this);
        dragged.generation = m_removals;
        dragged.node = quintptr(node);
        auto *data = new QMimeData;
        data->setData(nodeMimeType(), encode(dragged));
        return data;
    }
    // With no valid index there is nothing to carry, and a view given null starts no drag.
    return nullptr;
}

TreeNode *AccountTreeModel::draggedNode(const QMimeData *data) const
{
    if (!data || !data->hasFormat(nodeMimeType()))
        return nullptr;
    const std::optional<DraggedNode> dragged = decode(data->data(nodeMimeType()));
    // All three marks must match before the address is turned into a pointer. A drag begun at
    // count 3 is refused once a removal has made it 4, even if the dragged node itself is still
    // there.
    if (!dragged || dragged->process != QCoreApplication::applicationPid() ||
        dragged->model != quintptr(this) || dragged->generation != m_removals)
        return nullptr;
    // Nodes end only by removal or rebuild, both counted, so the address still names a live node.
    return reinterpret_cast<TreeNode *>(quintptr(dragged->node));
}

TreeNode *AccountTreeModel::dropTarget(int row, const QModelIndex &parent) const
{
    // Qt passes row -1 for a drop on the parent item itself and 0 or more for a place between its
    // children. A drop on a group gives that group, one before its row 2 gives null.
    return row < 0 ? nodeAt(parent) : nullptr;
}

bool AccountTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                       const QModelIndex &parent) const
{
    // Either node can be null here: the target between rows or on empty space, the dragged one for
    // foreign or outdated data.
    return action == Qt::MoveAction && TreeEditor::TreeV1DragOver(dropTarget(row, parent), draggedNode(data));
}

bool AccountTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent)
{
    // The test is repeated because the tree may have changed since the view last asked. The
    // dereference relies on TreeV1DragOver refusing a null dragged node.
    if (m_dropHandler && canDropMimeData(data, action, row, column, parent))
        m_dropHandler(*draggedNode(data), dropTarget(row, parent));
    return false;
}

void AccountTreeModel::treeAboutToBeReset()
{
    beginResetModel();
}

void AccountTreeModel::treeReset()
{
    // Counted before endResetModel tells the views, so code reacting to that signal already finds
    // older drags refused. Insertions and moves are not counted, since they end no node.
    ++m_removals;
    endResetModel();
}

void AccountTreeModel::nodeAboutToBeInserted(const TreeNode *parent, int index)
{
    beginInsertRows(indexOf(parent), index, index);
}

void AccountTreeModel::nodeInserted(const TreeNode &)
{
    endInsertRows();
}

void AccountTreeModel::nodeAboutToBeRemoved(const TreeNode &node)
{
    // The notice has to come while the node is still in place, as its parent and index are read
    // from it.
    beginRemoveRows(indexOf(node.parent()), node.index(), node.index());
}

void AccountTreeModel::nodeRemoved(const TreeNode *, int)
{
    ++m_removals;
    endRemoveRows();
}

// The destination goes to Qt unchanged, so it counts rows as they stand before the move: taking
// the first of three siblings to the end is destination 3, not 2.
void AccountTreeModel::nodeAboutToBeMoved(const TreeNode &node, const TreeNode *newParent, int destination)
{
    // The tree announces no move to where a node already stands, which beginMoveRows refuses.
    [[maybe_unused]] const bool valid =
        beginMoveRows(indexOf(node.parent()), node.index(), node.index(), indexOf(newParent), destination);
    Q_ASSERT(valid);
}

void AccountTreeModel::nodeMoved(const TreeNode &)
{
    endMoveRows();
}

void AccountTreeModel::nodeChanged(const TreeNode &node)
{
    const QModelIndex index = indexOf(&node);
    // Only the name roles are listed, so a change of image numbers would not be announced by this.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
}

} // namespace vantrel
