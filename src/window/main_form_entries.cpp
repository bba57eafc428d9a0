// Showing, creating and saving entries, through the edit session.
#include "account_tree_model.h"
#include "entry_edit_session.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "panel_stack.h"
#include "record_panel.h"

#include <QTreeView>

namespace vantrel {

void TMainForm::TreeV1Click()
{
    // Names change in place only through the rename command, for one edit.
    m_treeModel->setRenameAllowed(false);
    m_session->show([this] { return m_treeModel->nodeAt(ui.TreeV1->currentIndex()); });
}

void TMainForm::showNode(TreeNode *node, int recordRow)
{
    if (!node)
        return;
    const QString group = node->level() == 0 ? node->name() : node->parent()->name();
    const QString entry = node->level() == 0 ? QString() : node->name();
    const bool shown = m_session->show([&] {
        TreeNode *chosen = m_store.tree().find(group, entry);
        const QModelIndex index = m_treeModel->indexOf(chosen);
        ui.TreeV1->setCurrentIndex(index);
        ui.TreeV1->scrollTo(index);
        return chosen;
    });
    const TreeNode *shownEntry = m_session->shownEntry();
    if (!shown || recordRow < 0 || !shownEntry || shownEntry->name() != entry)
        return;
    if (const std::optional<EntryType> type = shownEntry->entryType(); type && *type != EntryType::Site)
        m_panels->records(*type).selectRecord(recordRow);
}

void TMainForm::N5Click()
{
    CreateType(EntryType::Site);
}

void TMainForm::QQ1Click()
{
    CreateType(EntryType::General);
}

void TMainForm::N1Click()
{
    CreateType(EntryType::Bank);
}

void TMainForm::N22Click()
{
    CreateType(EntryType::Trade);
}

// A new entry of the type stands in the tree, pending, until it is saved or discarded.
void TMainForm::CreateType(EntryType type)
{
    const TreeNode *added =
        m_session->createEntry([this] { return m_treeModel->nodeAt(ui.TreeV1->currentIndex()); }, type);
    if (!added)
        return;
    ui.TreeV1->expand(m_treeModel->indexOf(added->parent()));
    ui.TreeV1->setCurrentIndex(m_treeModel->indexOf(added));
}

void TMainForm::Button3Click()
{
    m_session->save();
}

int TMainForm::CheckFileSave()
{
    return m_session->CheckFileSave();
}

} // namespace vantrel
