// Builds the right-hand panels of the main window: site, memo, the three record panels and About.
#include "labeled_edit.h"
#include "main_form_ui.h"
#include "main_form_ui_widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <span>

namespace vantrel {

using layout::labeledEdit;
using layout::panel;
using layout::speedButton;

namespace {

// Where every entry panel sits: right of the tree, below the toolbar.
constexpr QRect entryPanelPlace(160, 34, 428, 372);

// The hint of the bank and trade panels' first password field.
const QString passwordHint = u"亦可是登录密码、刷卡密码等自行辨识。"_qs;

// The box follows the panel's width and keeps its height. The parent must have its final design
// size by now, because the right margin is taken from it: a box at x 5, 416 wide, in a 428 wide
// panel gets a margin of 7, so at a panel width of 528 it becomes 516 wide.
QGroupBox *groupBox(QWidget *parent, const char *name, const QString &title, QRect place)
{
    auto *box = new CaptionedGroupBox(title, parent);
    box->setObjectName(QLatin1StringView(name));
    box->setGeometry(place);
    Anchors::attach(box, Anchors::Left | Anchors::Top | Anchors::Right);
    return box;
}

QToolButton *cancelEditButton(QWidget *parent, const char *name, QRect place)
{
    QToolButton *button = speedButton(parent, name, u"取消编辑"_qs, place);
    // The font, and the palette below, are copied, changed and set back, so everything but the
    // weight and the text colour stays as speedButton left it.
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::red);
    button->setPalette(palette);
    // Shown only while a record is being edited.
    button->hide();
    return button;
}

// Applies the columns' widths whenever a model gives the header its sections.
void applyColumnWidths(QHeaderView *header, std::span<const RecordColumn> columns)
{
    // Stops at the shorter of the two: with three sections and five columns only sections 0 to 2
    // are sized, and with more sections than columns the rest keep their width. Without a model
    // the count is 0 and nothing happens.
    for (int section = 0; section < header->count() && section < int(columns.size()); ++section)
        header->resizeSection(section, columns[section].width);
}

// Builds a flat, read-only list that has no model yet. The columns must not be empty, since the
// first one is read here, and their array must outlive the list, because the connection below
// keeps only the span and not a copy of the data.
QTreeView *recordList(QWidget *parent, const char *name, QRect place, std::span<const RecordColumn> columns)
{
    auto *list = new QTreeView(parent);
    list->setObjectName(QLatin1StringView(name));
    list->setGeometry(place);
    Anchors::attach(list, Anchors::AllEdges);
    // A tree view without decoration and without expandable items looks and behaves like a plain
    // list with columns.
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    // Lets the view measure one row instead of all of them, which is right only while the rows are
    // equally high.
    list->setUniformRowHeights(true);
    list->setIconSize(QSize(16, 16));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    // The view does not take ownership of a delegate, so the list is also made its parent and
    // deletes it.
    list->setItemDelegate(new GridLineDelegate(list));

    QHeaderView *header = list->header();
    header->setSectionsMovable(false);
    // A width of 0 in the first column switches the whole list to sections that share the width
    // equally; the other widths are then not read.
    if (columns.front().width == 0) {
        // The mode set without a section index also holds for the sections a later model brings.
        header->setSectionResizeMode(QHeaderView::Stretch);
    } else {
        // A tree view's header stretches its last section by default, which would override the
        // last column's width.
        header->setStretchLastSection(false);
        // Sections exist only once a model is set, so the widths wait for this signal. It also
        // comes when the number of sections changes later, and then widths dragged by the user are
        // set back. The header as context ends the connection with the header.
        QObject::connect(header, &QHeaderView::sectionCountChanged, header,
                         [header, columns] { applyColumnWidths(header, columns); });
    }
    return list;
}

} // namespace

// Places inside a group box count from the box's own corner, not the panel's. The edits and
// buttons are not anchored, so they stay put when the box grows wider.
void MainFormUi::setupSitePanel()
{
    // The client must have its design size of 590 by 443 before this call. Against it the panel's
    // margins come out as 2 at the right (590 - 160 - 428) and 37 at the bottom (443 - 34 - 372),
    // which leaves room for the bottom bar.
    RzPServer = panel(client, "RzPServer", entryPanelPlace, Anchors::AllEdges);
    QPalette palette = RzPServer->palette();
    // Children inherit the panel's palette, and CaptionedGroupBox draws its title in WindowText,
    // so this colour reaches the titles. Without a colour group the call sets it for the disabled
    // state too.
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    RzPServer->setPalette(palette);

    RzGroupBox1 = groupBox(RzPServer, "RzGroupBox1", u" 3389远程桌面 "_qs, {5, 8, 416, 67});
    LabeledEdit1 = labeledEdit(RzGroupBox1, "LabeledEdit1", u"IP地址"_qs, {52, 16, 121, 20});
    LabeledEdit2 = labeledEdit(RzGroupBox1, "LabeledEdit2", u"用户名"_qs, {52, 40, 121, 20});
    LabeledEdit3 = labeledEdit(RzGroupBox1, "LabeledEdit3", u"密码"_qs, {220, 40, 121, 20});
    SpeedButton2 = speedButton(RzGroupBox1, "SpeedButton2", u"启动远程桌面连接"_qs, {230, 12, 105, 22});

    RzGroupBox2 = groupBox(RzPServer, "RzGroupBox2", u" 域名信息 "_qs, {5, 84, 416, 72});
    LabeledEdit4 = labeledEdit(RzGroupBox2, "LabeledEdit4", u"域名"_qs, {52, 16, 121, 20});
    LabeledEdit5 = labeledEdit(RzGroupBox2, "LabeledEdit5", u"密码"_qs, {220, 16, 121, 20});
    LabeledEdit9 = labeledEdit(RzGroupBox2, "LabeledEdit9", u"域名管理地址"_qs, {88, 44, 209, 20});
    SpeedButton3 = speedButton(RzGroupBox2, "SpeedButton3", u"打开"_qs, {303, 42, 40, 22});

    RzGroupBox3 = groupBox(RzPServer, "RzGroupBox3", u" 空间信息 "_qs, {5, 164, 416, 68});
    LabeledEdit6 = labeledEdit(RzGroupBox3, "LabeledEdit6", u"FTP-IP"_qs, {56, 16, 121, 20});
    LabeledEdit7 = labeledEdit(RzGroupBox3, "LabeledEdit7", u"FTP帐户"_qs, {56, 40, 121, 20});
    LabeledEdit8 = labeledEdit(RzGroupBox3, "LabeledEdit8", u"FTP密码"_qs, {236, 40, 105, 20});

    // Starts two pixels further left than the other boxes but is two wider, so the right edges
    // line up at 421.
    RzGroupBox4 = groupBox(RzPServer, "RzGroupBox4", u" SQL信息 "_qs, {3, 243, 418, 71});
    LabeledEdit10 = labeledEdit(RzGroupBox4, "LabeledEdit10", u"IP"_qs, {56, 20, 121, 20});
    LabeledEdit11 = labeledEdit(RzGroupBox4, "LabeledEdit11", u"帐户名"_qs, {56, 44, 121, 20});
    LabeledEdit12 = labeledEdit(RzGroupBox4, "LabeledEdit12", u"密码"_qs, {236, 44, 105, 20});
    LabeledEdit16 = labeledEdit(RzGroupBox4, "LabeledEdit16", u"数据库名"_qs, {236, 18, 105, 20});
}

void MainFormUi::setupMemoPanel()
{
    RzPMemo = panel(client, "RzPMemo", entryPanelPlace, Anchors::AllEdges);
    Memo1 = new QPlainTextEdit(RzPMemo);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(4, 4, 417, 362);
    Anchors::attach(Memo1, Anchors::AllEdges);
    // A long line is not broken but runs on past the right edge. With the horizontal bar off,
    // moving the cursor along the line scrolls the view.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control, as in a memo that does not want tabs.
    Memo1->setTabChangesFocus(true);
    QPalette palette = Memo1->palette();
    // The background comes from the palette's tool tip role and so follows the colour scheme,
    // while the text is fixed to black.
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(palette);
}

void MainFormUi::setupGeneralPanel()
{
    RzQQ = panel(client, "RzQQ", entryPanelPlace, Anchors::AllEdges);
    Label1 = new QLabel(u"类型"_qs, RzQQ);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(14, 12, 24, 12);
    ComboBox1 = new QComboBox(RzQQ);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({u"QQ号"_qs, u"邮箱"_qs, u"自定义"_qs});
    // Selects the last of the three types. The index counts in the order of the list above, so it
    // has to change with that order, and the items must be added first.
    ComboBox1->setCurrentIndex(2);
    ComboBox1->setGeometry(41, 7, 88, 20);
    LabeledEdit35 = labeledEdit(RzQQ, "LabeledEdit35", u"名称"_qs, {171, 7, 178, 20});
    LabeledEdit24 = labeledEdit(RzQQ, "LabeledEdit24", u"帐号"_qs, {41, 34, 129, 20});
    LabeledEdit25 = labeledEdit(RzQQ, "LabeledEdit25", u"密码"_qs, {222, 34, 129, 20});
    LabeledEdit26 = labeledEdit(RzQQ, "LabeledEdit26", u"其他"_qs, {41, 60, 185, 20});
    SpeedButton1 = speedButton(RzQQ, "SpeedButton1", u"添加"_qs, {247, 57, 74, 23});
    // No layout manages this panel, so while the button is hidden its place stays empty, and
    // showing it moves nothing.
    SpeedButton8 = cancelEditButton(RzQQ, "SpeedButton8", {331, 57, 74, 23});
    // Only the list grows with the panel; the fields above keep their places. Its margins are 5 at
    // the right (428 - 4 - 419) and 4 at the bottom (372 - 85 - 283).
    ListView1 = recordList(RzQQ, "ListView1", {4, 85, 419, 283}, generalListColumns);
}

// Qt's initial tab order follows the order in which the fields are created here; setupTabOrder
// then relinks the controls it is given.
void MainFormUi::setupBankPanel()
{
    RzPWeb = panel(client, "RzPWeb", entryPanelPlace, Anchors::AllEdges);
    LabeledEdit23 = labeledEdit(RzPWeb, "LabeledEdit23", u"名称"_qs, {61, 6, 138, 20});
    LabeledEdit13 = labeledEdit(RzPWeb, "LabeledEdit13", u"卡号"_qs, {263, 6, 160, 20});
    LabeledEdit21 = labeledEdit(RzPWeb, "LabeledEdit21", u"卡号别名"_qs, {61, 32, 138, 20});
    LabeledEdit14 = labeledEdit(RzPWeb, "LabeledEdit14", u"刷卡密码"_qs, {263, 32, 160, 20});
    LabeledEdit14->setToolTip(passwordHint);
    LabeledEdit18 = labeledEdit(RzPWeb, "LabeledEdit18", u"网银帐号"_qs, {61, 58, 138, 20});
    LabeledEdit19 = labeledEdit(RzPWeb, "LabeledEdit19", u"登陆密码"_qs, {61, 83, 138, 20});
    LabeledEdit15 = labeledEdit(RzPWeb, "LabeledEdit15", u"支付密码"_qs, {263, 83, 128, 20});
    LabeledEdit17 = labeledEdit(RzPWeb, "LabeledEdit17", u"网址"_qs, {61, 109, 194, 20});
    SpeedButton6 = speedButton(RzPWeb, "SpeedButton6", u"打开"_qs, {275, 107, 45, 22});
    LabeledEdit20 = labeledEdit(RzPWeb, "LabeledEdit20", u"其他"_qs, {61, 135, 138, 20});
    SpeedButton4 = speedButton(RzPWeb, "SpeedButton4", u"添加"_qs, {219, 134, 74, 24});
    SpeedButton10 = cancelEditButton(RzPWeb, "SpeedButton10", {308, 134, 74, 24});
    ListView2 = recordList(RzPWeb, "ListView2", {4, 162, 414, 203}, bankListColumns);
}

void MainFormUi::setupTradePanel()
{
    RzPTB = panel(client, "RzPTB", entryPanelPlace, Anchors::AllEdges);
    LabeledEdit29 = labeledEdit(RzPTB, "LabeledEdit29", u"名称"_qs, {61, 6, 138, 20});
    LabeledEdit34 = labeledEdit(RzPTB, "LabeledEdit34", u"主帐号"_qs, {61, 32, 138, 20});
    LabeledEdit32 = labeledEdit(RzPTB, "LabeledEdit32", u"登录密码"_qs, {263, 32, 160, 20});
    LabeledEdit32->setToolTip(passwordHint);
    LabeledEdit27 = labeledEdit(RzPTB, "LabeledEdit27", u"支付帐号"_qs, {61, 58, 138, 20});
    LabeledEdit28 = labeledEdit(RzPTB, "LabeledEdit28", u"登陆密码"_qs, {263, 58, 160, 20});
    LabeledEdit33 = labeledEdit(RzPTB, "LabeledEdit33", u"支付密码"_qs, {61, 83, 138, 20});
    LabeledEdit31 = labeledEdit(RzPTB, "LabeledEdit31", u"密保邮箱"_qs, {263, 83, 160, 20});
    LabeledEdit22 = labeledEdit(RzPTB, "LabeledEdit22", u"网址"_qs, {61, 109, 194, 20});
    SpeedButton5 = speedButton(RzPTB, "SpeedButton5", u"打开"_qs, {275, 107, 45, 22});
    LabeledEdit30 = labeledEdit(RzPTB, "LabeledEdit30", u"其他"_qs, {61, 135, 138, 20});
    SpeedButton7 = speedButton(RzPTB, "SpeedButton7", u"添加"_qs, {219, 134, 74, 24});
    SpeedButton9 = cancelEditButton(RzPTB, "SpeedButton9", {308, 134, 74, 24});
    // The list begins at 161, just below the button row, which ends at 158 (134 + 24). A taller
    // row of buttons would need the list moved down.
    ListView3 = recordList(RzPTB, "ListView3", {2, 161, 420, 204}, tradeListColumns);
}

void MainFormUi::setupAboutPanel()
{
    // Starts at the toolbar's top instead of below it, so it spans that place as well. Its bottom
    // edge is the same as the entry panels': 2 + 404 and 34 + 372 both give 406.
    RzPAbout = panel(client, "RzPAbout", {160, 2, 428, 404}, Anchors::AllEdges);
    RzListBox1 = new QListWidget(RzPAbout);
    RzListBox1->setObjectName(QStringLiteral("RzListBox1"));
    RzListBox1->setGeometry(4, 4, 419, 395);
    Anchors::attach(RzListBox1, Anchors::AllEdges);
    RzListBox1->setUniformItemSizes(true);
    RzListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    RzListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

} // namespace vantrel
