// Builds the main window: the window itself, the tree, the toolbar, the bottom and status bars, tab order.
#include "main_form_ui.h"

#include "main_form_ui_widgets.h"
#include "program_resources.h"

#include <QFrame>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace vantrel {

using layout::panel;

namespace {

// The client area below the menu bar, the status bar docked inside it.
constexpr QSize clientSize(590, 462);
constexpr int statusBarHeight = 19;

QToolButton *toolButton(QToolBar *toolbar, const char *name, int image, const QString &caption)
{
    auto *button = new QToolButton(toolbar);
    button->setObjectName(QLatin1StringView(name));
    button->setIcon(resources::listImage(image));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedWidth(72);
    toolbar->addWidget(button);
    return button;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption, QRect place)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1StringView(name));
    button->setGeometry(place);
    return button;
}

QLabel *statusPane(QLabel *pane, const char *name, const QString &text)
{
    pane->setObjectName(QLatin1StringView(name));
    pane->setTextFormat(Qt::PlainText);
    pane->setText(text);
    return pane;
}

} // namespace

void MainFormUi::setupUi(QMainWindow *window)
{
    setupWindow(window);
    setupTree();
    setupToolbar();
    setupBottomBar();
    setupStatusBar(window);
    setupMainMenu(window);
    setupPopupMenus(window);
    placeWindow(window);
}

void MainFormUi::setupWindow(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("MainForm"));
    window->setWindowTitle(QStringLiteral("Vantrel2012"));
    window->setWindowIcon(resources::programIcon());
    QFont font = window->font();
    // SimSun where it exists, else the nearest free Chinese serif faces.
    font.setFamilies({u"宋体"_qs, u"SimSun"_qs, u"Noto Serif CJK SC"_qs, u"AR PL UMing CN"_qs});
    font.setPixelSize(12);
    window->setFont(font);

    client = new QWidget(window);
    client->setObjectName(QStringLiteral("MainFormClient"));
    window->setCentralWidget(client);
    // The places below are measured in this size; anchors record their margins against it.
    client->resize(clientSize.width(), clientSize.height() - statusBarHeight);
}

void MainFormUi::setupTree()
{
    TreeV1 = new NameTreeView(client);
    TreeV1->setObjectName(QStringLiteral("TreeV1"));
    TreeV1->setGeometry(2, 2, 155, 404);
    Anchors::attach(TreeV1, Anchors::Left | Anchors::Top | Anchors::Bottom);
    TreeV1->setHeaderHidden(true);
    // NameTreeView sizes the column itself.
    TreeV1->header()->setStretchLastSection(false);
    TreeV1->setIndentation(19);
    TreeV1->setIconSize(QSize(16, 16));
    TreeV1->setUniformRowHeights(true);
    // Names change only through the rename command, which opens one edit itself.
    TreeV1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeV1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeV1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeV1->setAllColumnsShowFocus(true);
    TreeV1->setDragEnabled(true);
    TreeV1->setAcceptDrops(true);
    TreeV1->setDropIndicatorShown(true);
}

void MainFormUi::setupToolbar()
{
    RzPToolBar =
        panel(client, "RzPToolBar", {160, 2, 428, 30}, Anchors::Left | Anchors::Top | Anchors::Right);
    RzToolbar1 = new QToolBar(RzPToolBar);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setMovable(false);
    RzToolbar1->setFloatable(false);
    RzToolbar1->setIconSize(QSize(16, 16));
    RzToolbar1->setGeometry(RzPToolBar->contentsRect());
    Anchors::attach(RzToolbar1, Anchors::AllEdges);
    RzToolButton1 = toolButton(RzToolbar1, "RzToolButton1", 2, u"站点类"_qs);
    RzToolButton2 = toolButton(RzToolbar1, "RzToolButton2", 11, u"备注"_qs);
}

void MainFormUi::setupBottomBar()
{
    RzPBottom =
        panel(client, "RzPBottom", {2, 408, 585, 33}, Anchors::Left | Anchors::Right | Anchors::Bottom);
    Button1 = pushButton(RzPBottom, "Button1", u"新建分组[&N]"_qs, {36, 4, 77, 25});
    Button3 = pushButton(RzPBottom, "Button3", u"保存[&S]"_qs, {344, 4, 75, 25});
}

void MainFormUi::setupStatusBar(QMainWindow *window)
{
    RzStatusBar1 = new QStatusBar(window);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusBar1->setSizeGripEnabled(true);
    RzStatusBar1->setFixedHeight(statusBarHeight);

    RzStatusPane1 =
        statusPane(new QLabel(RzStatusBar1), "RzStatusPane1", u"Ver1.1 2012.03.20 Vantrel 开发组"_qs);
    RzStatusPane1->setFixedWidth(189);
    RzStatusPane2 = statusPane(new MessagePane(RzStatusBar1), "RzStatusPane2", QString());
    RzStatusPane3 = new ClickLabel(RzStatusBar1);
    statusPane(RzStatusPane3, "RzStatusPane3", u"官网 vantrel.example.org"_qs);
    RzStatusPane3->setFixedWidth(159);
    RzStatusPane3->setAlignment(Qt::AlignCenter);
    RzStatusPane3->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    RzStatusPane3->setCursor(Qt::PointingHandCursor);
    RzStatusPane3->setToolTip(u"点击打开官方网站"_qs);

    RzStatusBar1->addWidget(RzStatusPane1);
    RzStatusBar1->addWidget(RzStatusPane2, 1);
    RzStatusBar1->addPermanentWidget(RzStatusPane3);
    window->setStatusBar(RzStatusBar1);
}

void MainFormUi::setupTabOrder(const QList<QWidget *> &panelControls)
{
    // Panels take no focus themselves, so the order runs through the controls they hold, panel by
    // panel in the window's order: tree, bottom bar, site, (status bar, toolbar: nothing to focus),
    // memo, About, bank, general, trade.
    const QList<QWidget *> order = QList<QWidget *>{TreeV1, Button1, Button3} + panelControls;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void MainFormUi::placeWindow(QMainWindow *window)
{
    const QSize size(clientSize.width(), clientSize.height() + MainMenu1->sizeHint().height());
    // The panels' controls stand at fixed places; a smaller window would cut them off.
    window->setMinimumSize(size);
    window->setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, window->screen()->availableGeometry()));
}

} // namespace vantrel
