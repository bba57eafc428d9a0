// Copying an account or a password without selecting its text, from the record lists and from the
// site panel's password editors.
#include "labeled_edit.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "prompter.h"
#include "record_table_model.h"
#include "secret_clipboard.h"

#include <QAction>
#include <QApplication>
#include <QTreeView>

namespace vantrel {

namespace {

const QString passwordCopiedText = QStringLiteral("密码已复制，10秒后清除。");

} // namespace

void TMainForm::connectCopyCommands()
{
    bind(ui.CopyAccount, &QAction::triggered, &TMainForm::CopyAccountClick);
    bind(ui.CopyPassword, &QAction::triggered, &TMainForm::CopyPasswordClick);
    const QList<LabeledEdit *> editors = ui.sitePasswordEditors();
    for (qsizetype i = 0; i < editors.size(); ++i) {
        LabeledEdit *editor = editors[i];
        connect(ui.CopySitePassword[i], &QAction::triggered, this,
                [this, editor] { run([this, editor] { copySitePassword(*editor); }); });
    }
}

// The shortcuts answer in the record list that has the focus; the menu items in the list the
// popup was opened on, which took the focus with the click that opened it.
QTreeView *TMainForm::listToCopyFrom() const
{
    for (QTreeView *list : {ui.ListView1, ui.ListView2, ui.ListView3}) {
        if (list->hasFocus())
            return list;
    }
    return PopList;
}

void TMainForm::copyRecordField(CopiedField field)
{
    QTreeView *list = listToCopyFrom();
    if (!list || !list->selectionModel())
        return;
    QList<int> rows;
    for (const QModelIndex &index : list->selectionModel()->selectedIndexes())
        rows << index.row();
    const int row = firstSelectedRow(rows);
    if (row < 0)
        return;
    const int type = typeOfList(*list);
    const QString text = recordModel(type).record(row).SubItems.value(copiedSubItem(type, field));
    if (text.isEmpty())
        return;
    if (field == CopiedField::Password) {
        m_clipboard->copySecret(text);
        SetBarText(passwordCopiedText);
    } else {
        m_clipboard->copyText(text);
    }
}

void TMainForm::CopyAccountClick()
{
    copyRecordField(CopiedField::Account);
}

void TMainForm::CopyPasswordClick()
{
    copyRecordField(CopiedField::Password);
}

void TMainForm::copySitePassword(const LabeledEdit &editor)
{
    if (editor.text().isEmpty())
        return;
    m_clipboard->copySecret(editor.text());
    SetBarText(passwordCopiedText);
}

} // namespace vantrel
