// The one window: start-up, the panels in front, the tray, the window services and the commands of
// the window itself. The layout is MainFormUi's; the store does every file operation.
#pragma once

#include "account_tree.h"
#include "catalogue.h"
#include "protected_values.h"
#include "record_rules.h"
#include "status_messages.h"
#include "update_check.h"
#include "window_busy.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

class QSystemTrayIcon;
class QThread;
class QToolButton;
class QTreeView;

namespace vantrel {

class AccountTreeModel;
struct EntryContent;
class EntryEditSession;
class EntryStore;
class FindDialog;
enum class ImportFormat;
class Launcher;
class LabeledEdit;
class MainFormUi;
class RecordTableModel;
class SecretClipboard;
class TreeEditor;
class Prompter;
class SearchIndex;
struct SearchHit;

class TMainForm final : public QMainWindow
{
    Q_OBJECT

public:
    // appFolder is the program's folder, which holds its data. The prompter and the launcher are
    // the window's only ways to ask the user and to start other programs.
    TMainForm(const QString &appFolder, Prompter &prompter, Launcher &launcher, QWidget *parent = nullptr);
    ~TMainForm() override;
    Q_DISABLE_COPY_MOVE(TMainForm)

    const MainFormUi &controls() const { return *m_ui; }
    Catalogue &catalogue() { return *m_catalogue; }
    AccountTree &tree() { return m_tree; }
    AccountTreeModel &treeModel() { return *m_treeModel; }
    // The rows of a list type's panel.
    RecordTableModel &recordModel(int type) const;
    // Where the copy commands put accounts and passwords.
    SecretClipboard &clipboard() const { return *m_clipboard; }

    // Window services.
    void PM();
    void Msg(const QString &text);
    void SetBarText(const QString &text);

    // The panel of an entry type, or null for a number that has none.
    QWidget *panelOfType(int type) const;
    // The right-hand panel that is seen.
    QWidget *panelInFront() const;

    // Whether closing and minimising hide the window in the tray; without a tray they may not.
    bool hidesInTray() const;

    // Where the update check asks and how long it may take: the maker's server unless a test
    // points it elsewhere.
    void setUpdateSource(const UpdateSource &source) { m_updateSource = source; }

public slots:
    void LoadConfig();
    void N13Click();
    void TreeV1Click();
    void N4Click();
    void N5Click();
    void QQ1Click();
    void N1Click();
    void N22Click();
    void Button3Click();
    // The unsaved-change guard: Prompter::Yes, No or Cancel, or -1 when nothing was pending.
    int CheckFileSave();
    void N3Click();
    void D1Click();
    void N24Click();
    void N25Click();
    // Un-minimises, shows and activates the window: the tray's double click, and a second start.
    void restoreFromTray();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormCreate(const QString &appFolder);
    void writeReleaseNotes();
    void FormShow();
    void setupTree();
    void setupRecordLists();
    void showLoadedTree();
    void N11Click();
    void CreateType(int type);
    void clearPanel(int type);
    void LabeledEdit1Change();
    EntryContent contentOfPanels(int type) const;
    bool mayProtectPasswords();

    // Keys (main_form_keys.cpp).
    void KeyBackupClick();
    void KeyRestoreClick();
    void DataExportClick();
    void DataImportClick();
    // A passphrase for a new file, asked twice; empty when the user gave none or the two differ.
    QString newPassphrase(const QString &caption);
    QString passphrase(const QString &caption);
    // The key ids the catalogue's passwords name.
    QStringList catalogueKeyIds() const;
    // Once a run: those of the needed keys that the ring lacks, where keys are kept, how to restore.
    void noticeMissingKeys(const QStringList &needed);
    void showUndecryptable(LabeledEdit &editor, const QString &stored);
    void clearUndecryptable();
    void showAbout();
    bool TreeV1Edited(TreeNode &node, const QString &name);
    void WMEditItem(const TreeNode *node);
    void TreeV1DragDrop(TreeNode &moved, TreeNode *target);
    void showEntry(TreeNode &entry);
    void showTypeButton(int type);
    void setupTray();
    void connectCommands();
    void connectTreeCommands();
    void connectEntryCommands();
    void connectServiceCommands();
    // Runs a command's handler unless another is running, and shows an error it lets escape.
    void run(const std::function<void()> &handler);
    template <typename Signal, typename Sender>
    void bind(Sender *sender, Signal signal, void (TMainForm::*handler)());

    void bringToFront(QWidget *panel);
    void RzToolButton1Click();
    void RzToolButton2Click();
    void PopTreeViewPopup(const QPoint &position);
    void N20Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void openAddress(const QString &text, QStringView emptyText);

    // Record lists.
    struct RecordPanel
    {
        LabeledEdit *name = nullptr;
        QList<LabeledEdit *> fields; // in column order
        QToolButton *confirm = nullptr;
        QToolButton *cancel = nullptr;
    };
    RecordPanel recordPanel(int type) const;
    int typeOfList(const QTreeView &list) const;
    QTreeView &listOfType(int type) const;
    void connectRecordCommands();
    void clearRecordEditors(int type);
    RecordEditors recordEditorTexts(int type) const;
    void confirmRecord(int type);
    void cancelRecordEdit(int type);
    void SpeedButton1Click();
    void SpeedButton4Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton10Click();
    void SpeedButton9Click();
    void ComboBox1Select();
    void PopQQPopup(QTreeView &list, const QPoint &position);
    void N10Click();
    void N9Click();
    void N19Click();
    void N17Click();
    void N16Click();
    void importAccounts(ImportFormat format);
    void N18Click();
    void markChanged();

    // Copying without selecting, and the backups.
    void connectCopyCommands();
    QTreeView *listToCopyFrom() const;
    void copyRecordField(CopiedField field);
    void CopyAccountClick();
    void CopyPasswordClick();
    void copySitePassword(const LabeledEdit &editor);
    void connectBackupCommands();
    void RestoreBackupClick();
    // Find.
    void connectFindCommands();
    void startIndexBuild();
    // Waits for a build that is running, telling it to stop first.
    void stopIndexBuild();
    void refreshFound();
    void findEntries(const QString &query);
    void showFound(const SearchHit &hit);

    std::unique_ptr<MainFormUi> m_ui;
    MainFormUi &ui; // the controls, by the names the handlers know them by
    Prompter &m_prompter;
    Launcher &m_launcher;
    std::unique_ptr<Catalogue> m_catalogue;
    // The passwords of this user, with the key in the user's data folder.
    ProtectedValues m_protection{UserKey::defaultFolder()};
    std::unique_ptr<EntryStore> m_entries;
    std::unique_ptr<TreeEditor> m_editor;
    std::unique_ptr<EntryEditSession> m_session; // the shown entry, its pending edits and the guard
    AccountTree m_tree;
    AccountTreeModel *m_treeModel = nullptr;
    RecordTableModel *m_generalRecords = nullptr;
    RecordTableModel *m_bankRecords = nullptr;
    RecordTableModel *m_tradeRecords = nullptr;
    std::unique_ptr<StatusMessages> m_status;
    SecretClipboard *m_clipboard = nullptr;
    UpdateSource m_updateSource;
    QSystemTrayIcon *RzTrayIcon1 = nullptr;
    WindowBusy m_busy;
    // The row under modification in the shown entry's list, -1 in adding mode.
    int EditIndex = -1;
    QPointer<QTreeView> PopList;             // the list the record popup was last opened on
    int m_typeButtonImage = EntryType::Site; // the type the type button shows
    bool m_shown = false;
    bool m_missingKeysNoticed = false;
    // Site editors that show the placeholder for a password this user cannot decrypt, with the
    // value as stored, which a save gives back.
    QHash<LabeledEdit *, QString> m_undecryptable;
    bool m_exiting = false;
    QPointer<FindDialog> m_findDialog;
    std::unique_ptr<SearchIndex> m_searchIndex;   // built, kept current at each query
    std::unique_ptr<SearchIndex> m_indexBuilding; // on the worker thread until it is done
    QThread *m_indexThread = nullptr;
    std::atomic<bool> m_stopIndexBuild = false;
};

// Here, not in a source file: the window's handlers are bound from several source files.
template <typename Signal, typename Sender>
void TMainForm::bind(Sender *sender, Signal signal, void (TMainForm::*handler)())
{
    connect(sender, signal, this, [this, handler] { run([this, handler] { (this->*handler)(); }); });
}

} // namespace vantrel
