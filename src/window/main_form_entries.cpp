// Showing, creating and saving entries, their change tracking and the unsaved-change guard.
#include "account_tree_model.h"
#include "entry_content.h"
#include "entry_edit_session.h"
#include "folder_check.h"
#include "labeled_edit.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "name_rules.h"
#include "program_resources.h"
#include "prompter.h"
#include "record_table_model.h"
#include "text_file.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace vantrel {

namespace {

// The site editors in the order of the site keys.
QList<LabeledEdit *> siteEditors(const MainFormUi &ui)
{
    return {ui.LabeledEdit1,  ui.LabeledEdit2,  ui.LabeledEdit3, ui.LabeledEdit4, ui.LabeledEdit5,
            ui.LabeledEdit9,  ui.LabeledEdit6,  ui.LabeledEdit7, ui.LabeledEdit8, ui.LabeledEdit10,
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
    TreeNode *node = m_treeModel->nodeAt(ui.TreeV1->currentIndex());
    if (!node)
        return;
    m_session->beginShowing();
    if (node->level() == 0)
        showAbout();
    else
        showEntry(*node);
}

// Fills the entry's panel from the store and brings it to the front.
void TMainForm::showEntry(TreeNode &entry)
{
    const int type = entry.image();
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
        clearUndecryptable();
        for (qsizetype i = 0; i < editors.size(); ++i) {
            const QString value = content.siteFields.value(i);
            if (m_entries->isUndecryptable(value))
                showUndecryptable(*editors[i], value);
            else
                editors[i]->setText(value);
        }
    } else {
        recordModel(type).setUndecryptable(m_entries->undecryptable());
        recordModel(type).setRecords(std::move(content.records));
    }
    if (content.memo)
        ui.Memo1->setPlainText(*content.memo);
    m_session->entryShown(entry);
    noticeMissingKeys(m_protection.missingKeyIds()); // the passwords of the shown entry included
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
    PM();
    // Taken as typed: no trimming, so that what is refused is what the user sees.
    const QString name =
        m_prompter.inputBox(QStringLiteral("新建") + typeName(type), QStringLiteral("名称　"), QString());
    if (name.isEmpty())
        return;
    // A refused name changes nothing, so it is refused before the panels are set up.
    TreeNode *selected = m_treeModel->nodeAt(ui.TreeV1->currentIndex());
    const NameCheck check =
        selected ? m_session->createEntry(*selected, name, type) : checkName(m_tree, name);
    if (check != NameCheck::Accepted) {
        Msg(refusalNotice(check));
        return;
    }
    ui.RzPAbout->setVisible(false);
    {
        const EntryEditSession::Filling filling(*m_session);
        ui.Memo1->clear();
        clearPanel(type);
    }
    bringToFront(panelOfType(type));
    showTypeButton(type);
    if (!selected) {
        m_session->beginShowing(); // the emptied panel shows no entry
        Msg(QStringLiteral("没有发现组，请先新建组"));
        return;
    }
    const TreeNode *entry = m_session->editedEntry();
    ui.TreeV1->expand(m_treeModel->indexOf(entry->parent()));
    ui.TreeV1->setCurrentIndex(m_treeModel->indexOf(entry));
}

// Empties the editors of a type's panel (ClearWeb, Clear1, Clear2, Clear3) and its rows.
void TMainForm::clearPanel(int type)
{
    if (type == EntryType::Site) {
        clearUndecryptable();
        for (LabeledEdit *editor : siteEditors(ui))
            editor->clear();
        return;
    }
    clearRecordEditors(type);
    recordModel(type).clear();
}

void TMainForm::LabeledEdit1Change()
{
    m_session->controlChanged();
}

EntryContent TMainForm::contentOfPanels(int type) const
{
    EntryContent content;
    if (type == EntryType::Site) {
        for (LabeledEdit *editor : siteEditors(ui))
            content.siteFields << m_undecryptable.value(editor, editor->text());
    } else if (isListType(type)) {
        content.records = recordModel(type).records();
    }
    content.memo = memoText(ui.Memo1->toPlainText());
    return content;
}

void TMainForm::Button3Click()
{
    if (!mayProtectPasswords())
        return;
    if (const TreeNode *saved = m_session->save(contentOfPanels(m_session->editedType())))
        SetBarText(u'[' + saved->name() + QStringLiteral("]信息保存完毕！"));
}

// A save makes the first key of an empty ring by itself only when no password waits for another
// key; otherwise a new key would split the folder between two keys, and the user decides.
bool TMainForm::mayProtectPasswords()
{
    switch (keyReadiness(*m_catalogue, m_protection)) {
    case KeyReadiness::Ready:
        return true;
    case KeyReadiness::MayCreate:
        break;
    case KeyReadiness::Missing:
        if (!m_prompter.askYesNo(
                u"找不到保护本资料密码的密钥（%1），密钥文件应在：\r\n%2\r\n\r\n"
                u"若现在新建密钥：此后保存的密码只能用新密钥读取；旧密钥保护的密码在旧密钥恢复之前"
                u"一直无法读取。要恢复旧密钥，请选“否”，再用 主菜单 > “恢复密钥…”。\r\n\r\n"
                u"是否新建密钥并保存？"_qs.arg(folderKeys(*m_catalogue, m_protection).used.join(u", "),
                                               QDir::toNativeSeparators(m_protection.userKey().folder()))))
            return false;
        break;
    }
    m_protection.userKey().allowNewKey();
    return true;
}

int TMainForm::CheckFileSave()
{
    return m_session->CheckFileSave(m_prompter, [this] { Button3Click(); });
}

} // namespace vantrel
