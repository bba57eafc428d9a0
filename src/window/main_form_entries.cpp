// Showing, creating and saving entries, their change tracking and the unsaved-change guard.
#include "main_form.h"

#include "account_tree_model.h"
#include "entry_content.h"
#include "labeled_edit.h"
#include "main_form_ui.h"
#include "name_rules.h"
#include "program_resources.h"
#include "prompter.h"
#include "record_table_model.h"
#include "text_file.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QTreeView>

namespace vantrel {

namespace {

// The site editors in the order of the site keys.
QList<LabeledEdit *> siteEditors(const MainFormUi &ui)
{
    return {ui.LabeledEdit1, ui.LabeledEdit2, ui.LabeledEdit3,  ui.LabeledEdit4,  ui.LabeledEdit5,
            ui.LabeledEdit9, ui.LabeledEdit6, ui.LabeledEdit7,  ui.LabeledEdit8,  ui.LabeledEdit10,
            ui.LabeledEdit11, ui.LabeledEdit12, ui.LabeledEdit16};
}

QString typeName(int type)
{
    switch (type) {
    case EntryType::Site:
        return QStringLiteral("站点类");
    case EntryType::Bank:
        return QStringLiteral("银行类");
    case EntryType::General:
        return QStringLiteral("普通类");
    case EntryType::Trade:
        return QStringLiteral("交易类");
    default:
        return {};
    }
}

} // namespace

void TMainForm::connectEntryCommands()
{
    bind(ui.TreeV1, &QAbstractItemView::clicked, &TMainForm::TreeV1Click);
    bind(ui.N5, &QAction::triggered, &TMainForm::N5Click);
    bind(ui.QQ1, &QAction::triggered, &TMainForm::QQ1Click);
    bind(ui.N1, &QAction::triggered, &TMainForm::N1Click);
    bind(ui.N22, &QAction::triggered, &TMainForm::N22Click);
    bind(ui.Button3, &QPushButton::clicked, &TMainForm::Button3Click);
    for (LabeledEdit *editor : siteEditors(ui))
        connect(editor, &QLineEdit::textChanged, this, &TMainForm::LabeledEdit1Change);
    connect(ui.Memo1, &QPlainTextEdit::textChanged, this, &TMainForm::LabeledEdit1Change);
}

void TMainForm::TreeV1Click()
{
    // Names change in place only through the rename command, for one edit.
    m_treeModel->setRenameAllowed(false);
    if (CheckFileSave() == Prompter::Cancel)
        return;
    const TreeNode *node = m_treeModel->nodeAt(ui.TreeV1->currentIndex());
    if (!node)
        return;
    CanTrack = false;
    if (node->level() == 0) {
        ui.RzPAbout->setVisible(true);
        ui.RzPAbout->raise();
        return;
    }
    showEntry(*node);
}

// Fills the entry's panel from the store and brings it to the front.
void TMainForm::showEntry(const TreeNode &entry)
{
    const int type = entry.image();
    const QScopedValueRollback filling(m_filling, true);
    ui.Memo1->clear();
    ui.RzPAbout->setVisible(false);
    QWidget *panel = panelOfType(type);
    if (!panel)
        return;
    showTypeButton(type);
    bringToFront(panel);
    if (type == EntryType::General) {
        ui.ComboBox1->setCurrentIndex(int(NameChoice::Custom));
        ComboBox1Select();
    }
    if (isListType(type))
        clearRecordEditors(type);
    EntryContent content = m_entries->LoadEntry(entry.name(), type);
    if (type == EntryType::Site) {
        const QList<LabeledEdit *> editors = siteEditors(ui);
        for (qsizetype i = 0; i < editors.size(); ++i)
            editors[i]->setText(content.siteFields.value(i));
    } else {
        recordModel(type).setRecords(std::move(content.records));
    }
    if (content.memo)
        ui.Memo1->setPlainText(*content.memo);
    m_shownEntry = m_treeModel->indexOf(&entry);
    CanTrack = true;
}

void TMainForm::showTypeButton(int type)
{
    m_typeButtonImage = type;
    ui.RzToolButton1->setIcon(resources::listImage(type));
    ui.RzToolButton1->setText(typeName(type));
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
void TMainForm::CreateType(int type)
{
    if (CheckFileSave() == Prompter::Cancel)
        return;
    CurType = type;
    TypeName = typeName(type);
    PM();
    // Taken as typed: no trimming, so that what is refused is what the user sees.
    const QString name = m_prompter.inputBox(QStringLiteral("新建") + TypeName, QStringLiteral("名称　"), QString());
    if (name.isEmpty())
        return;
    const NameCheck check = checkName(m_tree, name);
    if (check != NameCheck::Accepted) {
        Msg(refusalNotice(check));
        return;
    }
    ui.RzPAbout->setVisible(false);
    {
        const QScopedValueRollback filling(m_filling, true);
        ui.Memo1->clear();
        clearPanel(CurType);
    }
    bringToFront(panelOfType(CurType));
    showTypeButton(CurType);
    TreeNode *selected = m_treeModel->nodeAt(ui.TreeV1->currentIndex());
    if (!selected) {
        Msg(QStringLiteral("没有发现组，请先新建组"));
        return;
    }
    TreeNode &group = selected->level() == 0 ? *selected : *selected->parent();
    TreeNode *entry = m_tree.appendEntry(group, name, CurType, false);
    ui.TreeV1->expand(m_treeModel->indexOf(&group));
    ui.TreeV1->setCurrentIndex(m_treeModel->indexOf(entry));
    CurNode = m_treeModel->indexOf(entry);
    m_shownEntry = CurNode;
    IsNew = true;
    NewName = name;
}

// Empties the editors of a type's panel (ClearWeb, Clear1, Clear2, Clear3) and its rows.
void TMainForm::clearPanel(int type)
{
    if (type == EntryType::Site) {
        for (LabeledEdit *editor : siteEditors(ui))
            editor->clear();
        return;
    }
    clearRecordEditors(type);
    recordModel(type).clear();
}

void TMainForm::LabeledEdit1Change()
{
    if (CanTrack && !m_filling)
        InfoChange();
}

// The changed entry is the one the panels show, whatever the tree's selection is now.
void TMainForm::InfoChange()
{
    const TreeNode *shown = nodeOf(m_shownEntry);
    if (!shown)
        return;
    IsChanged = true;
    CurNode = m_shownEntry;
    CurType = shown->image();
}

EntryContent TMainForm::contentOfPanels() const
{
    EntryContent content;
    if (CurType == EntryType::Site) {
        for (const LabeledEdit *editor : siteEditors(ui))
            content.siteFields << editor->text();
    } else if (isListType(CurType)) {
        content.records = recordModel(CurType).records();
    }
    content.memo = memoText(ui.Memo1->toPlainText());
    return content;
}

void TMainForm::Button3Click()
{
    TreeNode *node = nodeOf(CurNode);
    if ((!IsNew && !IsChanged) || !node)
        return;
    m_entries->SaveEntry(m_tree, *node, CurType, contentOfPanels());
    IsNew = false;
    IsChanged = false;
    CanTrack = false;
    SetBarText(u'[' + node->name() + QStringLiteral("]信息保存完毕！"));
}

int TMainForm::CheckFileSave()
{
    const TreeNode *node = nodeOf(CurNode);
    if (!node)
        return -1;
    const auto ask = [this](const QString &name, const QString &what) {
        return m_prompter.askYesNoCancel(u"项目“"_qs + name + what + u"\r\n是否保存配置？"_qs);
    };
    int answer = -1;
    if (IsNew) {
        answer = ask(NewName, u"”的内容未保存，"_qs);
        if (answer == Prompter::Cancel)
            return answer; // Cancel means cancel, even with a second question to come
    }
    if (IsChanged)
        answer = ask(node->name(), u"”的内容更改后未保存，"_qs);
    if (answer == Prompter::Yes) {
        Button3Click();
    } else if (answer == Prompter::No) {
        if (IsNew) {
            m_tree.remove(*const_cast<TreeNode *>(node)); // nothing of it was ever written
            IsNew = false;
        }
        IsChanged = false;
    }
    return answer;
}

void TMainForm::resetEditState()
{
    IsNew = false;
    IsChanged = false;
    CurNode = QPersistentModelIndex();
}

} // namespace vantrel
