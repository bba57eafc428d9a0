// The window's layout holds whatever text it is given: status messages never widen it, names and
// messages from outside show as plain text, long names can be scrolled to, and the general
// panel's name label goes with its editor.
#include "account_tree_model.h"
#include "labeled_edit.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "main_form_ui_widgets.h"
#include "recording_launcher.h"
#include "scripted_prompter.h"
#include "started_window.h"
#include "test_files.h"
#include "window_controls.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace vantrel;
using namespace vantrel::test;

// Each test opens its own window on a fresh temporary folder and lets it go at the end of the
// test, before init() replaces the prompter it was built with. The launcher is shared by the whole
// class and outlives every window.
class TestMainFormLayout : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Made anew for each test and data row, so an answer left unused by one run cannot be taken by
    // the next.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    RecordingLauncher m_launcher; // no remote-desktop client installed

    std::unique_ptr<TMainForm> open(const QString &folder)
    {
        // The folder must already hold its catalogue when a test needs entries, so callers write
        // the file first and open the window afterwards.
        auto window = std::make_unique<TMainForm>(folder, *m_prompter, m_launcher);
        showStarted(*window);
        // QVERIFY leaves its function with a bare return, which does not fit one that returns a
        // window, so it runs inside a lambda. A window that is not exposed in time marks the test
        // as failed, but open() still hands it back.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window.get())); }();
        return window;
    }

    // A new site entry in the first group, saved: the save reports the name in the status bar.
    void saveNewEntry(TMainForm &window, const QString &name)
    {
        const WindowControls ui(window);
        ui.TreeV1->setCurrentIndex(window.treeModel().index(0, 0));
        // The answer is queued before N5 is triggered, because the trigger asks for the name while
        // it runs.
        m_prompter->answerInput(name);
        ui.N5->trigger();
        ui.Button3->click();
    }

private slots:
    void initTestCase()
    {
        // Set before the first window is built, so lookups through these variables land in the
        // temporary directory instead of the user's own.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toLocal8Bit());
    }

    void init() { m_prompter = std::make_unique<ScriptedPrompter>(); }

    void statusMessageNeverWidensTheWindow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        const QString longName = QString(120, u'长');
        QTest::newRow("500 characters") << "SetBarText" << QString(500, u'字');
        // The row holds the complete message expected in the bar; the test body cuts the entry's
        // name back out of it.
        QTest::newRow("saved entry with a long name") << "save" << u'[' + longName + u"]信息保存完毕！"_qs;
        QTest::newRow("no remote-desktop client")
            << "remote desktop" << u"没有找到远程桌面程序（xfreerdp 或 remmina）！"_qs;
    }
    void statusMessageNeverWidensTheWindow()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=G\n");
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        // Measured once the window is exposed and before any message, as the width that must still
        // hold afterwards.
        const int width = window->width();

        if (how == u"SetBarText") {
            window->SetBarText(message);
        } else if (how == u"save") {
            // Takes what stands between the brackets: with 120 characters of name the closing
            // bracket is at index 121, so 121 - 1 = 120 characters are taken from index 1.
            saveNewEntry(*window, message.mid(1, message.indexOf(u']') - 1));
        } else {
            ui.LabeledEdit1->setText("203.0.113.10");
            ui.SpeedButton2->click();
        }
        // The status bar's layout asks the window's layout again, a posted request each.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        QCOMPARE(ui.RzStatusPane2->text(), message);
        QCOMPARE(window->width(), width);
        // A window can keep its width for now and still ask for more, so the minimum it asks for
        // is checked too.
        QCOMPARE_LE(window->minimumSizeHint().width(), width);
        // A message pane that grew too wide would push the last pane past the end of the bar.
        QVERIFY(ui.RzStatusPane3->geometry().right() < ui.RzStatusBar1->width());
    }

    void namesInTheStatusBarAreText()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=G\n");
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        saveNewEntry(*window, u"<h1>BIG<img src=\"/tmp/x.png\">"_qs);
        QCOMPARE(ui.RzStatusPane2->text(), u"[<h1>BIG<img src=\"/tmp/x.png\">]信息保存完毕！"_qs);
        // text() returns the raw string whatever the format, and a QLabel left at its default
        // guesses rich text from tags such as these, so the format is checked by itself.
        for (const QLabel *pane :
             std::initializer_list<const QLabel *>{ui.RzStatusPane1, ui.RzStatusPane2, ui.RzStatusPane3})
            QCOMPARE(pane->textFormat(), Qt::PlainText);
    }

    void treeColumnFitsTheLongestNameAndFillsTheView_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short name: the selection marks the whole row") << u"邮件"_qs << false;
        QTest::newRow("long name: scrolled to sideways") << u"很长的名称"_qs.repeated(20) << true;
    }
    void treeColumnFitsTheLongestNameAndFillsTheView()
    {
        QFETCH(QString, name);
        QFETCH(bool, scrolls);
        QTemporaryDir folder;
        // The name is written twice, as the value in the group's section and as the title of the
        // entry's own section, and the two must be the same string.
        writeCatalogue(folder.path(),
                       u"[GroupBy]\n0=G\n[G]\n0="_qs + name + u"\n["_qs + name + u"]\nImg=2\n"_qs);
        const auto window = open(folder.path());
        const QTreeView *tree = window->controls().TreeV1;
        QCoreApplication::processEvents();

        // The inner index is the first group, the outer one its first child.
        const QModelIndex entry = window->treeModel().index(0, 0, window->treeModel().index(0, 0));
        QCOMPARE(entry.data().toString(), name);
        QVERIFY(tree->isExpanded(entry.parent()));
        const int nameWidth = tree->fontMetrics().horizontalAdvance(name);
        // A lower bound only, since the column also holds the item's icon and margins. The next
        // check makes a short name's column fill the view as well.
        QCOMPARE_GE(tree->header()->sectionSize(0), tree->indentation() + nameWidth);
        QCOMPARE_GE(tree->header()->sectionSize(0), tree->viewport()->width());
        QScrollBar *bar = tree->horizontalScrollBar();
        QCOMPARE(bar->maximum() > 0, scrolls);
        // With the bar at its end the right edge of the name must have come into view; for the
        // short name the maximum is 0 and nothing moves.
        bar->setValue(bar->maximum());
        QCOMPARE_LE(tree->visualRect(entry).right(), tree->viewport()->width());
    }

    void nameLabelGoesWithItsEditor()
    {
        QTemporaryDir folder;
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        const LabeledEdit *name = ui.LabeledEdit35;
        QCOMPARE(name->label()->text(), u"名称"_qs);

        ui.ComboBox1->setCurrentIndex(0); // "QQ号": the number is the name
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the test emits it.
        emit ui.ComboBox1->activated(0);
        // isHidden() looks at the widget's own state, while isVisible() would also be false just
        // because the panel around it is not shown.
        QVERIFY(name->isHidden());
        QVERIFY(name->label()->isHidden());

        ui.ComboBox1->setCurrentIndex(2); // "自定义"
        emit ui.ComboBox1->activated(2);
        QVERIFY(!name->isHidden());
        QVERIFY(!name->label()->isHidden());
    }
};

QTEST_MAIN(TestMainFormLayout)
#include "tst_main_form_layout.moc"
