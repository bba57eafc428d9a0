// The main window's layout: the shell's places and each panel's table, captions, menus, fonts, lists,
// anchors, tab order and stacking.
#include "about_panel.h"
#include "field_keys.h"
#include "labeled_edit.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "main_form_ui_widgets.h"
#include "memo_panel.h"
#include "program_resources.h"
#include "record_panel_kinds.h"
#include "recording_launcher.h"
#include "scripted_prompter.h"
#include "site_panel.h"
#include "window_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <numeric>
#include <span>

using namespace vantrel;
using namespace vantrel::test;

// Lets a whole table row travel through a test data column, from addColumn to QFETCH.
Q_DECLARE_METATYPE(vantrel::ControlPlace)

namespace {

// The text a control shows on or beside itself.
QString captionOf(const QWidget *widget)
{
    // A labelled editor draws its caption in a separate label beside it, so the text comes from
    // there and not from the editor's content.
    if (const auto *edit = qobject_cast<const LabeledEdit *>(widget))
        return edit->label()->text();
    if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    // Covers push buttons and tool buttons alike, both being QAbstractButton.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    // Frames, lists, trees and the like have no caption, which matches rows that leave the caption
    // empty.
    return {};
}

// Icons cannot be compared directly, so both are drawn at 16 by 16 and their pixels compared. The
// null check comes first because two missing images would otherwise count as equal.
bool showsListImage(const QIcon &icon, int image)
{
    const QSize size(16, 16);
    return !icon.isNull() &&
           icon.pixmap(size).toImage() == resources::listImage(image).pixmap(size).toImage();
}

QStringList objectNames(const QList<QAction *> &actions)
{
    QStringList names;
    for (const QAction *action : actions)
        names << action->objectName();
    return names;
}

// Qt tries the families in this order, and the tests compare the whole list, so both the names and
// their order count.
const QStringList windowFamilies{u"宋体"_qs, u"SimSun"_qs, u"Noto Serif CJK SC"_qs, u"AR PL UMing CN"_qs};

// Every panel's table, under the panel's name.
QList<std::pair<const char *, std::span<const ControlPlace>>> panelTables()
{
    // The names are the panels' object names: a control that stands in no group box must have the
    // widget of that name as its parent.
    return {{"RzPServer", SitePanel::places()},
            {"RzPWeb", recordPanelKind(EntryType::Bank).places},
            {"RzQQ", recordPanelKind(EntryType::General).places},
            {"RzPTB", recordPanelKind(EntryType::Trade).places},
            {"RzPMemo", MemoPanel::places()},
            {"RzPAbout", AboutPanel::places()}};
}

const char *classOf(ControlKind kind)
{
    // The names are those of the meta-object, so the window's own classes carry their namespace.
    // Without a default the compiler can warn of a kind left out, and the empty string after the
    // switch matches no widget, so such a kind fails its test.
    switch (kind) {
    case ControlKind::GroupBox:
        return "QGroupBox";
    case ControlKind::Edit:
        return "vantrel::LabeledEdit";
    case ControlKind::PasswordEdit:
        return "vantrel::PasswordEdit";
    // Both kinds are the same class; they differ in look and in whether they start hidden.
    case ControlKind::SpeedButton:
    case ControlKind::CancelButton:
        return "QToolButton";
    case ControlKind::Label:
        return "QLabel";
    case ControlKind::ComboBox:
        return "QComboBox";
    case ControlKind::RecordList:
        return "QTreeView";
    case ControlKind::Memo:
        return "QPlainTextEdit";
    case ControlKind::ListBox:
        return "QListWidget";
    }
    return "";
}

// Whether each editor of a record panel is a password field exactly when its key holds passwords.
bool passwordEditorsMatchTheKeys(EntryType type)
{
    const RecordPanelKind &kind = recordPanelKind(type);
    const QList<FieldKey> &keys = recordKeys(type);
    // Finds an editor's kind by its name in the panel's table. A name that is not there counts as
    // a Label and so is never taken for a password field.
    const auto kindOf = [&](const char *name) {
        for (const ControlPlace &place : kind.places) {
            if (qstrcmp(place.name, name) == 0)
                return place.kind;
        }
        return ControlKind::Label;
    };
    // The first key belongs to the name editor, which must be a plain Edit, and the others pair
    // with the field editors. There must therefore be one key more than field editors, which also
    // keeps the index in the loop below within range.
    if (kindOf(kind.nameEditor) != ControlKind::Edit || kind.fieldEditors.size() + 1 != size_t(keys.size()))
        return false;
    for (size_t i = 0; i < kind.fieldEditors.size(); ++i) {
        const bool password = kindOf(kind.fieldEditors[i]) == ControlKind::PasswordEdit;
        // Shifted by one past the name's key: field editor 0 goes with key 1, field editor 1 with
        // key 2.
        if (password != keys[qsizetype(i) + 1].isProtected)
            return false;
    }
    return true;
}

} // namespace

// Checks the window as it stands right after it is shown. Qt Test runs init() and cleanup() around
// every data row, so each row gets a new window and may resize it or change it freely. Many rows
// are named after the control they check, and the test body reads that name back from
// currentDataTag(). Controls are reached by object name through find(), which also proves the
// name, or through the pointers in m_ui. The folder, prompter and launcher are shared by all the
// tests.
class TestMainFormUi : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Declared before the window, as the launcher is, so that both outlive it when the members are
    // destroyed in reverse order.
    ScriptedPrompter m_prompter;
    RecordingLauncher m_launcher;
    std::unique_ptr<TMainForm> m_window;
    std::unique_ptr<WindowControls> m_ui;

    template <typename T = QWidget> T *find(const QString &name) const
    {
        // Searches all descendants and gives null when no object has both the name and the type.
        // The window is not among its own children, so it cannot be found this way.
        return m_window->findChild<T *>(name);
    }

private slots:
    void init()
    {
        m_window = std::make_unique<TMainForm>(m_folder.path(), m_prompter, m_launcher);
        // Built from the window, so the window has to exist first.
        m_ui = std::make_unique<WindowControls>(*m_window);
        // Layouts and anchors settle once the window is shown, and the tests read geometry
        // straight afterwards.
        m_window->show();
    }

    void cleanup()
    {
        // Released before the window whose controls it refers to.
        m_ui.reset();
        m_window.reset();
    }

    void shellControl_sitsAtItsPlaceWithItsCaption_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        // A row without a caption expects an empty one, which is what captionOf gives for frames,
        // trees and toolbars.
        const auto row = [](const char *name, const char *type, const char *parent, QRect place,
                            const QString &caption = {}) {
            QTest::newRow(name) << QString::fromLatin1(type) << QString::fromLatin1(parent) << place
                                << caption;
        };
        // Places are relative to the parent, so those in the client area start below the menu bar.
        const char *client = "MainFormClient";
        row("TreeV1", "QTreeView", client, {2, 2, 155, 404});
        row("RzPToolBar", "QFrame", client, {160, 2, 428, 30});
        // Leaves a border of one pixel on every side of its panel: 1 + 426 + 1 = 428 across and 1
        // + 28 + 1 = 30 down.
        row("RzToolbar1", "QToolBar", "RzPToolBar", {1, 1, 426, 28});
        // The five panels from here on share one rectangle, so which of them is seen depends on
        // stacking and hiding, not on position.
        row("RzPServer", "QFrame", client, {160, 34, 428, 372});
        row("RzPWeb", "QFrame", client, {160, 34, 428, 372});
        row("RzQQ", "QFrame", client, {160, 34, 428, 372});
        row("RzPTB", "QFrame", client, {160, 34, 428, 372});
        row("RzPMemo", "QFrame", client, {160, 34, 428, 372});
        // Starts at the toolbar's top and ends where the other panels end, 2 + 404 = 34 + 372 =
        // 406, so it covers the toolbar as well as the panels.
        row("RzPAbout", "QFrame", client, {160, 2, 428, 404});
        row("RzPBottom", "QFrame", client, {2, 408, 585, 33});
        // The ampersand marks the Alt key letter and is part of the text the button returns.
        row("Button1", "QPushButton", "RzPBottom", {36, 4, 77, 25}, u"新建分组[&N]"_qs);
        row("Button3", "QPushButton", "RzPBottom", {344, 4, 75, 25}, u"保存[&S]"_qs);
    }

    void shellControl_sitsAtItsPlaceWithItsCaption()
    {
        QFETCH(QString, type);
        QFETCH(QString, parent);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        const QWidget *widget = find(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(widget);
        // inherits() accepts subclasses, so a control may be a specialised one. On failure the
        // message names the class that was found.
        QVERIFY2(widget->inherits(type.toLatin1()), widget->metaObject()->className());
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), place);
        QCOMPARE(captionOf(widget), caption);
    }

    void panelControl_standsAsItsTableSays_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<ControlPlace>("place");
        // Puts the rows of all six tables into one list, each with the panel it came from, so a
        // control added to a table is tested without touching this code.
        for (const auto &[panel, places] : panelTables()) {
            for (const ControlPlace &place : places)
                QTest::newRow(place.name) << QString::fromLatin1(panel) << place;
        }
    }

    // Each control is built as its row says, and the row keeps it inside what holds it, clear of
    // its neighbours, with a label that fits to its left.
    void panelControl_standsAsItsTableSays()
    {
        QFETCH(QString, panel);
        QFETCH(ControlPlace, place);
        const QWidget *widget = find(QString::fromLatin1(place.name));
        QVERIFY(widget);
        QVERIFY2(widget->inherits(classOf(place.kind)), widget->metaObject()->className());
        // A control inside a group box has the box as its parent, and its place is then counted
        // from the box's corner, not the panel's.
        QCOMPARE(widget->parentWidget()->objectName(), place.box ? QString::fromLatin1(place.box) : panel);
        QCOMPARE(widget->geometry(), place.place);
        QCOMPARE(captionOf(widget), place.caption.toString());
        QCOMPARE(widget->toolTip(), place.hint.toString());
        const QWidget *holder = widget->parentWidget();
        QVERIFY(holder->rect().contains(place.place));
        for (const QWidget *sibling :
             holder->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // Only controls shown together must keep clear of each other, so one that starts
            // hidden may share its place with another. isVisibleTo() asks about visibility within
            // the holder, so it does not matter whether the panel itself can be seen. Siblings
            // without a name are passed over.
            if (sibling != widget && !sibling->objectName().isEmpty() && sibling->isVisibleTo(holder) &&
                widget->isVisibleTo(holder))
                QVERIFY2(!sibling->geometry().intersects(place.place), qPrintable(sibling->objectName()));
        }
    }

    void passwordFields_areThoseOfProtectedKeys()
    {
        // The entry type has no printable name here, so a failure reports its image number.
        for (const EntryType type : {EntryType::General, EntryType::Bank, EntryType::Trade})
            QVERIFY2(passwordEditorsMatchTheKeys(type), qPrintable(QString::number(imageOf(type))));
        const std::span<const ControlPlace> site = SitePanel::places();
        QList<bool> passwords;
        for (const ControlPlace &place : site) {
            // Plain and password editors are gathered in table order and compared with the site
            // keys in key order. The table therefore has to list its editors in the order of the
            // keys, and a missing or extra editor fails through the list's length.
            if (place.kind == ControlKind::Edit || place.kind == ControlKind::PasswordEdit)
                passwords << (place.kind == ControlKind::PasswordEdit);
        }
        QList<bool> protectedKeys;
        for (const FieldKey &key : siteFieldKeys())
            protectedKeys << key.isProtected;
        QCOMPARE(passwords, protectedKeys);
    }

    void labels_fitInsideTheirParents()
    {
        const QList<LabeledEdit *> edits = m_window->findChildren<LabeledEdit *>();
        // Fixes the number of editors, so the loop below cannot pass by finding none.
        QCOMPARE(edits.size(), 35);
        for (const LabeledEdit *edit : edits) {
            const QRect label = edit->label()->geometry();
            QVERIFY2(edit->parentWidget()->rect().contains(label), qPrintable(edit->objectName()));
            // Label and editor are compared in the coordinates of the parent they share; the label
            // must end before the editor begins.
            QVERIFY2(label.right() < edit->x(), qPrintable(edit->objectName()));
        }
    }

    void groupBox_drawsItsTitleOnItsFrameLine_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"RzGroupBox1", "RzGroupBox2", "RzGroupBox3", "RzGroupBox4"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void groupBox_drawsItsTitleOnItsFrameLine()
    {
        QFETCH(QString, name);
        auto *box = find<CaptionedGroupBox>(name);
        QVERIFY(box);
        // The box is drawn into an image and single pixels are read from it. Widget coordinates
        // are used as pixel positions, which needs a device pixel ratio of 1.
        const QImage image = box->grab().toImage();
        const QRect title = box->titleRect();
        // The top line of the frame runs through the middle of the title's height.
        const int line = title.center().y();
        const QRgb frame = box->palette().color(QPalette::Mid).rgb();
        // One point on the line left of the title, then one on the right-hand edge, ten pixels
        // below the line.
        QCOMPARE(image.pixel(2, line), frame);
        QCOMPARE(image.pixel(box->width() - 1, line + 10), frame);
        // The title's leading space breaks the line.
        QVERIFY(image.pixel(title.left() + 1, line) != frame);
        // No field may reach up into the frame line or the title.
        for (const QWidget *field : box->findChildren<QLineEdit *>())
            QVERIFY2(field->y() > line, qPrintable(field->objectName()));
    }

    void toolButton_showsImageBesideCaption_data()
    {
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("caption");
        QTest::newRow("RzToolButton1") << 2 << u"站点类"_qs;
        QTest::newRow("RzToolButton2") << 11 << u"备注"_qs;
    }

    void toolButton_showsImageBesideCaption()
    {
        QFETCH(int, image);
        QFETCH(QString, caption);
        const auto *button = find<QToolButton>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(button);
        QCOMPARE(button->parentWidget(), m_ui->RzToolbar1);
        QCOMPARE(button->text(), caption);
        // Checked by its pixels against the list image of that number, so swapping two images in
        // the list is noticed too.
        QVERIFY(showsListImage(button->icon(), image));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QCOMPARE(button->width(), 72);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }

    void speedButton_isFlatWithHandCursor_cancelOnesHiddenBoldRed_data()
    {
        QTest::addColumn<bool>("cancelsEditing");
        for (int number = 1; number <= 10; ++number) {
            // The buttons are numbered 1 to 10, and those from 8 on are the three that cancel
            // editing.
            const QByteArray name = "SpeedButton" + QByteArray::number(number);
            QTest::newRow(name.constData()) << (number >= 8);
        }
    }

    void speedButton_isFlatWithHandCursor_cancelOnesHiddenBoldRed()
    {
        QFETCH(bool, cancelsEditing);
        const auto *button = find<QToolButton>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(button);
        QVERIFY(button->autoRaise());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        // A button without focus leaves it in the editor when clicked and stays out of the tab
        // order.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        // Hidden, bold and red are each compared with the same flag, so for buttons 1 to 7 the
        // test also proves that they are shown, not bold and not red.
        QCOMPARE(button->isHidden(), cancelsEditing);
        QCOMPARE(button->font().bold(), cancelsEditing);
        QCOMPARE(button->palette().color(QPalette::ButtonText) == QColor(Qt::red), cancelsEditing);
    }

    void menuItem_hasCaptionImageAndShortcut_data()
    {
        QTest::addColumn<QString>("caption"); // "-" for a separator
        QTest::addColumn<int>("image");       // -1 for none
        QTest::addColumn<QKeySequence>("shortcut");
        // Items given no shortcut expect an empty one, so a shortcut added by accident fails the
        // test.
        const auto row = [](const char *name, const QString &caption, int image, QKeySequence shortcut = {}) {
            QTest::newRow(name) << caption << image << shortcut;
        };
        row("N7", u"主菜单[&M]"_qs, -1);
        row("N25", u"查找[&F]"_qs, -1, QKeySequence(Qt::CTRL | Qt::Key_F));
        row("N11", u"刷新分组[&R]"_qs, 18);
        row("RestoreBackup", u"恢复备份[&B]…"_qs, -1);
        row("KeySeparator", u"-"_qs, -1);
        row("KeyBackupItem", u"密钥备份[&K]…"_qs, -1);
        row("KeyRestoreItem", u"恢复密钥[&E]…"_qs, -1);
        row("DataExportItem", u"导出全部资料[&O]…"_qs, -1);
        row("DataImportItem", u"导入全部资料[&I]…"_qs, -1);
        row("PasswordSeparator", u"-"_qs, -1);
        row("CsvImportItem", u"导入其他密码管理器的CSV[&V]…"_qs, -1);
        row("PasswordHealthItem", u"密码体检[&P]…"_qs, -1);
        row("LockSeparator", u"-"_qs, -1);
        row("LockItem", u"锁定[&L]"_qs, -1, QKeySequence(Qt::CTRL | Qt::Key_L));
        row("MasterPassphraseItem", u"设置主密码[&W]…"_qs, -1);
        row("IdleLockItem", u"自动锁定[&T]…"_qs, -1);
        row("N21", u"-"_qs, -1);
        row("N23", u"退出程序[&X]"_qs, -1);
        row("N8", u"帮助[&H]"_qs, -1);
        row("N24", u"检测新版[&U]"_qs, 19);
        row("N2", u"新建[&N]"_qs, 8);
        row("N4", u"分组[&G]"_qs, 0);
        row("N12", u"-"_qs, -1);
        row("N5", u"站点类[&S]"_qs, 2);
        row("QQ1", u"普通类[&P]"_qs, 4);
        row("N1", u"银行类[&B]"_qs, 3);
        row("N22", u"交易类[&T]"_qs, 15);
        row("N6", u"-"_qs, -1);
        row("D1", u"删除[&D]"_qs, 6);
        row("N3", u"重命名[&M]"_qs, 7, QKeySequence(Qt::Key_F2));
        // The spaces and asterisks at the start of this menu's captions belong to the text, and
        // the comparison is exact.
        row("N10", u" 编辑[&E]"_qs, 7);
        row("N15", u" 导入帐号[&I]"_qs, 9);
        row("N17", u"标准格式[号----密][&S]"_qs, 5);
        row("N16", u"军刀格式[号----密----名][&J]"_qs, 14);
        row("N18", u"*导出所选帐号[&O]"_qs, 12);
        row("N9", u"*删除(多选)[&X]"_qs, 6);
        row("N19", u" 全选[&A]"_qs, 13);
        row("CopySeparator", u"-"_qs, -1);
        // Account and password share the letter C and differ only by Shift, so the two sequences
        // have to stay distinct.
        row("CopyAccount", u"复制帐号[&C]"_qs, -1, QKeySequence(Qt::CTRL | Qt::Key_C));
        row("CopyPassword", u"复制密码[&P]"_qs, -1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        row("N20", u"官方网站[&H]"_qs, -1);
        row("N14", u"-"_qs, -1);
        // The tray popup has its own exit item, with an image; N23 in the main menu has the same
        // caption and none.
        row("N13", u"退出程序[&X]"_qs, 10);
    }

    void menuItem_hasCaptionImageAndShortcut()
    {
        QFETCH(QString, caption);
        QFETCH(int, image);
        QFETCH(QKeySequence, shortcut);
        const QAction *action = find<QAction>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(action);
        // The caption "-" stands for a separator, whose text is then not looked at. An ordinary
        // item must not be a separator either.
        QCOMPARE(action->isSeparator(), caption == u"-"_qs);
        if (!action->isSeparator())
            QCOMPARE(action->text(), caption);
        if (image < 0)
            QVERIFY(action->icon().isNull());
        else
            QVERIFY(showsListImage(action->icon(), image));
        QCOMPARE(action->shortcut(), shortcut);
    }

    void menu_holdsItsItemsInOrder_data()
    {
        QTest::addColumn<QStringList>("items");
        // The lists name separators too, so moving one fails the test just as moving an item does.
        QTest::newRow("MainMenu1") << QStringList{"N7", "N8"};
        QTest::newRow("N7") << QStringList{"N25",
                                           "N11",
                                           "RestoreBackup",
                                           "KeySeparator",
                                           "KeyBackupItem",
                                           "KeyRestoreItem",
                                           "DataExportItem",
                                           "DataImportItem",
                                           "PasswordSeparator",
                                           "CsvImportItem",
                                           "PasswordHealthItem",
                                           "LockSeparator",
                                           "LockItem",
                                           "MasterPassphraseItem",
                                           "IdleLockItem",
                                           "N21",
                                           "N23"};
        QTest::newRow("N8") << QStringList{"N24"};
        QTest::newRow("PopTreeView") << QStringList{"N2", "N6", "D1", "N3"};
        QTest::newRow("N2") << QStringList{"N4", "N12", "N5", "QQ1", "N1", "N22"};
        QTest::newRow("PopQQ") << QStringList{"N10", "N15",           "N18",         "N9",
                                              "N19", "CopySeparator", "CopyAccount", "CopyPassword"};
        QTest::newRow("N15") << QStringList{"N17", "N16"};
        // 锁定 is the main menu's item, shown in the tray popup too.
        QTest::newRow("PopupExit") << QStringList{"N20", "N14", "LockItem", "N13"};
    }

    void menu_holdsItsItemsInOrder()
    {
        QFETCH(QStringList, items);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        const QWidget *menu = find(name);
        // The menu bar and the popups are widgets with names of their own, while a submenu is
        // known by the name of the action that opens it. An action without a menu gives null here
        // and fails the check below.
        if (const QAction *submenu = find<QAction>(name))
            menu = submenu->menu();
        QVERIFY(menu);
        QCOMPARE(objectNames(menu->actions()), items);
    }

    void renameShortcut_answersWhileTheTreeHasFocus()
    {
        // A shortcut with this context works while the widget that owns the action, or a child of
        // it, has the focus. The action must therefore be added to the tree itself; being in the
        // popup menu is not enough.
        QVERIFY(m_ui->TreeV1->actions().contains(m_ui->N3));
        QCOMPARE(m_ui->N3->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        // With edit triggers left on, F2 could also open the tree's own in-place editor, beside
        // the rename command.
        QCOMPARE(m_ui->TreeV1->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void font_isTheWindowsOwnEverywhere_data()
    {
        QTest::addColumn<QString>("name");
        // A sample from each part of the window: the window itself, tree, editors, lists, buttons,
        // status bar, menu bar and popups.
        for (const char *name :
             {"MainForm", "TreeV1", "LabeledEdit1", "Memo1", "ListView2", "RzListBox1", "Button3",
              "RzStatusPane1", "MainMenu1", "PopTreeView", "PopQQ", "PopupExit"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void font_isTheWindowsOwnEverywhere()
    {
        QFETCH(QString, name);
        // find() looks below the window only, so the window's own row is answered here.
        const QWidget *widget = name == m_window->objectName() ? m_window.get() : find(name);
        QVERIFY(widget);
        QCOMPARE(widget->font().families(), windowFamilies);
        // The size is set in pixels; a font sized in points reports -1 here.
        QCOMPARE(widget->font().pixelSize(), 12);
        QVERIFY(!widget->font().bold());
    }

    void submenus_shareTheWindowFontAndLightColours()
    {
        // Menus are windows of their own, and Qt does not by default pass a parent's font and
        // palette on to a window. They have to be given to each submenu, so each is checked.
        for (const QAction *action : {m_ui->N7, m_ui->N8, m_ui->N2, m_ui->N15}) {
            const QMenu *menu = action->menu();
            QCOMPARE(menu->font().families(), windowFamilies);
            QCOMPARE(menu->palette().color(QPalette::Window), QColor(239, 239, 239));
        }
        QCOMPARE(m_ui->PopQQ->palette().color(QPalette::Window), QColor(239, 239, 239));
        QCOMPARE(m_ui->PopQQ->palette().color(QPalette::Highlight), QColor(Qt::white));
    }

    void recordList_isAGriddedReport_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"ListView1", "ListView2", "ListView3"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void recordList_isAGriddedReport()
    {
        QFETCH(QString, name);
        const auto *list = find<QTreeView>(name);
        QVERIFY(list);
        QVERIFY(!list->rootIsDecorated());
        QVERIFY(!list->isHeaderHidden());
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Lets the view measure one row and use that height for the rest, which requires all rows
        // to be equally high.
        QVERIFY(list->uniformRowHeights());
        QCOMPARE(list->iconSize(), QSize(16, 16));
        // QTreeView draws no grid, so the lines come from this delegate; replacing it would lose
        // them.
        QVERIFY(qobject_cast<GridLineDelegate *>(list->itemDelegate()));
    }

    void gridLines_runAlongTheCellEdges()
    {
        // The model lives on the stack and the view does not own it. When it goes at the end of
        // the test the view falls back to an empty model, and the window is destroyed later, in
        // cleanup().
        QStandardItemModel model(1, 2);
        model.setItem(0, 0, new QStandardItem(u"名称"_qs));
        m_ui->ListView2->setModel(&model);
        const QRect cell = m_ui->ListView2->visualRect(model.index(0, 0));
        // visualRect() counts from the viewport, so the viewport is grabbed and not the whole list
        // with its frame and header.
        const QImage image = m_ui->ListView2->viewport()->grab().toImage();
        QStyleOptionViewItem option;
        option.initFrom(m_ui->ListView2);
        // The style returns the grid colour as an int holding its ARGB value, so it is turned back
        // into an unsigned colour first.
        const QColor grid = QColor::fromRgba(static_cast<QRgb>(
            m_ui->ListView2->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, m_ui->ListView2)));
        // right() and bottom() are the last pixels inside the cell, so the lines are drawn within
        // it and not between cells.
        QCOMPARE(image.pixelColor(cell.right(), cell.center().y()), grid);
        QCOMPARE(image.pixelColor(cell.center().x(), cell.bottom()), grid);
        // Two pixels in from the right edge and one below the top the plain background must show,
        // which proves that the lines stay thin and that the top edge has none.
        QCOMPARE(image.pixelColor(cell.right() - 2, cell.top() + 1),
                 m_ui->ListView2->palette().color(QPalette::Base));
    }

    void recordColumns_haveTheirCaptionsAndWidths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("widths"); // empty: the columns share the list's width
        QTest::newRow("ListView1") << u"ListView1"_qs
                                   << QStringList{u"名称"_qs, u"帐号"_qs, u"密码"_qs, u"其他"_qs}
                                   << QList<int>{};
        // The widths add up to 7 * 80 + 110 + 50 = 720, more than the list's 414 pixels, so the
        // columns keep their size and the list scrolls sideways.
        QTest::newRow("ListView2") << u"ListView2"_qs
                                   << QStringList{u"名称"_qs,     u"卡号"_qs,     u"别名"_qs,
                                                  u"刷卡密码"_qs, u"网银帐号"_qs, u"登录密码"_qs,
                                                  u"支付密码"_qs, u"网址"_qs,     u"其他"_qs}
                                   << QList<int>{80, 80, 80, 80, 80, 80, 80, 110, 50};
        // The caption 登录密码 stands on columns 2 and 4, counted from 0, so a column is known by its
        // position and not by its caption.
        QTest::newRow("ListView3") << u"ListView3"_qs
                                   << QStringList{u"名称"_qs,     u"主帐号"_qs,   u"登录密码"_qs,
                                                  u"支付帐号"_qs, u"登录密码"_qs, u"支付密码"_qs,
                                                  u"密保邮箱"_qs, u"网址"_qs,     u"其他"_qs}
                                   << QList<int>{80, 80, 80, 110, 80, 80, 120, 110, 50};
    }

    void recordColumns_haveTheirCaptionsAndWidths()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, widths);
        const auto *list = find<QTreeView>(name);
        const QHeaderView *header = list->header();
        QStringList shown;
        QList<int> sizes;
        for (int section = 0; section < header->count(); ++section) {
            shown << list->model()->headerData(section, Qt::Horizontal).toString();
            sizes << header->sectionSize(section);
        }
        // Compared before the widths: a header with no columns fails here and never reaches the
        // minimum and maximum below, which need at least one.
        QCOMPARE(shown, captions);
        if (widths.isEmpty()) {
            // Shared columns must fill the header exactly. Whole pixels seldom divide evenly, so
            // they may differ by one: 410 pixels over four columns give two of 102 and two of 103.
            QCOMPARE(std::accumulate(sizes.begin(), sizes.end(), 0), header->width());
            const auto [narrowest, widest] = std::minmax_element(sizes.begin(), sizes.end());
            QVERIFY(*widest - *narrowest <= 1);
        } else {
            QCOMPARE(sizes, widths);
        }
    }

    void clientArea_holdsThePlacesWithTheStatusBarDockedBelow()
    {
        // The menu bar's height depends on style and font, so it is measured. The rest is fixed: a
        // client area of 443 and a status bar of 19 make the window 462 higher than its menu bar.
        const int menuHeight = m_ui->MainMenu1->height();
        QCOMPARE(m_window->windowTitle(), u"Vantrel2012"_qs);
        QCOMPARE(m_window->centralWidget(), m_ui->client);
        QCOMPARE(m_ui->client->geometry(), QRect(0, menuHeight, 590, 443));
        QCOMPARE(m_ui->RzStatusBar1->geometry(), QRect(0, menuHeight + 443, 590, 19));
        QCOMPARE(m_window->size(), QSize(590, menuHeight + 462));
        QVERIFY(m_ui->RzStatusBar1->isSizeGripEnabled());
    }

    void statusPanes_runLeftToRightWithTheSiteLinkLast()
    {
        const QLabel *version = m_ui->RzStatusPane1;
        const QLabel *message = m_ui->RzStatusPane2;
        const QLabel *site = m_ui->RzStatusPane3;
        QCOMPARE(find<QLabel>(u"RzStatusPane3"_qs), site);
        // Only the start is compared, so more text may follow the version and date.
        QVERIFY(version->text().startsWith(u"Ver1.1 2012.03.20"_qs));
        QCOMPARE(version->width(), 189);
        QVERIFY(message->text().isEmpty());
        QCOMPARE(site->width(), 159);
        QVERIFY(version->geometry().right() < message->x());
        QVERIFY(message->geometry().right() < site->x());
        // The message pane takes what the fixed panes leave. Of 590 pixels, 189 and 159 are theirs
        // and 40 are allowed for the size grip and gaps, so it must be wider than 202.
        QVERIFY(message->width() > 590 - 189 - 159 - 40);
        // Looks for the host name alone, so the label is free to show more or less of the address
        // around it.
        QVERIFY(site->text().contains(QUrl(makerSiteUrl.toString()).host()));
        QCOMPARE(site->alignment(), Qt::AlignCenter);
        QCOMPARE(site->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(site->toolTip(), u"点击打开官方网站"_qs);
        QVERIFY(site->frameShape() != QFrame::NoFrame);
    }

    void siteLink_reportsLeftClicksOnly()
    {
        QSignalSpy clicks(m_ui->RzStatusPane3, &ClickLabel::clicked);
        // The right click comes first, while the count is still 0, so a signal from it cannot be
        // mistaken for the left click's.
        QTest::mouseClick(m_ui->RzStatusPane3, Qt::RightButton);
        QCOMPARE(clicks.count(), 0);
        QTest::mouseClick(m_ui->RzStatusPane3, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    void hint_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::newRow("LabeledEdit14") << u"亦可是登录密码、刷卡密码等自行辨识。"_qs;
        QTest::newRow("LabeledEdit32") << u"亦可是登录密码、刷卡密码等自行辨识。"_qs;
        // Editors that must have no hint, which shows that the hint is not simply given to every
        // one. A null string compares equal to the empty tooltip.
        QTest::newRow("LabeledEdit13") << QString();
        QTest::newRow("LabeledEdit28") << QString();
    }

    void hint()
    {
        QFETCH(QString, hint);
        QCOMPARE(find(QString::fromLatin1(QTest::currentDataTag()))->toolTip(), hint);
    }

    void comboBox1_offersThreeKindsWithCustomChosen()
    {
        const QComboBox *kinds = m_ui->ComboBox1;
        QVERIFY(!kinds->isEditable());
        QCOMPARE(kinds->count(), 3);
        // The positions matter as well as the texts, because the choice is acted on by index: 0
        // hides the name editor and 2 shows it.
        QCOMPARE(kinds->itemText(0), u"QQ号"_qs);
        QCOMPARE(kinds->itemText(1), u"邮箱"_qs);
        QCOMPARE(kinds->itemText(2), u"自定义"_qs);
        // The custom kind is chosen at the start, the one that leaves the name to the user.
        QCOMPARE(kinds->currentText(), u"自定义"_qs);
    }

    void memo1_scrollsVerticallyWithoutWrapOnTooltipColour()
    {
        const QPlainTextEdit *memo = m_ui->Memo1;
        // Long lines are not broken and there is no horizontal bar, so their ends are reached by
        // moving the cursor.
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The background follows the application's tooltip colour, while the text is black
        // whatever the palette says.
        QCOMPARE(memo->palette().color(QPalette::Base), QApplication::palette().color(QPalette::ToolTipBase));
        QCOMPARE(memo->palette().color(QPalette::Text), QColor(Qt::black));
        // Without this a Tab would be typed into the memo, and the tab order tested below would
        // stop there.
        QVERIFY(memo->tabChangesFocus());
    }

    void tree_isReadOnlyWithIndentAndDrag()
    {
        const QTreeView *tree = m_ui->TreeV1;
        QCOMPARE(tree->indentation(), 19);
        QVERIFY(tree->isHeaderHidden());
        QVERIFY(tree->dragEnabled());
        QCOMPARE(tree->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void anchors_keepEdgeDistancesOnResize_data()
    {
        QTest::addColumn<QSize>("growth");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        const auto row = [](const char *tag, QSize growth, const char *name, QRect place) {
            // The tag cannot serve as the control's name here, since one control appears under
            // more than one growth and tags should differ.
            QTest::newRow(tag) << growth << QString::fromLatin1(name) << place;
        };
        // Growth of 100 across and 50 down, so every expected place can be worked out from the one
        // at the start.
        const QSize wider(100, 50);
        // Held at left, top and bottom: the height goes from 404 to 454 and the width stays at
        // 155.
        row("wider TreeV1", wider, "TreeV1", {2, 2, 155, 454});
        row("wider RzPToolBar", wider, "RzPToolBar", {160, 2, 528, 30});
        row("wider RzToolbar1", wider, "RzToolbar1", {1, 1, 526, 28});
        row("wider RzPServer", wider, "RzPServer", {160, 34, 528, 422});
        row("wider RzPAbout", wider, "RzPAbout", {160, 2, 528, 454});
        // Held at left, right and bottom: it moves down from 408 to 458 and widens from 585 to
        // 685, with its height unchanged.
        row("wider RzPBottom", wider, "RzPBottom", {2, 458, 685, 33});
        // Places count from the parent, so a button held at the left keeps its numbers while the
        // panel under it moves and widens.
        row("wider Button3", wider, "Button3", {344, 4, 75, 25});
        row("wider RzGroupBox1", wider, "RzGroupBox1", {5, 8, 516, 67});
        row("wider RzGroupBox4", wider, "RzGroupBox4", {3, 243, 518, 71});
        row("wider LabeledEdit1", wider, "LabeledEdit1", {52, 16, 121, 20});
        // Anchors work through both levels: the panel grows with the client area, and the memo
        // grows with the panel by the same 100 and 50.
        row("wider Memo1", wider, "Memo1", {4, 4, 517, 412});
        row("wider ListView1", wider, "ListView1", {4, 85, 519, 333});
        row("wider ListView3", wider, "ListView3", {2, 161, 520, 254});
        row("wider RzListBox1", wider, "RzListBox1", {4, 4, 519, 445});
        // Smaller than its layout the window does not go: every control keeps its place.
        const QSize smaller(-40, -30);
        row("smaller TreeV1", smaller, "TreeV1", {2, 2, 155, 404});
        row("smaller RzPServer", smaller, "RzPServer", {160, 34, 428, 372});
        row("smaller ListView2", smaller, "ListView2", {4, 162, 414, 203});
    }

    void anchors_keepEdgeDistancesOnResize()
    {
        QFETCH(QSize, growth);
        QFETCH(QString, name);
        QFETCH(QRect, place);
        m_window->resize(m_window->size() + growth);
        // Negative growth is raised to 0, because the window stops at its minimum size: for (-40,
        // -30) the client area stays 590 by 443.
        QCOMPARE(m_ui->client->size(), QSize(590, 443) + growth.expandedTo(QSize(0, 0)));
        QCOMPARE(find(name)->geometry(), place);
    }

    void anchors_applyToPanelsResizedWhileHidden()
    {
        // Qt holds back a hidden widget's resize event until it is shown, so controls that follow
        // their panel's resize have to catch up at that moment.
        m_ui->RzPAbout->hide();
        m_window->resize(m_window->size() + QSize(60, 40));
        m_ui->RzPAbout->show();
        // The panel grows by 60 and 40, from 428 by 404 to 488 by 444, and the list box inside it
        // must grow by the same amounts.
        QCOMPARE(m_ui->RzPAbout->geometry(), QRect(160, 2, 488, 444));
        QCOMPARE(m_ui->RzListBox1->geometry(), QRect(4, 4, 479, 435));
    }

    void tabOrder_followsTheWindowsChildrenThenEachPanelsTabColumn()
    {
        QStringList chain;
        QStringList owners;
        QWidget *widget = m_ui->TreeV1;
        // The focus chain is a ring through all the window's widgets, so the walk ends when it
        // comes back to the tree. It does not ask whether a widget is visible, so covered panels
        // are listed too.
        do {
            // Keeps what Tab can reach and drops Qt's internal helper widgets, whose names begin
            // with "qt_".
            if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().startsWith(u"qt_"_qs)) {
                chain << widget->objectName();
                const QWidget *owner = widget;
                // Climbs to the direct child of the client area that holds the widget. This relies
                // on every widget that gets this far lying inside the client area.
                while (owner->parentWidget() != m_ui->client)
                    owner = owner->parentWidget();
                // A run of controls in one panel is noted once. A panel the chain left and came
                // back to would appear twice and fail, so each panel's controls have to be in one
                // unbroken run.
                if (owners.isEmpty() || owners.last() != owner->objectName())
                    owners << owner->objectName();
            }
            widget = widget->nextInFocusChain();
        } while (widget != m_ui->TreeV1);

        // The status bar and the toolbar hold nothing that takes the focus by Tab.
        QCOMPARE(owners, (QStringList{"TreeV1", "RzPBottom", "RzPServer", "RzPMemo", "RzPAbout", "RzPWeb",
                                      "RzQQ", "RzPTB"}));
        // The order comes from the tables and not from the numbers in the names: LabeledEdit9, for
        // one, comes between 5 and 6.
        QCOMPARE(chain,
                 (QStringList{
                     "TreeV1",        "Button1",       "Button3",       "LabeledEdit1",  "LabeledEdit2",
                     "LabeledEdit3",  "LabeledEdit4",  "LabeledEdit5",  "LabeledEdit9",  "LabeledEdit6",
                     "LabeledEdit7",  "LabeledEdit8",  "LabeledEdit10", "LabeledEdit11", "LabeledEdit12",
                     "LabeledEdit16", "Memo1",         "RzListBox1",    "LabeledEdit23", "LabeledEdit13",
                     "LabeledEdit21", "LabeledEdit14", "LabeledEdit18", "LabeledEdit19", "LabeledEdit15",
                     "LabeledEdit17", "LabeledEdit20", "ListView2",     "ComboBox1",     "LabeledEdit35",
                     "LabeledEdit24", "LabeledEdit25", "LabeledEdit26", "ListView1",     "LabeledEdit29",
                     "LabeledEdit34", "LabeledEdit32", "LabeledEdit27", "LabeledEdit28", "LabeledEdit33",
                     "LabeledEdit31", "LabeledEdit22", "LabeledEdit30", "ListView3",
                 }));
    }

    void aboutPanel_isInFrontOfEverythingAtStart()
    {
        QWidget *about = m_ui->RzPAbout;
        // Qt keeps child widgets in stacking order, the topmost last, so the last direct child is
        // the one in front.
        QList<QWidget *> stack = m_ui->client->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(stack.last(), about);
        for (QWidget *panel : stack)
            QVERIFY2(!panel->isHidden(), qPrintable(panel->objectName()));
        for (const QWidget *covered :
             {static_cast<QWidget *>(m_ui->RzPToolBar), static_cast<QWidget *>(m_ui->RzPServer)}) {
            const QPoint centre = covered->geometry().center();
            // childAt() gives the topmost visible widget at a point. At the centre of the toolbar
            // panel and of the site panel that must be something belonging to the about panel.
            QVERIFY(about->isAncestorOf(m_ui->client->childAt(centre)));
        }
    }
};

QTEST_MAIN(TestMainFormUi)
#include "tst_main_form_ui.moc"
