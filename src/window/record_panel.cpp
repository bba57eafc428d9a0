/*
 * Runs one list of records and the editors that add to it or change it. Records enter the table
 * model through show() and are read back through records(); the editors hold one record at a time.
 * The session's modified row decides what confirmRecord() does: N10Click() sets it and loads the
 * editors, and confirming then replaces that row instead of inserting a new one. The
 * RecordPanelKind decides which editors, columns and buttons there are. Adding, changing,
 * importing and deleting mark the session as changed, while copying and exporting do not.
 */
#include "record_panel.h"

#include "entry_edit_session.h"
#include "field_keys.h"
#include "menus.h"
#include "password_edit.h"
#include "program_resources.h"
#include "prompter.h"
#include "record_table_model.h"
#include "secret_clipboard.h"
#include "web_address.h"
#include "window_services.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

namespace vantrel {

namespace {

QStringList headersOf(std::span<const RecordColumn> columns)
{
    QStringList headers;
    for (const RecordColumn &column : columns)
        headers << column.caption.toString();
    return headers;
}

// The columns that hold passwords: the record's keys in column order, the caption's first.
QList<int> passwordColumns(EntryType type)
{
    // A key's index is used as its column number, so the keys must stay in the order of the
    // columns: with only the second key protected, the result is {1}.
    QList<int> columns;
    const QList<FieldKey> &keys = recordKeys(type);
    for (qsizetype column = 0; column < keys.size(); ++column) {
        if (keys[column].isProtected)
            columns.append(int(column));
    }
    return columns;
}

// A width of 0 in the first column means that the columns share the whole width; otherwise they
// get their fixed widths. There must be at least one column, since the first is read unchecked.
// The header must already have its model, because without sections there is nothing to resize.
void sizeColumns(QHeaderView *header, std::span<const RecordColumn> columns)
{
    if (columns.front().width == 0) {
        header->setSectionResizeMode(QHeaderView::Stretch);
        return;
    }
    header->setStretchLastSection(false);
    for (int section = 0; section < header->count() && section < int(columns.size()); ++section)
        header->resizeSection(section, columns[section].width);
}

} // namespace

// The control pointers are looked up in m_controls while the members are initialized, so
// m_controls must be declared before them in the class. m_nameChoice stays null for a kind that
// names no choice box, and its users check for that.
RecordPanel::RecordPanel(QWidget *parent, QRect place, const RecordPanelKind &kind, WindowServices &services,
                         EntryEditSession &session)
    : QFrame(parent), m_kind(kind), m_services(services), m_session(session),
      m_controls(this, kind.panel, place, kind.places),
      m_nameEditor(m_controls.get<LabeledEdit>(kind.nameEditor)),
      m_nameChoice(kind.nameChoice ? m_controls.get<QComboBox>(kind.nameChoice) : nullptr),
      m_confirm(m_controls.get<QToolButton>(kind.confirmButton)),
      m_cancel(m_controls.get<QToolButton>(kind.cancelButton)), m_list(m_controls.get<QTreeView>(kind.list)),
      m_model(new RecordTableModel(headersOf(kind.columns), &resources::listImage, this))
{
    for (const char *name : kind.fieldEditors)
        m_fieldEditors.append(m_controls.get<LabeledEdit>(name));
    if (m_nameChoice) {
        // The items must stand in the order of the NameChoice values, because the current index is
        // converted to a NameChoice and back.
        m_nameChoice->addItems({u"QQ号"_qs, u"邮箱"_qs, u"自定义"_qs});
        m_nameChoice->setCurrentIndex(int(NameChoice::Custom));
    }
    m_model->setPasswordColumns(passwordColumns(kind.type));
    m_list->setModel(m_model);
    // Done after setModel(), which gives the header its sections.
    sizeColumns(m_list->header(), kind.columns);
    buildPopup();
    connectCommands();
}

void RecordPanel::buildPopup()
{
    using namespace menus;
    m_popup = menus::popup(this, "PopQQ");
    N10 = item(m_popup, "N10", u" 编辑[&E]"_qs, 7);
    N15 = submenu(m_popup, window(), "N15", u" 导入帐号[&I]"_qs, 9);
    N17 = item(N15->menu(), "N17", u"标准格式[号----密][&S]"_qs, 5);
    N16 = item(N15->menu(), "N16", u"军刀格式[号----密----名][&J]"_qs, 14);
    N18 = item(m_popup, "N18", u"*导出所选帐号[&O]"_qs, 12);
    N9 = item(m_popup, "N9", u"*删除(多选)[&X]"_qs, 6);
    N19 = item(m_popup, "N19", u" 全选[&A]"_qs, 13);
    // Copying without selecting: at the end of the popup, and on their keys while the list has the
    // focus.
    separator(m_popup, "CopySeparator");
    CopyAccount = item(m_popup, "CopyAccount", u"复制帐号[&C]"_qs, noImage);
    CopyAccount->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    CopyPassword = item(m_popup, "CopyPassword", u"复制密码[&P]"_qs, noImage);
    CopyPassword->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // A shortcut of this context works only in the widgets its action was added to, so being in
    // the popup is not enough. Limiting it to the list leaves Ctrl+C in the editors to the editors
    // themselves.
    for (QAction *action : {CopyAccount, CopyPassword}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_list->addAction(action);
    }
}

void RecordPanel::connectCommands()
{
    // Turns a member function into a callable without arguments, so the checked flag that clicked
    // and triggered carry is dropped.
    const auto command = [this](void (RecordPanel::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };
    m_services.bind(m_confirm, &QToolButton::clicked, this, command(&RecordPanel::confirmRecord));
    m_services.bind(m_cancel, &QToolButton::clicked, this, command(&RecordPanel::cancelRecordEdit));
    m_services.bind(N10, &QAction::triggered, this, command(&RecordPanel::N10Click));
    m_services.bind(N17, &QAction::triggered, this, command(&RecordPanel::N17Click));
    m_services.bind(N16, &QAction::triggered, this, command(&RecordPanel::N16Click));
    m_services.bind(N18, &QAction::triggered, this, command(&RecordPanel::N18Click));
    m_services.bind(N9, &QAction::triggered, this, command(&RecordPanel::N9Click));
    m_services.bind(N19, &QAction::triggered, this, command(&RecordPanel::N19Click));
    m_services.bind(CopyAccount, &QAction::triggered, this,
                    [this] { copyRecordField(CopiedField::Account); });
    m_services.bind(CopyPassword, &QAction::triggered, this,
                    [this] { copyRecordField(CopiedField::Password); });
    if (m_nameChoice) // only toggles a control, so it must not wait for a running command
        connect(m_nameChoice, &QComboBox::activated, this, &RecordPanel::ComboBox1Select);
    if (m_kind.openButton) {
        // The address is read when the button is clicked, so what is opened is the text then in
        // the editor, confirmed or not. A kind with an open button must name an address editor
        // too.
        m_services.bind(m_controls.get<QToolButton>(m_kind.openButton), &QToolButton::clicked, this, [this] {
            m_services.openAddress(m_controls.get<LabeledEdit>(m_kind.addressEditor)->text(),
                                   noWebAddressText);
        });
    }
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { m_services.run([&] { PopQQPopup(position); }); });
    // Only password fields need these connections. Their copy requests pass on whether the field
    // holds an undecryptable password, so that copyPassword can tell stored text from a real
    // password.
    for (LabeledEdit *field : std::as_const(m_fieldEditors)) {
        if (auto *password = qobject_cast<PasswordEdit *>(field)) {
            connect(password, &PasswordEdit::copyRequested, this, [this, password](const QString &text) {
                m_services.run([&] { m_services.copyPassword(text, password->holdsUndecryptable()); });
            });
            offerGeneratedPasswords(password, m_services);
        }
    }
}

// Replaces the records and returns the controls to adding, with empty editors and the name typed
// freely. The caller's list is moved from and should not be used afterwards.
void RecordPanel::show(QList<EntryRecord> &&records, const QSet<QString> &undecryptable)
{
    showAddingMode();
    if (m_nameChoice) {
        m_nameChoice->setCurrentIndex(int(NameChoice::Custom));
        // The combo box's activated signal comes only from the user, not from setCurrentIndex(),
        // so the name editor's visibility has to be updated by hand.
        ComboBox1Select();
    }
    m_model->setUndecryptable(undecryptable);
    m_model->setRecords(std::move(records));
    clearEditors();
}

void RecordPanel::showEmpty()
{
    showAddingMode();
    m_model->setUndecryptable({});
    m_model->clear();
    clearEditors();
}

const QList<EntryRecord> &RecordPanel::records() const
{
    return m_model->records();
}

void RecordPanel::clearEditors()
{
    m_nameEditor->clear();
    for (LabeledEdit *field : std::as_const(m_fieldEditors)) {
        // clearValue() goes through setValue() with its undecryptable flag off, so the field is
        // told that it no longer stands for a stored password.
        if (auto *password = qobject_cast<PasswordEdit *>(field))
            password->clearValue();
        else
            field->clear();
    }
}

void RecordPanel::selectRecord(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}

// Follows the order of the kind's places and skips controls that take no focus. Visibility is not
// considered, so a control that is hidden for now keeps its position in the order.
QList<QWidget *> RecordPanel::tabOrder() const
{
    QList<QWidget *> order;
    for (const ControlPlace &place : m_kind.places) {
        QWidget *control = m_controls.get<QWidget>(place.name);
        if (control->focusPolicy() != Qt::NoFocus)
            order.append(control);
    }
    return order;
}

// Field texts are collected in the order of m_fieldEditors, the order in which showInEditors()
// hands them out again. A panel without a choice box counts as having a custom name.
RecordEditors RecordPanel::editorTexts() const
{
    RecordEditors editors;
    editors.choice = m_nameChoice ? NameChoice(m_nameChoice->currentIndex()) : NameChoice::Custom;
    editors.name = m_nameEditor->text();
    for (const LabeledEdit *field : m_fieldEditors) {
        const auto *password = qobject_cast<const PasswordEdit *>(field);
        // value() gives back the stored text of an undecryptable password. Reading text() instead
        // would take the placeholder, and confirming would write it over the stored password.
        editors.fields << (password ? password->value() : field->text());
    }
    return editors;
}

void RecordPanel::showInEditors(const RecordEditors &editors)
{
    if (m_nameChoice) {
        m_nameChoice->setCurrentIndex(int(editors.choice));
        ComboBox1Select();
    }
    // A chosen name leaves the hidden name editor as it is.
    if (editors.choice == NameChoice::Custom)
        m_nameEditor->showText(editors.name);
    for (qsizetype i = 0; i < m_fieldEditors.size(); ++i) {
        // A position without a field gives an empty text, so a short record empties the remaining
        // editors instead of leaving old text in them.
        const QString value = editors.fields.value(i);
        if (auto *password = qobject_cast<PasswordEdit *>(m_fieldEditors[i]))
            password->setValue(value, m_session.isUndecryptable(value));
        else
            m_fieldEditors[i]->showText(value);
    }
}

// Changes only the buttons. The session's modified row is ended separately, as cancelRecordEdit()
// does.
void RecordPanel::showAddingMode()
{
    m_confirm->setText(u"添加"_qs);
    m_cancel->setVisible(false);
}

// Gives the selected rows in ascending order and without repeats, whatever the order they were
// selected in; exporting and taking the first selected row use this list.
QList<int> RecordPanel::selectedRows() const
{
    QList<int> rows;
    for (const QItemSelectionRange &range : m_list->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    // Ranges may come in any order and may share a row through different columns. Ranges over rows
    // 3 to 4 and 1 to 3 collect 3, 4, 1, 2, 3, which becomes 1, 2, 3, 4. Sorting must come first,
    // because std::unique drops only neighbouring repeats.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Adds a record or finishes a modification. If a required text is missing, the status bar says so
// and the editors, the list and the session stay as they are, so the user can complete the input.
void RecordPanel::confirmRecord()
{
    const RecordEditors editors = editorTexts();
    if (const std::optional<QString> missing = missingRequiredText(type(), editors)) {
        m_services.SetBarText(*missing);
        return;
    }
    m_services.PM();
    // A modified row of -1 means that a new record is being added.
    const int editIndex = m_session.modifiedRow();
    const int row = confirmedRow(editIndex, m_model->rowCount());
    if (row < 0)
        return;
    if (editIndex == -1) {
        m_model->insertRecord(row, recordFromEditors(type(), editors));
        clearEditors();
    } else {
        m_model->replaceRecord(row, recordFromEditors(type(), editors));
        // Comes after the replacement, since it ends the modification and empties the editors. The
        // texts were already copied into the local editors value.
        cancelRecordEdit();
    }
    m_services.PM();
    m_session.markChanged();
}

// Serves both the cancel button and the end of a confirmed change, so it leaves the list itself
// alone.
void RecordPanel::cancelRecordEdit()
{
    showAddingMode();
    m_session.endRowModification();
    clearEditors();
}

// Needs a choice box: it is connected only when there is one, and the other callers check first.
void RecordPanel::ComboBox1Select()
{
    m_nameEditor->setVisible(showsNameEditor(NameChoice(m_nameChoice->currentIndex())));
}

void RecordPanel::PopQQPopup(const QPoint &position)
{
    // The state is worked out each time the menu opens, because it depends on whether something is
    // selected at that moment.
    const RecordMenuState state = recordMenuState(type(), m_list->selectionModel()->hasSelection());
    N10->setEnabled(state.editEnabled);
    N15->setEnabled(state.importEnabled);
    N18->setEnabled(state.exportEnabled);
    N9->setEnabled(state.deleteEnabled);
    N19->setEnabled(state.selectAllEnabled);
    for (QAction *item : {N15, N18, N19})
        item->setVisible(state.generalItemsVisible);
    // The position is relative to the viewport, not to the whole list with its header. popup()
    // returns at once, unlike exec(), so the command that opened the menu ends before an item is
    // chosen.
    m_popup->popup(m_list->viewport()->mapToGlobal(position));
}

// Loads the first selected record into the editors; confirming writes it back over that record.
void RecordPanel::N10Click()
{
    // With several rows selected only the first is edited: rows 2 and 5 load row 2. Without a
    // selection nothing happens.
    const int row = firstSelectedRow(selectedRows());
    if (row < 0)
        return;
    // The row is kept in the session, where confirmRecord() finds it, so selecting other rows
    // meanwhile does not change which record is replaced.
    m_session.beginRowModification(row);
    showInEditors(editorsFromRecord(type(), m_model->record(row)));
    m_confirm->setText(u"确定修改"_qs);
    m_cancel->setVisible(true);
}

void RecordPanel::N9Click()
{
    if (!m_services.prompter().confirm(u"确定要删除选中项的内容吗？"_qs))
        return;
    // Read after the question is answered, so the rows removed are those selected at that time.
    const QList<int> rows = selectedRows();
    // Remembered before the removal, since rowsRemoved() may end the modification. If row 5 is
    // being modified, removing rows 1 and 3 makes it row 3, while removing row 5 ends it.
    const bool wasModifying = m_session.isModifyingRow();
    m_model->removeRecords(rows);
    // A pending modification follows its record, and ends with it.
    m_session.rowsRemoved(rows);
    // The editors are emptied only if the record they were changing is gone. Text typed for a new
    // record, or for one that remains, is kept.
    if (wasModifying && !m_session.isModifyingRow()) {
        showAddingMode();
        clearEditors();
    }
    m_services.PM();
    m_session.markChanged();
}

void RecordPanel::N19Click()
{
    if (m_model->rowCount() == 0)
        return;
    m_services.PM();
    m_list->selectAll();
}

void RecordPanel::N17Click()
{
    importAccounts(ImportFormat::TwoField);
}

void RecordPanel::N16Click()
{
    importAccounts(ImportFormat::ThreeField);
}

// Appends the accounts of a chosen file after the existing records. A cancelled dialog or a file
// without lines ends it silently, and the session is not marked as changed.
void RecordPanel::importAccounts(ImportFormat format)
{
    const QString path = m_services.prompter().openFileName(QString(), u"*.txt (*.txt)"_qs);
    if (path.isEmpty())
        return;
    ImportedAccounts imported = importAccountFile(path, format);
    if (!imported.hadLines)
        return;
    // Counted before the move, after which the list can no longer be relied on for its size.
    const qsizetype count = imported.records.size();
    m_model->appendRecords(std::move(imported.records));
    m_services.PM();
    m_session.markChanged();
    m_services.Msg(u"成功导入 %1 个帐号"_qs.arg(count));
}

// A password that cannot be decrypted is no password to hand out: such rows are left out, by name.
void RecordPanel::N18Click()
{
    const QString path = m_services.prompter().saveFileName(QString(), QString());
    if (path.isEmpty())
        return;
    m_services.PM();
    // The password's position depends on the entry type and is the same for all rows, so it is
    // looked up once.
    const int passwordItem = copiedSubItem(type(), CopiedField::Password);
    QStringList lines;
    QStringList leftOut;
    for (const int row : selectedRows()) {
        const EntryRecord &record = m_model->record(row);
        // Rows are counted from 1 for the user: row 0 is reported as 第1行, followed by the record's
        // first item.
        if (m_session.isUndecryptable(record.SubItems.value(passwordItem)))
            leftOut << u"第%1行：%2"_qs.arg(row + 1).arg(record.SubItems.value(0));
        else
            lines << exportLine(record);
    }
    const QString missingKey = u"以下帐号的密码缺少密钥、无法解密，没有导出：\r\n"_qs + leftOut.join(u"\r\n");
    // If all selected rows were left out, no file is written and only the reason is shown. If some
    // remain, they are exported and the names left out are added to the closing message.
    if (lines.isEmpty() && !leftOut.isEmpty()) {
        m_services.Msg(missingKey);
        return;
    }
    writeAccountFile(path, lines);
    QString done = u"号码已保存到 "_qs + path;
    if (!leftOut.isEmpty())
        done += u"\r\n\r\n"_qs + missingKey;
    m_services.Msg(done);
}

// Copies from the first selected row only. An empty field returns early, so the clipboard keeps
// what it had.
void RecordPanel::copyRecordField(CopiedField field)
{
    const int row = firstSelectedRow(selectedRows());
    if (row < 0)
        return;
    const QString text = m_model->record(row).SubItems.value(copiedSubItem(type(), field));
    if (text.isEmpty())
        return;
    // An account is copied as ordinary text. A password takes the same route as a copy from a
    // password field, together with whether it can be decrypted.
    if (field == CopiedField::Account)
        m_services.clipboard().copyText(text);
    else
        m_services.copyPassword(text, m_session.isUndecryptable(text));
}

} // namespace vantrel
