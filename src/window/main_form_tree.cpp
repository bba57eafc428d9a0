// The tree of groups and entries: loading, new groups, renaming, deleting, moving and its popup.
#include "account_tree_model.h"
#include "entry_edit_session.h"
#include "error_guard.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "name_rules.h"
#include "program_resources.h"
#include "prompter.h"
#include "window_services.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QTreeView>

namespace vantrel {

void TMainForm::setupTree()
{
    m_treeModel = new AccountTreeModel(m_store.tree(), &resources::listImage, this);
    m_treeModel->setRenameHandler(
        [this](TreeNode &node, const QString &name) { return TreeV1Edited(node, name); });
    m_treeModel->setDropHandler([this](TreeNode &moved, TreeNode *target) {
        m_services->run([&] { TreeV1DragDrop(moved, target); });
    });
    ui.TreeV1->setDragDropMode(QAbstractItemView::InternalMove);
    ui.TreeV1->setDefaultDropAction(Qt::MoveAction);
    ui.TreeV1->setDragDropOverwriteMode(true); // a drop over a row lands on that row
    ui.TreeV1->setModel(m_treeModel);
    ui.TreeV1->setContextMenuPolicy(Qt::CustomContextMenu);
}

// Reads the tree again; a rebuild must not drop edits, so the guard asks first, and the entry shown
// is read again too.
void TMainForm::LoadConfig()
{
    bool loaded = false;
    m_session->changeTree([&] { return loaded = m_store.loadTree(); });
    if (loaded)
        showLoadedTree();
}

void TMainForm::showLoadedTree()
{
    const AccountTree &tree = m_store.tree();
    if (!tree.isEmpty()) {
        ui.TreeV1->setFocus();
        ui.TreeV1->setCurrentIndex(m_treeModel->indexOf(tree.groups().front().get()));
    }
    ui.TreeV1->expandAll();
}

void TMainForm::N4Click()
{
    const QString name =
        m_services->prompter().inputBox(QStringLiteral("新建分组"), QStringLiteral("名称　"), QString());
    TreeNode *added = nullptr;
    const NameCheck check = m_store.editor().addGroup(name, &added);
    if (check == NameCheck::Accepted)
        ui.TreeV1->setCurrentIndex(m_treeModel->indexOf(added));
    else if (check != NameCheck::Empty)
        Msg(refusalNotice(check));
}

void TMainForm::N3Click()
{
    const QModelIndex current = ui.TreeV1->currentIndex();
    if (!current.isValid())
        return;
    m_treeModel->setRenameAllowed(true);
    ui.TreeV1->edit(current);
}

// The end of an in-place edit: a refused name keeps the old one and the editing starts again.
bool TMainForm::TreeV1Edited(TreeNode &node, const QString &name)
{
    NameCheck check = NameCheck::Accepted;
    const bool done =
        runGuarded(m_services->prompter(), [&] { check = m_store.editor().rename(node, name); });
    if (done && check != NameCheck::Accepted) {
        Msg(refusalNotice(check));
        QTimer::singleShot(0, this, [this, target = &node] { WMEditItem(target); });
        return false;
    }
    m_treeModel->setRenameAllowed(false);
    return done;
}

void TMainForm::WMEditItem(const TreeNode *node)
{
    const QModelIndex index = m_treeModel->indexOf(node);
    if (index.isValid() && m_treeModel->isRenameAllowed())
        ui.TreeV1->edit(index);
}

// The tree is read again after a delete: the guard asks about pending edits first, and the node is
// found again after it, since its No may have taken a new entry out of the tree.
void TMainForm::D1Click()
{
    const TreeNode *node = m_treeModel->nodeAt(ui.TreeV1->currentIndex());
    if (!node)
        return;
    const QString group = node->level() == 0 ? node->name() : node->parent()->name();
    const QString entry = node->level() == 0 ? QString() : node->name();
    bool deleted = false;
    m_session->changeTree([&] {
        TreeNode *target = m_store.tree().find(group, entry);
        if (!target)
            return false;
        const QString question =
            target->level() == 1
                ? QStringLiteral("确定要删除项目“%1”？").arg(target->name())
                : QStringLiteral("确定要删除分组“%1”，及分组下全部内容？").arg(target->name());
        if (!m_services->prompter().confirm(question))
            return false;
        PM();
        m_store.editor().deleteNode(*target);
        return deleted = true;
    });
    if (!deleted)
        return;
    showLoadedTree();
    SetBarText(QStringLiteral("删除信息完毕~"));
}

void TMainForm::TreeV1DragDrop(TreeNode &moved, TreeNode *target)
{
    PM();
    m_store.editor().TreeV1DragDrop(moved, target);
    if (moved.level() == 1)
        ui.TreeV1->expand(m_treeModel->indexOf(moved.parent()));
}

void TMainForm::PopTreeViewPopup(const QPoint &position)
{
    // A right-clicked node becomes the selection without being shown: the panels keep their entry.
    const QModelIndex clicked = ui.TreeV1->indexAt(position);
    if (clicked.isValid())
        ui.TreeV1->selectionModel()->setCurrentIndex(clicked, QItemSelectionModel::ClearAndSelect);
    const bool hasNode = ui.TreeV1->currentIndex().isValid();
    ui.N2->setEnabled(true);
    ui.N4->setEnabled(true);
    for (QAction *item : {ui.N5, ui.QQ1, ui.N1, ui.N22, ui.D1, ui.N3})
        item->setEnabled(hasNode);
    ui.PopTreeView->popup(ui.TreeV1->viewport()->mapToGlobal(position));
}

} // namespace vantrel
