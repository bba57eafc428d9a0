// The tree of groups and entries: loading, new groups, renaming, deleting, moving and its popup.
#include "about_delegate.h"
#include "account_tree_model.h"
#include "entry_edit_session.h"
#include "error_guard.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "name_rules.h"
#include "program_resources.h"
#include "prompter.h"
#include "tree_editor.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace vantrel {

void TMainForm::connectTreeCommands()
{
    bind(ui.N11, &QAction::triggered, &TMainForm::N11Click);
    bind(ui.KeyBackupItem, &QAction::triggered, &TMainForm::KeyBackupClick);
    bind(ui.KeyRestoreItem, &QAction::triggered, &TMainForm::KeyRestoreClick);
    bind(ui.DataExportItem, &QAction::triggered, &TMainForm::DataExportClick);
    bind(ui.DataImportItem, &QAction::triggered, &TMainForm::DataImportClick);
    bind(ui.Button1, &QPushButton::clicked, &TMainForm::N4Click);
    bind(ui.N4, &QAction::triggered, &TMainForm::N4Click);
    bind(ui.N3, &QAction::triggered, &TMainForm::N3Click);
    bind(ui.D1, &QAction::triggered, &TMainForm::D1Click);
    connect(ui.TreeV1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { run([&] { PopTreeViewPopup(position); }); });
}

void TMainForm::setupTree()
{
    m_treeModel = new AccountTreeModel(m_tree, &resources::listImage, this);
    m_treeModel->setRenameHandler(
        [this](TreeNode &node, const QString &name) { return TreeV1Edited(node, name); });
    m_treeModel->setDropHandler(
        [this](TreeNode &moved, TreeNode *target) { run([&] { TreeV1DragDrop(moved, target); }); });
    ui.TreeV1->setDragDropMode(QAbstractItemView::InternalMove);
    ui.TreeV1->setDefaultDropAction(Qt::MoveAction);
    ui.TreeV1->setDragDropOverwriteMode(true); // a drop over a row lands on that row
    ui.TreeV1->setModel(m_treeModel);
    ui.TreeV1->setContextMenuPolicy(Qt::CustomContextMenu);
    ui.RzListBox1->setItemDelegate(new AboutDelegate(ui.RzListBox1));
}

void TMainForm::LoadConfig()
{
    bool loaded = false;
    m_session->changeTree([&] { loaded = vantrel::LoadConfig(*m_catalogue, m_tree); });
    if (loaded)
        showLoadedTree();
}

void TMainForm::N11Click()
{
    // A rebuild must not drop edits: the guard asks first.
    if (CheckFileSave() == Prompter::Cancel)
        return;
    LoadConfig();
}

void TMainForm::showLoadedTree()
{
    if (!m_tree.isEmpty()) {
        ui.TreeV1->setFocus();
        ui.TreeV1->setCurrentIndex(m_treeModel->indexOf(m_tree.groups().front().get()));
    }
    ui.TreeV1->expandAll();
}

void TMainForm::N4Click()
{
    const QString name = m_prompter.inputBox(QStringLiteral("新建分组"), QStringLiteral("名称　"), QString());
    TreeNode *added = nullptr;
    const NameCheck check = m_editor->addGroup(name, &added);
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
    const bool done = runGuarded(m_prompter, [&] { check = m_editor->rename(node, name); });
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

void TMainForm::D1Click()
{
    TreeNode *node = m_treeModel->nodeAt(ui.TreeV1->currentIndex());
    if (!node)
        return;
    const QString question = node->level() == 1
                                 ? QStringLiteral("确定要删除项目“%1”？").arg(node->name())
                                 : QStringLiteral("确定要删除分组“%1”，及分组下全部内容？").arg(node->name());
    if (!m_prompter.confirm(question))
        return;
    PM();
    m_session->changeTree([&] { m_editor->deleteNode(*node); });
    showLoadedTree();
    SetBarText(QStringLiteral("删除信息完毕~"));
}

void TMainForm::TreeV1DragDrop(TreeNode &moved, TreeNode *target)
{
    PM();
    m_editor->TreeV1DragDrop(moved, target);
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
