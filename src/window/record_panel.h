// A record panel: the general (RzQQ), bank (RzPWeb) or trade (RzPTB) list of the entry shown, the
// editors that add a record or modify one, the row popup with its import and export, and copying an
// account or a password without selecting it.
#pragma once

#include "account_lines.h"
#include "entry_content.h"
#include "panel_layout.h"
#include "record_panel_kinds.h"
#include "record_rules.h"

#include <QFrame>

class QAction;
class QComboBox;
class QMenu;
class QToolButton;
class QTreeView;

namespace vantrel {

class EntryEditSession;
class LabeledEdit;
class PasswordEdit;
class RecordTableModel;
class WindowServices;

class RecordPanel final : public QFrame
{
    Q_OBJECT

public:
    RecordPanel(QWidget *parent, QRect place, const RecordPanelKind &kind, WindowServices &services,
                EntryEditSession &session);
    Q_DISABLE_COPY_MOVE(RecordPanel)

    const RecordPanelKind &kind() const { return m_kind; }
    EntryType type() const { return m_kind.type; }
    QTreeView *list() const { return m_list; }
    RecordTableModel &model() const { return *m_model; }
    QMenu *popup() const { return m_popup; }

    // The records of the entry shown, its editors empty and in adding mode, the name choice at
    // "自定义"; undecryptable holds the stored passwords that this user cannot decrypt.
    void show(QList<EntryRecord> &&records, const QSet<QString> &undecryptable);
    // A new entry's: no records, the editors empty; the name choice stays.
    void showEmpty();
    const QList<EntryRecord> &records() const;
    // Empties the name editor and the field editors; the name choice stays.
    void clearEditors();
    // Selects and shows the record at row.
    void selectRecord(int row);

    QList<QWidget *> tabOrder() const;

private:
    void buildPopup();
    void connectCommands();
    RecordEditors editorTexts() const;
    void showInEditors(const RecordEditors &editors);
    void showAddingMode();
    QList<int> selectedRows() const;

    // The confirm button (SpeedButton1, SpeedButton4, SpeedButton7): adds the editors' record at the end,
    // or writes it over the record under modification.
    void confirmRecord();
    // The cancel button (SpeedButton8, SpeedButton10, SpeedButton9): back to adding mode.
    void cancelRecordEdit();
    void ComboBox1Select();
    void PopQQPopup(const QPoint &position);
    void N10Click();
    void N9Click();
    void N19Click();
    void N17Click();
    void N16Click();
    void importAccounts(ImportFormat format);
    void N18Click();
    void copyRecordField(CopiedField field);

    const RecordPanelKind &m_kind;
    WindowServices &m_services;
    EntryEditSession &m_session;
    PanelControls m_controls;
    LabeledEdit *m_nameEditor;
    QList<LabeledEdit *> m_fieldEditors; // in column order
    QComboBox *m_nameChoice;             // the general panel's only
    QToolButton *m_confirm;
    QToolButton *m_cancel;
    QTreeView *m_list;
    RecordTableModel *m_model;
    // The row popup, PopQQ, and its items.
    QMenu *m_popup = nullptr;
    QAction *N10 = nullptr;
    QAction *N15 = nullptr;
    QAction *N17 = nullptr;
    QAction *N16 = nullptr;
    QAction *N18 = nullptr;
    QAction *N9 = nullptr;
    QAction *N19 = nullptr;
    QAction *CopyAccount = nullptr;
    QAction *CopyPassword = nullptr;
};

} // namespace vantrel
