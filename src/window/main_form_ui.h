// The main window's static layout: the shell's controls, menus and panes by their names, places and
// settings.
#pragma once

#include <QList>
#include <QStringView>

class QAction;
class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeView;
class QWidget;

namespace vantrel {

class ClickLabel;

// The maker's web site: the third status pane names it, its click and the tray menu open it.
inline constexpr QStringView makerSiteUrl = u"http://vantrel.example.org/";

// Builds the shell's layout the way a generated form class does: the tree, the toolbar, the bottom
// and status bars and the menus; the panels build themselves. The window connects every handler
// itself. All widgets are owned by the window passed to setupUi; a copy names the same widgets.
class MainFormUi
{
public:
    void setupUi(QMainWindow *window);
    // The window's tab order: the tree, the bottom bar, then the panels' controls in their order.
    void setupTabOrder(const QList<QWidget *> &panelControls);

    // The central widget: the client area above the status bar.
    QWidget *client = nullptr;

    QTreeView *TreeV1 = nullptr;

    QFrame *RzPToolBar = nullptr;
    QToolBar *RzToolbar1 = nullptr;
    QToolButton *RzToolButton1 = nullptr;
    QToolButton *RzToolButton2 = nullptr;

    // Bottom bar.
    QFrame *RzPBottom = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button3 = nullptr;

    // Status bar. Write the message pane with setText: QStatusBar::showMessage would cover all panes.
    QStatusBar *RzStatusBar1 = nullptr;
    QLabel *RzStatusPane1 = nullptr;
    QLabel *RzStatusPane2 = nullptr;
    ClickLabel *RzStatusPane3 = nullptr;

    // Main menu. A submenu is its QMenu's menuAction(); reach the QMenu through QAction::menu().
    QMenuBar *MainMenu1 = nullptr;
    QAction *N7 = nullptr;
    QAction *N25 = nullptr;
    QAction *N11 = nullptr;
    QAction *RestoreBackup = nullptr;
    // The key ring and the whole data: backups and moving to another machine or user.
    QAction *KeySeparator = nullptr;
    QAction *KeyBackupItem = nullptr;
    QAction *KeyRestoreItem = nullptr;
    QAction *DataExportItem = nullptr;
    QAction *DataImportItem = nullptr;
    QAction *PasswordSeparator = nullptr;
    QAction *CsvImportItem = nullptr;
    QAction *PasswordHealthItem = nullptr;
    // Locking: 锁定 is in the tray popup too.
    QAction *LockSeparator = nullptr;
    QAction *LockItem = nullptr;
    QAction *MasterPassphraseItem = nullptr;
    QAction *IdleLockItem = nullptr;
    QAction *N21 = nullptr;
    QAction *N23 = nullptr;
    QAction *N8 = nullptr;
    QAction *N24 = nullptr;

    // Tree popup. N3 is also an action of TreeV1, so its F2 works while the tree has the focus.
    QMenu *PopTreeView = nullptr;
    QAction *N2 = nullptr;
    QAction *N4 = nullptr;
    QAction *N12 = nullptr;
    QAction *N5 = nullptr;
    QAction *QQ1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N22 = nullptr;
    QAction *N6 = nullptr;
    QAction *D1 = nullptr;
    QAction *N3 = nullptr;

    // Tray popup.
    QMenu *PopupExit = nullptr;
    QAction *N20 = nullptr;
    QAction *N14 = nullptr;
    QAction *N13 = nullptr;

private:
    void setupWindow(QMainWindow *window);
    void setupTree();
    void setupToolbar();
    void setupBottomBar();
    void setupStatusBar(QMainWindow *window);
    void setupMainMenu(QMainWindow *window);
    void setupPopupMenus(QMainWindow *window);
    void placeWindow(QMainWindow *window);
};

} // namespace vantrel
