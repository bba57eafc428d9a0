// Builds the main window's menus: the main menu and the tree and tray popups.
#include "main_form_ui.h"
#include "menus.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

namespace vantrel {

using namespace menus;

// Fills the form's menu members: the menu bar with its two submenus, then the tree popup and the
// tray popup. The actions stay in members so that the window can connect and enable them later.
// The order of calls matters: the tray popup takes over the lock action made for the menu bar, and
// the rename action is also added to the tree, so setupTree and setupMainMenu have to run before
// setupPopupMenus, as they do in setupUi.
void MainFormUi::setupMainMenu(QMainWindow *window)
{
    MainMenu1 = window->menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    N7 = submenu(MainMenu1, window, "N7", u"主菜单[&M]"_qs, noImage);
    N25 = item(N7->menu(), "N25", u"查找[&F]"_qs, noImage);
    N25->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    N11 = item(N7->menu(), "N11", u"刷新分组[&R]"_qs, 18);
    RestoreBackup = item(N7->menu(), "RestoreBackup", u"恢复备份[&B]…"_qs, noImage);
    KeySeparator = separator(N7->menu(), "KeySeparator");
    KeyBackupItem = item(N7->menu(), "KeyBackupItem", u"密钥备份[&K]…"_qs, noImage);
    KeyRestoreItem = item(N7->menu(), "KeyRestoreItem", u"恢复密钥[&E]…"_qs, noImage);
    DataExportItem = item(N7->menu(), "DataExportItem", u"导出全部资料[&O]…"_qs, noImage);
    DataImportItem = item(N7->menu(), "DataImportItem", u"导入全部资料[&I]…"_qs, noImage);
    PasswordSeparator = separator(N7->menu(), "PasswordSeparator");
    CsvImportItem = item(N7->menu(), "CsvImportItem", u"导入其他密码管理器的CSV[&V]…"_qs, noImage);
    PasswordHealthItem = item(N7->menu(), "PasswordHealthItem", u"密码体检[&P]…"_qs, noImage);
    LockSeparator = separator(N7->menu(), "LockSeparator");
    LockItem = item(N7->menu(), "LockItem", u"锁定[&L]"_qs, noImage);
    LockItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    MasterPassphraseItem = item(N7->menu(), "MasterPassphraseItem", u"设置主密码[&W]…"_qs, noImage);
    IdleLockItem = item(N7->menu(), "IdleLockItem", u"自动锁定[&T]…"_qs, noImage);
    N21 = separator(N7->menu(), "N21");
    N23 = item(N7->menu(), "N23", u"退出程序[&X]"_qs, noImage);

    N8 = submenu(MainMenu1, window, "N8", u"帮助[&H]"_qs, noImage);
    N24 = item(N8->menu(), "N24", u"检测新版[&U]"_qs, 19);
}

void MainFormUi::setupPopupMenus(QMainWindow *window)
{
    PopTreeView = popup(window, "PopTreeView");
    N2 = submenu(PopTreeView, window, "N2", u"新建[&N]"_qs, 8);
    N4 = item(N2->menu(), "N4", u"分组[&G]"_qs, 0);
    N12 = separator(N2->menu(), "N12");
    // PopTreeViewPopup enables the four entry items from here to N22, and D1 and N3, only while
    // the tree has a current node; N4 stays enabled without one.
    N5 = item(N2->menu(), "N5", u"站点类[&S]"_qs, 2);
    QQ1 = item(N2->menu(), "QQ1", u"普通类[&P]"_qs, 4);
    N1 = item(N2->menu(), "N1", u"银行类[&B]"_qs, 3);
    N22 = item(N2->menu(), "N22", u"交易类[&T]"_qs, 15);
    N6 = separator(PopTreeView, "N6");
    D1 = item(PopTreeView, "D1", u"删除[&D]"_qs, 6);
    N3 = item(PopTreeView, "N3", u"重命名[&M]"_qs, 7);
    N3->setShortcut(Qt::Key_F2);
    // A popup menu's shortcut answers while the control it belongs to has the focus.
    N3->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut context is checked against the widgets an action was added to. In the popup
    // alone, F2 would not answer from the tree.
    TreeV1->addAction(N3);

    PopupExit = popup(window, "PopupExit");
    N20 = item(PopupExit, "N20", u"官方网站[&H]"_qs, noImage);
    N14 = separator(PopupExit, "N14");
    // This is the same QAction as in the main menu, so its text, enabled state and handler hold in
    // both places, and Ctrl+L is not claimed by two actions.
    PopupExit->addAction(LockItem);
    N13 = item(PopupExit, "N13", u"退出程序[&X]"_qs, 10);
}

} // namespace vantrel
