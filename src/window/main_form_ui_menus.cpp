// Builds the main window's menus: the main menu and the tree, record and tray popups.
#include "labeled_edit.h"
#include "main_form_ui.h"
#include "program_resources.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

namespace vantrel {

namespace {

constexpr int noImage = -1;

// Light menus: a pale grey face and a white selection with dark text.
void styleMenu(QMenu *menu, const QWidget *window)
{
    // A popup is a window of its own and does not inherit the main window's font.
    menu->setFont(window->font());
    QPalette palette = menu->palette();
    palette.setColor(QPalette::Window, QColor(239, 239, 239));
    palette.setColor(QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    menu->setPalette(palette);
}

QMenu *popupMenu(QMainWindow *window, const char *name)
{
    auto *menu = new QMenu(window);
    menu->setObjectName(QLatin1StringView(name));
    styleMenu(menu, window);
    return menu;
}

QAction *menuItem(QWidget *owner, const char *name, const QString &caption, int image)
{
    auto *action = new QAction(resources::listImage(image), caption, owner);
    action->setObjectName(QLatin1StringView(name));
    owner->addAction(action);
    return action;
}

QAction *separator(QMenu *menu, const char *name)
{
    QAction *action = menu->addSeparator();
    action->setObjectName(QLatin1StringView(name));
    return action;
}

// A submenu is reached through its menu action, which carries the item's name, caption and image.
QAction *submenu(QWidget *owner, const QWidget *window, const char *name, const QString &caption, int image)
{
    auto *menu = new QMenu(caption, owner);
    styleMenu(menu, window);
    QAction *action = menu->menuAction();
    action->setObjectName(QLatin1StringView(name));
    action->setIcon(resources::listImage(image));
    owner->addAction(action);
    return action;
}

} // namespace

void MainFormUi::setupMainMenu(QMainWindow *window)
{
    MainMenu1 = window->menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    N7 = submenu(MainMenu1, window, "N7", u"主菜单[&M]"_qs, noImage);
    N25 = menuItem(N7->menu(), "N25", u"查找[&F]"_qs, noImage);
    N25->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    N11 = menuItem(N7->menu(), "N11", u"刷新分组[&R]"_qs, 18);
    RestoreBackup = menuItem(N7->menu(), "RestoreBackup", u"恢复备份[&R]…"_qs, noImage);
    KeySeparator = separator(N7->menu(), "KeySeparator");
    KeyBackupItem = menuItem(N7->menu(), "KeyBackupItem", u"密钥备份[&K]…"_qs, noImage);
    KeyRestoreItem = menuItem(N7->menu(), "KeyRestoreItem", u"恢复密钥…"_qs, noImage);
    DataExportItem = menuItem(N7->menu(), "DataExportItem", u"导出全部资料…"_qs, noImage);
    DataImportItem = menuItem(N7->menu(), "DataImportItem", u"导入全部资料…"_qs, noImage);
    N21 = separator(N7->menu(), "N21");
    N23 = menuItem(N7->menu(), "N23", u"退出程序[&X]"_qs, noImage);

    N8 = submenu(MainMenu1, window, "N8", u"帮助[&H]"_qs, noImage);
    N24 = menuItem(N8->menu(), "N24", u"检测新版[&U]"_qs, 19);
}

void MainFormUi::setupPopupMenus(QMainWindow *window)
{
    PopTreeView = popupMenu(window, "PopTreeView");
    N2 = submenu(PopTreeView, window, "N2", u"新建[&N]"_qs, 8);
    N4 = menuItem(N2->menu(), "N4", u"分组[&G]"_qs, 0);
    N12 = separator(N2->menu(), "N12");
    N5 = menuItem(N2->menu(), "N5", u"站点类[&S]"_qs, 2);
    QQ1 = menuItem(N2->menu(), "QQ1", u"普通类[&P]"_qs, 4);
    N1 = menuItem(N2->menu(), "N1", u"银行类[&B]"_qs, 3);
    N22 = menuItem(N2->menu(), "N22", u"交易类[&T]"_qs, 15);
    N6 = separator(PopTreeView, "N6");
    D1 = menuItem(PopTreeView, "D1", u"删除[&D]"_qs, 6);
    N3 = menuItem(PopTreeView, "N3", u"重命名[&M]"_qs, 7);
    N3->setShortcut(Qt::Key_F2);
    // A popup menu's shortcut answers while the control it belongs to has the focus.
    N3->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    TreeV1->addAction(N3);

    PopQQ = popupMenu(window, "PopQQ");
    N10 = menuItem(PopQQ, "N10", u" 编辑[&E]"_qs, 7);
    N15 = submenu(PopQQ, window, "N15", u" 导入帐号[&I]"_qs, 9);
    N17 = menuItem(N15->menu(), "N17", u"标准格式[号----密][&S]"_qs, 5);
    N16 = menuItem(N15->menu(), "N16", u"军刀格式[号----密----名][&J]"_qs, 14);
    N18 = menuItem(PopQQ, "N18", u"*导出所选帐号[&O]"_qs, 12);
    N9 = menuItem(PopQQ, "N9", u"*删除(多选)[&X]"_qs, 6);
    N19 = menuItem(PopQQ, "N19", u" 全选[&A]"_qs, 13);
    setupCopyCommands();

    PopupExit = popupMenu(window, "PopupExit");
    N20 = menuItem(PopupExit, "N20", u"官方网站[&H]"_qs, noImage);
    N14 = separator(PopupExit, "N14");
    N13 = menuItem(PopupExit, "N13", u"退出程序[&X]"_qs, 10);
}

// Copying an account or a password without selecting its text: items at the end of the record
// popup, with shortcuts that answer in each record list, and a first item in the context menu of
// each password editor of the site panel.
void MainFormUi::setupCopyCommands()
{
    CopySeparator = separator(PopQQ, "CopySeparator");
    CopyAccount = menuItem(PopQQ, "CopyAccount", u"复制帐号[&C]"_qs, noImage);
    CopyAccount->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    CopyPassword = menuItem(PopQQ, "CopyPassword", u"复制密码[&P]"_qs, noImage);
    CopyPassword->setShortcut(copyPasswordShortcut);
    for (QAction *action : {CopyAccount, CopyPassword}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        for (QTreeView *list : {ListView1, ListView2, ListView3})
            list->addAction(action);
    }
    for (LabeledEdit *editor : sitePasswordEditors()) {
        auto *action = new QAction(u"复制密码[&P]"_qs, editor);
        action->setObjectName(QStringLiteral("CopyPassword") + editor->objectName().sliced(11));
        action->setShortcut(copyPasswordShortcut);
        action->setShortcutContext(Qt::WidgetShortcut);
        editor->addAction(action);
        editor->setLeadingMenuAction(action);
        CopySitePassword << action;
    }
}

} // namespace vantrel
