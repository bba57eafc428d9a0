// The main window's static layout: every control, menu and pane by its name, place and settings.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QStringView>
#include <array>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeView;
class QWidget;

namespace vantrel {

class ClickLabel;
class LabeledEdit;

// The maker's web site: the third status pane names it, its click and the tray menu open it.
inline constexpr QStringView makerSiteUrl = u"http://vantrel.example.org/";

// One column of a record list. A width of 0 means the list's columns share its width evenly.
struct RecordColumn
{
    QStringView caption;
    int width = 0;
};

inline constexpr std::array<RecordColumn, 4> generalListColumns{{
    {u"名称"},
    {u"帐号"},
    {u"密码"},
    {u"其他"},
}};

inline constexpr std::array<RecordColumn, 9> bankListColumns{{
    {u"名称", 80},
    {u"卡号", 80},
    {u"别名", 80},
    {u"刷卡密码", 80},
    {u"网银帐号", 80},
    {u"登录密码", 80},
    {u"支付密码", 80},
    {u"网址", 110},
    {u"其他", 50},
}};

inline constexpr std::array<RecordColumn, 9> tradeListColumns{{
    {u"名称", 80},
    {u"主帐号", 80},
    {u"登录密码", 80},
    {u"支付帐号", 110},
    {u"登录密码", 80},
    {u"支付密码", 80},
    {u"密保邮箱", 120},
    {u"网址", 110},
    {u"其他", 50},
}};

// Builds the layout the way a generated form class does; the window connects every handler itself.
// All widgets are owned by the window passed to setupUi.
class MainFormUi final
{
public:
    MainFormUi() = default;
    Q_DISABLE_COPY_MOVE(MainFormUi)

    void setupUi(QMainWindow *window);

    // The central widget: the client area above the status bar.
    QWidget *client = nullptr;

    QTreeView *TreeV1 = nullptr;

    QFrame *RzPToolBar = nullptr;
    QToolBar *RzToolbar1 = nullptr;
    QToolButton *RzToolButton1 = nullptr;
    QToolButton *RzToolButton2 = nullptr;

    QFrame *RzPServer = nullptr;
    QFrame *RzPWeb = nullptr;
    QFrame *RzQQ = nullptr;
    QFrame *RzPTB = nullptr;
    QFrame *RzPMemo = nullptr;
    QFrame *RzPAbout = nullptr;
    QFrame *RzPBottom = nullptr;

    // Site panel.
    QGroupBox *RzGroupBox1 = nullptr;
    QGroupBox *RzGroupBox2 = nullptr;
    QGroupBox *RzGroupBox3 = nullptr;
    QGroupBox *RzGroupBox4 = nullptr;
    LabeledEdit *LabeledEdit1 = nullptr;
    LabeledEdit *LabeledEdit2 = nullptr;
    LabeledEdit *LabeledEdit3 = nullptr;
    LabeledEdit *LabeledEdit4 = nullptr;
    LabeledEdit *LabeledEdit5 = nullptr;
    LabeledEdit *LabeledEdit6 = nullptr;
    LabeledEdit *LabeledEdit7 = nullptr;
    LabeledEdit *LabeledEdit8 = nullptr;
    LabeledEdit *LabeledEdit9 = nullptr;
    LabeledEdit *LabeledEdit10 = nullptr;
    LabeledEdit *LabeledEdit11 = nullptr;
    LabeledEdit *LabeledEdit12 = nullptr;
    LabeledEdit *LabeledEdit16 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;

    // Memo panel.
    QPlainTextEdit *Memo1 = nullptr;

    // General panel.
    QLabel *Label1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    LabeledEdit *LabeledEdit35 = nullptr;
    LabeledEdit *LabeledEdit24 = nullptr;
    LabeledEdit *LabeledEdit25 = nullptr;
    LabeledEdit *LabeledEdit26 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton8 = nullptr;
    QTreeView *ListView1 = nullptr;

    // Bank panel.
    LabeledEdit *LabeledEdit23 = nullptr;
    LabeledEdit *LabeledEdit13 = nullptr;
    LabeledEdit *LabeledEdit21 = nullptr;
    LabeledEdit *LabeledEdit14 = nullptr;
    LabeledEdit *LabeledEdit18 = nullptr;
    LabeledEdit *LabeledEdit19 = nullptr;
    LabeledEdit *LabeledEdit15 = nullptr;
    LabeledEdit *LabeledEdit17 = nullptr;
    LabeledEdit *LabeledEdit20 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton10 = nullptr;
    QTreeView *ListView2 = nullptr;

    // Trade panel.
    LabeledEdit *LabeledEdit29 = nullptr;
    LabeledEdit *LabeledEdit34 = nullptr;
    LabeledEdit *LabeledEdit32 = nullptr;
    LabeledEdit *LabeledEdit27 = nullptr;
    LabeledEdit *LabeledEdit28 = nullptr;
    LabeledEdit *LabeledEdit33 = nullptr;
    LabeledEdit *LabeledEdit31 = nullptr;
    LabeledEdit *LabeledEdit22 = nullptr;
    LabeledEdit *LabeledEdit30 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton7 = nullptr;
    QToolButton *SpeedButton9 = nullptr;
    QTreeView *ListView3 = nullptr;

    // About panel.
    QListWidget *RzListBox1 = nullptr;

    // Bottom bar.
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

    // Record popup.
    QMenu *PopQQ = nullptr;
    QAction *N10 = nullptr;
    QAction *N15 = nullptr;
    QAction *N17 = nullptr;
    QAction *N16 = nullptr;
    QAction *N18 = nullptr;
    QAction *N9 = nullptr;
    QAction *N19 = nullptr;
    QAction *CopySeparator = nullptr;
    QAction *CopyAccount = nullptr;
    QAction *CopyPassword = nullptr;
    // First in the context menu of each site password editor, in sitePasswordEditors() order.
    QList<QAction *> CopySitePassword;

    // The site panel's password editors: remote desktop, domain, FTP and SQL.
    QList<LabeledEdit *> sitePasswordEditors() const
    {
        return {LabeledEdit3, LabeledEdit5, LabeledEdit8, LabeledEdit12};
    }
    inline static const QKeySequence copyPasswordShortcut{Qt::CTRL | Qt::SHIFT | Qt::Key_C};

    // Tray popup.
    QMenu *PopupExit = nullptr;
    QAction *N20 = nullptr;
    QAction *N14 = nullptr;
    QAction *N13 = nullptr;

private:
    void setupWindow(QMainWindow *window);
    void setupTree();
    void setupToolbar();
    void setupSitePanel();
    void setupMemoPanel();
    void setupGeneralPanel();
    void setupBankPanel();
    void setupTradePanel();
    void setupAboutPanel();
    void setupBottomBar();
    void setupStatusBar(QMainWindow *window);
    void setupMainMenu(QMainWindow *window);
    void setupPopupMenus(QMainWindow *window);
    void setupCopyCommands();
    void setupTabOrder();
    void placeWindow(QMainWindow *window);
};

} // namespace vantrel
