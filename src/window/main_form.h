// The one window, a shell: the tree with its commands, the menus, the panel stack, the status bar
// and the tray, and the start and end of the program. The edit state is the session's, each panel
// is a widget of its own, and the commands that are not about the shown entry are controllers'.
#pragma once

#include "account_store.h"
#include "status_messages.h"
#include "update_check.h"

#include <QMainWindow>
#include <memory>

class QSystemTrayIcon;

namespace vantrel {

class AccountTreeModel;
class BackupController;
class CsvImportController;
class EntryEditSession;
class FindController;
class KeyController;
class Launcher;
class LockController;
class MainFormUi;
class PanelStack;
class PasswordHealthController;
class Prompter;
class SecretClipboard;
class StartLoading;
class WindowServices;

class TMainForm final : public QMainWindow
{
    Q_OBJECT

public:
    // appFolder is the folder that holds the data. The prompter and the launcher are the window's
    // only ways to ask the user and to start other programs.
    TMainForm(const QString &appFolder, Prompter &prompter, Launcher &launcher, QWidget *parent = nullptr);
    ~TMainForm() override;
    Q_DISABLE_COPY_MOVE(TMainForm)

    const MainFormUi &controls() const { return *m_ui; }
    AccountStore &store() { return m_store; }
    AccountTreeModel &treeModel() { return *m_treeModel; }
    const PanelStack &panels() const { return *m_panels; }
    const EntryEditSession &session() const { return *m_session; }
    const LockController &lock() const { return *m_lock; }
    // From the first show until the start has read the tree; loaded() tells the end.
    bool isLoading() const { return m_loading != nullptr; }

    // Window services.
    void PM();
    void Msg(const QString &text);
    void SetBarText(const QString &text);

    // The unsaved-change guard: Prompter::Yes, No or Cancel, or -1 when nothing was pending.
    int CheckFileSave();

    // Whether closing and minimising hide the window in the tray; without a tray they may not.
    bool hidesInTray() const;

    // Where the update check asks and how long it may take: the maker's server unless a test
    // points it elsewhere.
    void setUpdateSource(const UpdateSource &source) { m_updateSource = source; }

signals:
    // The start has read the tree, after the window's first paint, and given its notices.
    void loaded();

public slots:
    // Un-minimises, shows and activates the window: the tray's double click, and a second start.
    void restoreFromTray();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void loadAtStartSoon();
    void loadAtStart();
    // What the start says about the keys once the tree is read.
    void noticeAfterLoad();
    // The tree read and shown, and the entry shown before a lock when it is still there.
    void showUnlocked(const QString &group, const QString &entry);
    void setupTree();
    void setupTray();
    void connectCommands();
    void connectControllers();

    // The tree and its popup (main_form_tree.cpp).
    void LoadConfig();
    void showLoadedTree();
    void N4Click();
    void N3Click();
    bool TreeV1Edited(TreeNode &node, const QString &name);
    void WMEditItem(const TreeNode *node);
    void D1Click();
    void TreeV1DragDrop(TreeNode &moved, TreeNode *target);
    void PopTreeViewPopup(const QPoint &position);

    // Showing, creating and saving entries (main_form_entries.cpp).
    void TreeV1Click();
    // Shows a node chosen elsewhere, as a click on it does, and then the record at recordRow.
    void showNode(TreeNode *node, int recordRow);
    void N5Click();
    void QQ1Click();
    void N1Click();
    void N22Click();
    void CreateType(EntryType type);
    void Button3Click();

    void N13Click();
    void N20Click();
    void N24Click();

    std::unique_ptr<MainFormUi> m_ui;
    MainFormUi &ui; // the controls, by the names the handlers know them by
    AccountStore m_store;
    std::unique_ptr<StatusMessages> m_status;
    SecretClipboard *m_clipboard = nullptr;
    std::unique_ptr<WindowServices> m_services;
    std::unique_ptr<PanelStack> m_panels;
    EntryEditSession *m_session = nullptr;
    AccountTreeModel *m_treeModel = nullptr;
    FindController *m_find = nullptr;
    KeyController *m_keys = nullptr;
    BackupController *m_backups = nullptr;
    CsvImportController *m_csvImport = nullptr;
    PasswordHealthController *m_health = nullptr;
    LockController *m_lock = nullptr;
    std::unique_ptr<StartLoading> m_loading;
    UpdateSource m_updateSource;
    QSystemTrayIcon *RzTrayIcon1 = nullptr;
    bool m_shown = false;
    bool m_exiting = false;
};

} // namespace vantrel
