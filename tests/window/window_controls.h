// The window's controls found by the names they carry, the way the tests reach them: the shell's
// and every panel's. A record list's popup belongs to its panel; PopQQ and its items here are the
// general list's, popupOf gives any list's.
#pragma once

#include "labeled_edit.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "main_form_ui_widgets.h"
#include "panel_stack.h"
#include "password_edit.h"
#include "record_panel.h"
#include "record_table_model.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace vantrel::test {

// Looks controls up by object name and hands them to the tests as typed pointers. named() searches
// everything below a root, and both type and name must fit; a miss ends the test program through
// qFatal, so callers need no null check. RecordPopup gathers the menu of one list this way, and
// WindowControls does the same for a whole TMainForm when it is constructed. The pointers own
// nothing and are looked up once, so the form and its controls must outlive these structs.
template <typename T = QWidget> T *named(const QObject &root, const char *name)
{
    T *found = root.findChild<T *>(QLatin1StringView(name));
    if (!found)
        qFatal("no control named %s", name);
    return found;
}

// The row popup of one record list and its items.
struct RecordPopup
{
    // The search starts at the list's parent and not at the window, because the panels' popups
    // share the name PopQQ and a wider search could return another list's menu. The list must
    // therefore sit in a parent widget that also contains its popup.
    explicit RecordPopup(const QTreeView *list)
        : PopQQ(named<QMenu>(*list->parentWidget(), "PopQQ")), N10(item("N10")), N15(item("N15")),
          N17(item("N17")), N16(item("N16")), N18(item("N18")), N9(item("N9")), N19(item("N19")),
          CopyAccount(item("CopyAccount")), CopyPassword(item("CopyPassword"))
    {
    }
    // Searches below this popup only, since the item names repeat in the other lists' popups.
    // PopQQ must be set before the first call.
    QAction *item(const char *name) const { return named<QAction>(*PopQQ, name); }

    // Must stay declared ahead of the actions: members are initialized in the order of
    // declaration, and item() reads this pointer for each of them.
    QMenu *PopQQ;
    QAction *N10, *N15, *N17, *N16, *N18, *N9, *N19, *CopyAccount, *CopyPassword;
};

// Starts as a copy of the controls the form itself gives out and adds those found by name, so a
// test reaches both through one object.
struct WindowControls : MainFormUi
{
    // Searches the whole window, so it suits names that occur once. For a name that several panels
    // use, such as PopQQ, go through RecordPopup.
    template <typename T = QWidget> T *find(const char *name) const { return named<T>(*window, name); }

    explicit WindowControls(const TMainForm &form)
        : MainFormUi(form.controls()), window(&form), RzPServer(find<QFrame>("RzPServer")),
          RzPWeb(find<QFrame>("RzPWeb")), RzQQ(find<QFrame>("RzQQ")), RzPTB(find<QFrame>("RzPTB")),
          RzPMemo(find<QFrame>("RzPMemo")), RzPAbout(find<QFrame>("RzPAbout")),
          ListView1(find<QTreeView>("ListView1")), ListView2(find<QTreeView>("ListView2")),
          ListView3(find<QTreeView>("ListView3")), general(ListView1)
    {
    }

    // Must remain the first member: the initializers of the members below call find(), which reads
    // this pointer. A member placed above it that uses find() would search through an
    // uninitialized pointer.
    const QMainWindow *window;
    QFrame *RzPServer, *RzPWeb, *RzQQ, *RzPTB, *RzPMemo, *RzPAbout;
    QTreeView *ListView1, *ListView2, *ListView3;
    // Built from ListView1, so it has to come after the lists.
    RecordPopup general;

    // From here on the members initialize themselves, after those above. Each name is written
    // twice, as member and as search text, and the two must be kept equal by hand: a wrong text
    // that fits another control of the same type compiles and quietly tests that one.
    QGroupBox *RzGroupBox1 = find<QGroupBox>("RzGroupBox1");
    QGroupBox *RzGroupBox2 = find<QGroupBox>("RzGroupBox2");
    QGroupBox *RzGroupBox3 = find<QGroupBox>("RzGroupBox3");
    QGroupBox *RzGroupBox4 = find<QGroupBox>("RzGroupBox4");
    LabeledEdit *LabeledEdit1 = find<LabeledEdit>("LabeledEdit1");
    LabeledEdit *LabeledEdit2 = find<LabeledEdit>("LabeledEdit2");
    // The type is part of the search. If this field were no longer a PasswordEdit in the form, the
    // lookup would end the program here, even with a control of the right name in place.
    PasswordEdit *LabeledEdit3 = find<PasswordEdit>("LabeledEdit3");
    LabeledEdit *LabeledEdit4 = find<LabeledEdit>("LabeledEdit4");
    PasswordEdit *LabeledEdit5 = find<PasswordEdit>("LabeledEdit5");
    LabeledEdit *LabeledEdit6 = find<LabeledEdit>("LabeledEdit6");
    LabeledEdit *LabeledEdit7 = find<LabeledEdit>("LabeledEdit7");
    PasswordEdit *LabeledEdit8 = find<PasswordEdit>("LabeledEdit8");
    LabeledEdit *LabeledEdit9 = find<LabeledEdit>("LabeledEdit9");
    LabeledEdit *LabeledEdit10 = find<LabeledEdit>("LabeledEdit10");
    LabeledEdit *LabeledEdit11 = find<LabeledEdit>("LabeledEdit11");
    PasswordEdit *LabeledEdit12 = find<PasswordEdit>("LabeledEdit12");
    LabeledEdit *LabeledEdit16 = find<LabeledEdit>("LabeledEdit16");
    QToolButton *SpeedButton2 = find<QToolButton>("SpeedButton2");
    QToolButton *SpeedButton3 = find<QToolButton>("SpeedButton3");

    QPlainTextEdit *Memo1 = find<QPlainTextEdit>("Memo1");

    // The numbers in the names follow no order, neither here nor in the groups below, so look for
    // a member by its name and not by its place.
    QLabel *Label1 = find<QLabel>("Label1");
    QComboBox *ComboBox1 = find<QComboBox>("ComboBox1");
    LabeledEdit *LabeledEdit35 = find<LabeledEdit>("LabeledEdit35");
    LabeledEdit *LabeledEdit24 = find<LabeledEdit>("LabeledEdit24");
    PasswordEdit *LabeledEdit25 = find<PasswordEdit>("LabeledEdit25");
    LabeledEdit *LabeledEdit26 = find<LabeledEdit>("LabeledEdit26");
    QToolButton *SpeedButton1 = find<QToolButton>("SpeedButton1");
    QToolButton *SpeedButton8 = find<QToolButton>("SpeedButton8");

    LabeledEdit *LabeledEdit23 = find<LabeledEdit>("LabeledEdit23");
    LabeledEdit *LabeledEdit13 = find<LabeledEdit>("LabeledEdit13");
    LabeledEdit *LabeledEdit21 = find<LabeledEdit>("LabeledEdit21");
    PasswordEdit *LabeledEdit14 = find<PasswordEdit>("LabeledEdit14");
    LabeledEdit *LabeledEdit18 = find<LabeledEdit>("LabeledEdit18");
    PasswordEdit *LabeledEdit19 = find<PasswordEdit>("LabeledEdit19");
    PasswordEdit *LabeledEdit15 = find<PasswordEdit>("LabeledEdit15");
    LabeledEdit *LabeledEdit17 = find<LabeledEdit>("LabeledEdit17");
    LabeledEdit *LabeledEdit20 = find<LabeledEdit>("LabeledEdit20");
    QToolButton *SpeedButton6 = find<QToolButton>("SpeedButton6");
    QToolButton *SpeedButton4 = find<QToolButton>("SpeedButton4");
    QToolButton *SpeedButton10 = find<QToolButton>("SpeedButton10");

    LabeledEdit *LabeledEdit29 = find<LabeledEdit>("LabeledEdit29");
    LabeledEdit *LabeledEdit34 = find<LabeledEdit>("LabeledEdit34");
    PasswordEdit *LabeledEdit32 = find<PasswordEdit>("LabeledEdit32");
    LabeledEdit *LabeledEdit27 = find<LabeledEdit>("LabeledEdit27");
    PasswordEdit *LabeledEdit28 = find<PasswordEdit>("LabeledEdit28");
    PasswordEdit *LabeledEdit33 = find<PasswordEdit>("LabeledEdit33");
    LabeledEdit *LabeledEdit31 = find<LabeledEdit>("LabeledEdit31");
    LabeledEdit *LabeledEdit22 = find<LabeledEdit>("LabeledEdit22");
    LabeledEdit *LabeledEdit30 = find<LabeledEdit>("LabeledEdit30");
    QToolButton *SpeedButton5 = find<QToolButton>("SpeedButton5");
    QToolButton *SpeedButton7 = find<QToolButton>("SpeedButton7");
    QToolButton *SpeedButton9 = find<QToolButton>("SpeedButton9");

    QListWidget *RzListBox1 = find<QListWidget>("RzListBox1");

    // The general list's popup.
    QMenu *PopQQ = general.PopQQ;
    // Copies of the pointers in general, so that tests can write N10 for general.N10. They need
    // general to be complete and must stay below it.
    QAction *N10 = general.N10, *N15 = general.N15, *N17 = general.N17, *N16 = general.N16,
            *N18 = general.N18, *N9 = general.N9, *N19 = general.N19, *CopyAccount = general.CopyAccount,
            *CopyPassword = general.CopyPassword;

    // The site panel's password editors: remote desktop, domain, FTP and SQL.
    QList<PasswordEdit *> sitePasswordEditors() const
    {
        // The order matters: CopySitePassword below pairs with this list by index, so index 1 is
        // LabeledEdit5 here and its action CopyPassword5 there. A change to one list needs the
        // same change in the other.
        return {LabeledEdit3, LabeledEdit5, LabeledEdit8, LabeledEdit12};
    }
    // Their "复制密码", in the same order.
    QList<QAction *> CopySitePassword{
        named<QAction>(*LabeledEdit3, "CopyPassword3"), named<QAction>(*LabeledEdit5, "CopyPassword5"),
        named<QAction>(*LabeledEdit8, "CopyPassword8"), named<QAction>(*LabeledEdit12, "CopyPassword12")};
};

} // namespace vantrel::test
