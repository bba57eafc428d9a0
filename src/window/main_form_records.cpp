// The record lists of the general, bank and trade panels: adding, modifying, deleting and selecting
// rows, and the import and export of "----" account lists.
#include "account_lines.h"
#include "entry_edit_session.h"
#include "field_keys.h"
#include "labeled_edit.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "program_resources.h"
#include "prompter.h"
#include "record_table_model.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <span>

namespace vantrel {

namespace {

// The rows of a list's selection in list order.
QList<int> selectedRows(const QAbstractItemView &list)
{
    QList<int> rows;
    for (const QItemSelectionRange &range : list.selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    // Ranges follow the order of selecting and can cover the same row in different columns. Ranges
    // 4 to 5, 1 to 1 and 4 to 4 yield 4, 5, 1, 4, which becomes 1, 4, 5. Deleting and exporting
    // rely on each row appearing once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QStringList headersOf(std::span<const RecordColumn> columns)
{
    QStringList headers;
    for (const RecordColumn &column : columns)
        headers << column.caption.toString();
    return headers;
}

} // namespace

// The three models must exist before the loop, since recordModel() dereferences them. Attaching a
// model also gives its view the selection model that the popup and the row commands use without a
// null check.
void TMainForm::setupRecordLists()
{
    m_generalRecords = new RecordTableModel(headersOf(generalListColumns), &resources::listImage, this);
    m_bankRecords = new RecordTableModel(headersOf(bankListColumns), &resources::listImage, this);
    m_tradeRecords = new RecordTableModel(headersOf(tradeListColumns), &resources::listImage, this);
    for (const int type : {EntryType::General, EntryType::Bank, EntryType::Trade}) {
        QList<int> passwordColumns;
        const QList<FieldKey> &keys = recordKeys(type);
        // A key's position in recordKeys() serves as its column number, so keys and list columns
        // must stay in the same order. If only the third key is protected, the password columns
        // are just 2.
        for (qsizetype column = 0; column < keys.size(); ++column) {
            if (keys[column].isProtected)
                passwordColumns.append(int(column));
        }
        recordModel(type).setPasswordColumns(passwordColumns);
    }
    ui.ListView1->setModel(m_generalRecords);
    ui.ListView2->setModel(m_bankRecords);
    ui.ListView3->setModel(m_tradeRecords);
}

void TMainForm::connectRecordCommands()
{
    bind(ui.SpeedButton1, &QToolButton::clicked, &TMainForm::SpeedButton1Click);
    bind(ui.SpeedButton4, &QToolButton::clicked, &TMainForm::SpeedButton4Click);
    bind(ui.SpeedButton7, &QToolButton::clicked, &TMainForm::SpeedButton7Click);
    bind(ui.SpeedButton8, &QToolButton::clicked, &TMainForm::SpeedButton8Click);
    bind(ui.SpeedButton10, &QToolButton::clicked, &TMainForm::SpeedButton10Click);
    bind(ui.SpeedButton9, &QToolButton::clicked, &TMainForm::SpeedButton9Click);
    // Only toggles a control, so it must not wait for a running command.
    connect(ui.ComboBox1, &QComboBox::activated, this, &TMainForm::ComboBox1Select);
    bind(ui.N10, &QAction::triggered, &TMainForm::N10Click);
    bind(ui.N17, &QAction::triggered, &TMainForm::N17Click);
    bind(ui.N16, &QAction::triggered, &TMainForm::N16Click);
    bind(ui.N18, &QAction::triggered, &TMainForm::N18Click);
    bind(ui.N9, &QAction::triggered, &TMainForm::N9Click);
    bind(ui.N19, &QAction::triggered, &TMainForm::N19Click);
    for (QTreeView *list : {ui.ListView1, ui.ListView2, ui.ListView3}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint &position) { run([&] { PopQQPopup(*list, position); }); });
    }
}

// Any type other than bank or trade gets the general model, so a wrong type is not reported.
// listOfType() and recordPanel() fall back the same way, which keeps model, list and panel in
// step.
RecordTableModel &TMainForm::recordModel(int type) const
{
    switch (type) {
    case EntryType::Bank:
        return *m_bankRecords;
    case EntryType::Trade:
        return *m_tradeRecords;
    default:
        return *m_generalRecords;
    }
}

QTreeView &TMainForm::listOfType(int type) const
{
    switch (type) {
    case EntryType::Bank:
        return *ui.ListView2;
    case EntryType::Trade:
        return *ui.ListView3;
    default:
        return *ui.ListView1;
    }
}

// The reverse of listOfType(), by comparing addresses; a view that is neither the bank nor the
// trade list counts as general.
int TMainForm::typeOfList(const QTreeView &list) const
{
    if (&list == ui.ListView2)
        return EntryType::Bank;
    if (&list == ui.ListView3)
        return EntryType::Trade;
    return EntryType::General;
}

// The order of the field editors is part of the record format in the window: recordEditorTexts()
// reads them in this order and N10Click() fills them by index. Reordering them here alone would
// put values into the wrong fields.
TMainForm::RecordPanel TMainForm::recordPanel(int type) const
{
    switch (type) {
    case EntryType::Bank:
        return {ui.LabeledEdit23,
                {ui.LabeledEdit13, ui.LabeledEdit21, ui.LabeledEdit14, ui.LabeledEdit18, ui.LabeledEdit19,
                 ui.LabeledEdit15, ui.LabeledEdit17, ui.LabeledEdit20},
                ui.SpeedButton4,
                ui.SpeedButton10};
    case EntryType::Trade:
        return {ui.LabeledEdit29,
                {ui.LabeledEdit34, ui.LabeledEdit32, ui.LabeledEdit27, ui.LabeledEdit28, ui.LabeledEdit33,
                 ui.LabeledEdit31, ui.LabeledEdit22, ui.LabeledEdit30},
                ui.SpeedButton7,
                ui.SpeedButton9};
    default:
        return {ui.LabeledEdit35,
                {ui.LabeledEdit24, ui.LabeledEdit25, ui.LabeledEdit26},
                ui.SpeedButton1,
                ui.SpeedButton8};
    }
}

// Clear1, Clear2 and Clear3: the name editor and the field editors; the name choice stays.
void TMainForm::clearRecordEditors(int type)
{
    const RecordPanel panel = recordPanel(type);
    panel.name->clear();
    // Unlocks the editors and forgets their stored texts before they are emptied. Otherwise an
    // emptied editor would still be read-only, and recordEditorTexts() would still return the old
    // stored password for it.
    clearUndecryptable();
    for (LabeledEdit *editor : panel.fields)
        editor->clear();
}

RecordEditors TMainForm::recordEditorTexts(int type) const
{
    const RecordPanel panel = recordPanel(type);
    RecordEditors editors;
    editors.choice = NameChoice(ui.ComboBox1->currentIndex());
    editors.name = panel.name->text();
    // An editor showing the placeholder yields the stored text from the map, and the others yield
    // what they show. Confirming a modification thus writes an unreadable password back unchanged
    // instead of the placeholder.
    for (LabeledEdit *editor : panel.fields)
        editors.fields << m_undecryptable.value(editor, editor->text());
    return editors;
}

// The confirm and cancel handlers only supply the type. Their pairing must match the buttons in
// recordPanel(): 1 and 8 for general, 4 and 10 for bank, 7 and 9 for trade.
void TMainForm::SpeedButton1Click()
{
    confirmRecord(EntryType::General);
}

void TMainForm::SpeedButton4Click()
{
    confirmRecord(EntryType::Bank);
}

void TMainForm::SpeedButton7Click()
{
    confirmRecord(EntryType::Trade);
}

void TMainForm::SpeedButton8Click()
{
    cancelRecordEdit(EntryType::General);
}

void TMainForm::SpeedButton10Click()
{
    cancelRecordEdit(EntryType::Bank);
}

void TMainForm::SpeedButton9Click()
{
    cancelRecordEdit(EntryType::Trade);
}

// Adds the editors' record at the end, or writes it over the record under modification.
void TMainForm::confirmRecord(int type)
{
    // The texts are copied out first, so clearing the editors further down cannot affect the
    // record.
    const RecordEditors editors = recordEditorTexts(type);
    // Nothing has changed yet at this point: a missing field is named in the bar, and the editors
    // and EditIndex stay as they are for another try.
    if (const std::optional<QString> missing = missingRequiredText(type, editors)) {
        SetBarText(*missing);
        return;
    }
    PM();
    RecordTableModel &model = recordModel(type);
    const int row = confirmedRow(EditIndex, model.rowCount());
    if (row < 0)
        return;
    // EditIndex is -1 while adding and the row number while modifying. With four records, adding
    // inserts at row 4, while an EditIndex of 2 replaces row 2 and then returns to adding mode.
    if (EditIndex == -1) {
        model.insertRecord(row, recordFromEditors(type, editors));
        clearRecordEditors(type);
    } else {
        model.replaceRecord(row, recordFromEditors(type, editors));
        cancelRecordEdit(type);
    }
    PM();
    markChanged();
}

// Back to adding mode; the rows stay as they are.
void TMainForm::cancelRecordEdit(int type)
{
    const RecordPanel panel = recordPanel(type);
    panel.confirm->setText(QStringLiteral("添加"));
    panel.cancel->setVisible(false);
    EditIndex = -1;
    // Undoes the lock set by N10Click(). It comes with resetting EditIndex, because the tree may
    // change the shown list only when no row number is pending.
    ui.TreeV1->setEnabled(true);
    clearRecordEditors(type);
}

void TMainForm::ComboBox1Select()
{
    ui.LabeledEdit35->setVisible(showsNameEditor(NameChoice(ui.ComboBox1->currentIndex())));
}

void TMainForm::PopQQPopup(QTreeView &list, const QPoint &position)
{
    // Remembered for the menu commands, which run after this method has returned and act on the
    // list the popup was opened on.
    PopList = &list;
    const RecordMenuState state = recordMenuState(typeOfList(list), list.selectionModel()->hasSelection());
    ui.N10->setEnabled(state.editEnabled);
    ui.N15->setEnabled(state.importEnabled);
    ui.N18->setEnabled(state.exportEnabled);
    ui.N9->setEnabled(state.deleteEnabled);
    ui.N19->setEnabled(state.selectAllEnabled);
    for (QAction *item : {ui.N15, ui.N18, ui.N19})
        item->setVisible(state.generalItemsVisible);
    ui.PopQQ->popup(list.viewport()->mapToGlobal(position));
}

// Loads the first selected record into the editors; confirming writes it back over that record.
void TMainForm::N10Click()
{
    if (!PopList)
        return;
    // With several rows selected only the first is loaded, since EditIndex can hold one row.
    const int row = firstSelectedRow(selectedRows(*PopList));
    if (row < 0)
        return;
    const int type = typeOfList(*PopList);
    const RecordEditors editors = editorsFromRecord(type, recordModel(type).record(row));
    const RecordPanel panel = recordPanel(type);
    EditIndex = row;
    if (type == EntryType::General) {
        ui.ComboBox1->setCurrentIndex(int(editors.choice));
        // Called by hand because QComboBox emits activated only for a choice made by the user, not
        // for setCurrentIndex().
        ComboBox1Select();
    }
    // A chosen name leaves the hidden name editor as it is.
    if (type != EntryType::General || editors.choice == NameChoice::Custom)
        panel.name->setText(editors.name);
    // Must come before the loop: the loop enters unreadable values of the new record into the map,
    // and entries left from the previous record would override its readable ones when the editors
    // are collected.
    clearUndecryptable();
    for (qsizetype i = 0; i < panel.fields.size(); ++i) {
        const QString value = editors.fields.value(i);
        if (m_entries->isUndecryptable(value))
            showUndecryptable(*panel.fields[i], value);
        else
            panel.fields[i]->setText(value);
    }
    panel.confirm->setText(QStringLiteral("确定修改"));
    panel.cancel->setVisible(true);
    ui.TreeV1->setEnabled(false); // the list EditIndex points into must stay the shown one
}

void TMainForm::N9Click()
{
    if (!PopList)
        return;
    if (!m_prompter.confirm(QStringLiteral("确定要删除选中项的内容吗？")))
        return;
    const int type = typeOfList(*PopList);
    const QList<int> rows = selectedRows(*PopList);
    // A pending modification follows its record, and ends with it.
    const int editedRow = EditIndex >= 0 ? rowAfterRemoval(EditIndex, rows) : -1;
    recordModel(type).removeRecords(rows);
    // An edit whose record was deleted has nothing left to write over, so adding mode returns and
    // the tree is unlocked. Otherwise the index moves up with its record: when row 5 is being
    // edited and rows 1 and 3 go, it becomes 3.
    if (EditIndex >= 0 && editedRow < 0)
        cancelRecordEdit(type);
    else if (EditIndex >= 0)
        EditIndex = editedRow;
    PM();
    markChanged();
}

void TMainForm::N19Click()
{
    if (!PopList || PopList->model()->rowCount() == 0)
        return;
    PM();
    PopList->selectAll();
}

void TMainForm::N17Click()
{
    importAccounts(ImportFormat::TwoField);
}

void TMainForm::N16Click()
{
    importAccounts(ImportFormat::ThreeField);
}

// Imported records go to the end of the general list, whichever list the popup was opened on. The
// format only tells importAccountFile() how to split a line.
void TMainForm::importAccounts(ImportFormat format)
{
    const QString path = m_prompter.openFileName(QString(), QStringLiteral("*.txt (*.txt)"));
    if (path.isEmpty())
        return;
    ImportedAccounts imported = importAccountFile(path, format);
    if (!imported.hadLines)
        return;
    // Counted before the records are moved into the model, as the moved-from list can no longer be
    // relied on for the number in the message.
    const qsizetype count = imported.records.size();
    m_generalRecords->appendRecords(std::move(imported.records));
    PM();
    markChanged();
    Msg(QStringLiteral("成功导入 %1 个帐号").arg(count));
}

void TMainForm::N18Click()
{
    const QString path = m_prompter.saveFileName(QString(), QString());
    if (path.isEmpty() || !PopList)
        return;
    PM();
    const RecordTableModel &model = recordModel(typeOfList(*PopList));
    QStringList lines;
    // Lines are written in list order, whatever order the rows were selected in, because
    // selectedRows() sorts them.
    for (const int row : selectedRows(*PopList))
        lines << exportLine(model.record(row));
    writeAccountFile(path, lines);
    Msg(QStringLiteral("号码已保存到 ") + path);
}

// What typing into a tracked editor does: the shown entry counts as changed.
void TMainForm::markChanged()
{
    m_session->markChanged();
}

} // namespace vantrel
