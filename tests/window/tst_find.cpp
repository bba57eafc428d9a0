// Find through the window: Ctrl+F opens the dialog, typing finds, and Enter shows the match as a
// click on its tree node would, the unsaved-change guard included.
#include "account_tree_model.h"
#include "entry_edit_session.h"
#include "find_controller.h"
#include "find_dialog.h"
#include "labeled_edit.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "prompter.h"
#include "recording_launcher.h"
#include "scripted_prompter.h"
#include "started_window.h"
#include "test_files.h"
#include "tree_clicks.h"
#include "window_controls.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace vantrel;
using namespace vantrel::test;

// Lets QTest columns carry a SearchHit inside a QVariant. The macro specialises a Qt template, so
// it stands outside every namespace and names the type in full.
Q_DECLARE_METATYPE(vantrel::SearchHit)

namespace {

// A site entry "a", then a general entry "qq" whose second record holds the account searched for.
const char16_t *const catalogue = u"[GroupBy]\n0=G\n[G]\n0=a\n1=qq\n"
                                  u"[a]\nImg=2\n[qq]\nImg=4\nList=D:\\x\\1001.ini\n";
// Typing qq matches three places: the entry name, the first record's name QQ号, as case is ignored,
// and the second record's account. 20002 matches the second account alone.
const char16_t *const list = u"[0]\r\n名称=QQ号\r\n帐号=10001\r\n[1]\r\n名称=邮箱\r\n帐号=20002@qq.com\r\n";

} // namespace

// The dialog is a child of the window and is reached by object name. Tests that need it open it
// through find(), over the window and files that init() has made for them.
class TestFind : public QObject
{
    Q_OBJECT

    QTemporaryDir m_keys;
    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    RecordingLauncher m_launcher;
    std::unique_ptr<TMainForm> m_window;

    std::unique_ptr<WindowControls> m_ui;
    const WindowControls &ui() const { return *m_ui; }
    QModelIndex entry(int row) const
    {
        return m_window->treeModel().index(row, 0, m_window->treeModel().index(0, 0));
    }
    // Null while the window has no such child; query() and results() use it without a check, so
    // they are meant for after find().
    QDialog *dialog() const { return m_window->findChild<QDialog *>("FindDialog"); }
    QLineEdit *query() const { return dialog()->findChild<QLineEdit *>("FindEdit"); }
    QTreeWidget *results() const { return dialog()->findChild<QTreeWidget *>("FindResults"); }

    // Ctrl+F, then the query typed; returns once the index has answered it.
    void find(const QString &text, int matches = 1)
    {
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(dialog());
        QVERIFY(dialog()->isVisible());
        QVERIFY(!dialog()->isModal());
        QTest::keyClicks(query(), text);
        // The answer arrives through the event loop, which QTRY_VERIFY keeps running until the
        // progress label has gone.
        QTRY_VERIFY(!dialog()->findChild<QLabel *>("FindProgress")->isVisible());
        QCOMPARE(results()->topLevelItemCount(), matches);
    }

private slots:
    void initTestCase() { qputenv("XDG_DATA_HOME", m_keys.path().toLocal8Bit()); }

    void init()
    {
        m_prompter = std::make_unique<ScriptedPrompter>();
        writeCatalogue(m_folder.path(), QString::fromUtf16(catalogue));
        QVERIFY(QDir(m_folder.path()).mkpath("Config"));
        writeBytes(m_folder.filePath("Config/1001.ini"), gbk(QString::fromUtf16(list)));
        m_window = std::make_unique<TMainForm>(m_folder.path(), *m_prompter, m_launcher);
        m_ui = std::make_unique<WindowControls>(*m_window);
        showStarted(*m_window);
        // Qt matches a shortcut such as Ctrl+F only while its window is active, so the tests wait
        // for that.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
        QVERIFY(m_prompter->unanswered().isEmpty());
        QDir(m_folder.path()).removeRecursively();
        QDir().mkpath(m_folder.path());
    }

    void enter_showsTheEntryAndSelectsTheRecord_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("matches");
        QTest::addColumn<int>("downs"); // Down keys pressed in the query line
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("recordRow");
        QTest::newRow("first match") << "20002@" << 1 << 0 << u"帐号: 20002@qq.com"_qs << 1;
        // The entry itself is the match, so no record is selected and the list has no current row,
        // -1.
        QTest::newRow("entry name") << "qq" << 3 << 0 << u"项目: qq"_qs << -1;
        QTest::newRow("down to a record") << "qq" << 3 << 1 << u"名称: QQ号"_qs << 0;
        // Five steps over three results stop at the last one instead of wrapping to the top.
        QTest::newRow("down past the last") << "qq" << 3 << 5 << u"帐号: 20002@qq.com"_qs << 1;
    }
    void enter_showsTheEntryAndSelectsTheRecord()
    {
        QFETCH(QString, query);
        QFETCH(int, matches);
        QFETCH(int, downs);
        QFETCH(QString, where);
        QFETCH(int, recordRow);
        find(query, matches);
        // The keys go to the query line, yet the current result moves. this-> is needed because
        // the fetched string query hides the method of that name.
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(this->query(), Qt::Key_Down);
        QCOMPARE(results()->currentItem()->text(2), where);
        QTest::keyClick(this->query(), Qt::Key_Return);

        QCOMPARE(ui().TreeV1->currentIndex(), entry(1));
        QCOMPARE(m_window->panels().panelInFront(), m_window->panels().panelOfType(EntryType::General));
        QCOMPARE(ui().ListView1->model()->rowCount(), 2);
        QCOMPARE(ui().ListView1->currentIndex().row(), recordRow);
        QVERIFY(m_prompter->calls().isEmpty());
    }

    void enter_withUnsavedChanges_asksTheGuardFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("shown"); // whether the match is shown after the answer
        QTest::newRow("no") << int(Prompter::No) << true;
        QTest::newRow("cancel") << int(Prompter::Cancel) << false;
    }
    void enter_withUnsavedChanges_asksTheGuardFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, shown);
        clickNode(*m_window, entry(0));
        ui().LabeledEdit4->setText("changed.example.cn");
        // Queued first, as the guard asks during the key press. Opening the dialog and typing must
        // not ask: one question in all is expected below.
        m_prompter->answerYesNoCancel(answer);

        find("20002");
        QTest::keyClick(query(), Qt::Key_Return);

        QCOMPARE(m_prompter->kinds(), QList<ScriptedPrompter::Kind>{ScriptedPrompter::Kind::YesNoCancel});
        const QWidget *panel = m_window->panels().panelOfType(shown ? EntryType::General : EntryType::Site);
        QCOMPARE(m_window->panels().panelInFront(), panel);
        QCOMPARE(ui().ListView1->currentIndex().row(), shown ? 1 : -1);
        if (!shown)
            QCOMPARE(ui().LabeledEdit4->text(), u"changed.example.cn"_qs);
    }

    void saveInTheWindow_isFoundOnceTheDialogIsActiveAgain()
    {
        find("20002");
        // The user goes to the window; the dialog stays open behind it.
        QApplication::setActiveWindow(m_window.get());
        // The dialog has to lose the active state here, or activating it again below would be no
        // change and nothing would prompt it to look at the data anew.
        QCOMPARE(QApplication::activeWindow(), m_window.get());
        clickNode(*m_window, entry(0));
        ui().LabeledEdit4->setText("saved.example.cn");
        ui().Button3->click();

        QApplication::setActiveWindow(dialog());
        query()->setText("saved.example");
        // Compared without waiting: the updated index must have answered by the time setText()
        // returns.
        QCOMPARE(results()->topLevelItemCount(), 1);
        QCOMPARE(results()->topLevelItem(0)->text(0), "a");
        QCOMPARE(results()->topLevelItem(0)->text(2), u"域名: saved.example.cn"_qs);
    }

    // A record row being modified locks the tree; a match chosen in the dialog must not get round
    // that, or the modification would be written over a row of the other entry.
    void enter_whileARowIsModified_keepsTheEntryShown()
    {
        // Replaces the files under the running window, which was built from the catalogue of
        // init(). The match on 30003 below depends on the entry "other" having been read since.
        writeCatalogue(m_folder.path(), u"[GroupBy]\n0=G\n[G]\n0=a\n1=qq\n2=other\n[a]\nImg=2\n"
                                        u"[qq]\nImg=4\nList=1001.ini\n[other]\nImg=4\nList=1002.ini\n"_qs);
        writeBytes(m_folder.filePath("Config/1002.ini"),
                   gbk(u"[0]\r\n名称=其他\r\n帐号=30003\r\n密码=keep\r\n"_qs));
        ui().N11->trigger();
        clickNode(*m_window, entry(1));
        ui().ListView1->setCurrentIndex(ui().ListView1->model()->index(0, 0));
        ui().N10->trigger();
        QVERIFY(!ui().TreeV1->isEnabled());

        find("30003");
        QTest::keyClick(query(), Qt::Key_Return);
        // Enter must leave everything in place: the entry, the tree selection, the row under
        // modification and the lock on the tree. The status line tells the user what to finish
        // first.
        QCOMPARE(m_window->session().shownEntry()->name(), "qq");
        QCOMPARE(ui().TreeV1->currentIndex(), entry(1));
        QCOMPARE(m_window->session().modifiedRow(), 0);
        QVERIFY(!ui().TreeV1->isEnabled());
        QCOMPARE(ui().RzStatusPane2->text(), u"请先点“确定修改”或“取消编辑”。"_qs);

        ui().LabeledEdit24->setText("10009");
        ui().SpeedButton1->click();
        ui().Button3->click();
        // Read from disk after the save: had the entry changed under the modification, 10009 would
        // have overwritten 30003 here. Searching for ASCII text works because GBK keeps ASCII
        // bytes as they are.
        const QByteArray other = readBytes(m_folder.filePath("Config/1002.ini"));
        QVERIFY(other.contains("30003"));
        QVERIFY(other.contains("keep"));
        QVERIFY(readBytes(m_folder.filePath("Config/1001.ini")).contains("10009"));
        QVERIFY(m_prompter->calls().isEmpty());
    }

    // The window is hidden in the tray: the dialog goes with it, and comes back with it.
    void dialog_hidesAndShowsWithTheWindow()
    {
        find("20002");
        m_window->hide();
        QVERIFY(!dialog()->isVisible());
        m_window->show();
        QVERIFY(dialog()->isVisible());
    }

    // A match is labelled as its panel labels the field.
    void hitLabel_isThePanelsLabel_data()
    {
        QTest::addColumn<SearchHit>("hit");
        QTest::addColumn<QString>("label");
        // Fixed filler for everything but the field, type and key that choose the label. A hit on
        // a group has no entry type, and -1 stands for no record.
        const auto hit = [](HitField field, std::optional<EntryType> type, const QString &key = {}) {
            return SearchHit{u"G"_qs, u"E"_qs, type, field, key, u"value"_qs, -1};
        };
        QTest::newRow("group") << hit(HitField::GroupName, std::nullopt) << u"分组"_qs;
        QTest::newRow("entry") << hit(HitField::EntryName, EntryType::Site) << u"项目"_qs;
        QTest::newRow("memo") << hit(HitField::MemoLine, EntryType::Bank) << u"备注"_qs;
        QTest::newRow("site domain address")
            << hit(HitField::SiteField, EntryType::Site, u"DomainUrl"_qs) << u"域名管理地址"_qs;
        QTest::newRow("database host") << hit(HitField::SiteField, EntryType::Site, u"SqlIP"_qs) << u"IP"_qs;
        QTest::newRow("general name")
            << hit(HitField::RecordField, EntryType::General, u"名称"_qs) << u"名称"_qs;
        // The stored key and the label on the panel can differ: 别名 is shown as 卡号别名, while 名称
        // above is shown unchanged.
        QTest::newRow("bank alias") << hit(HitField::RecordField, EntryType::Bank, u"别名"_qs)
                                    << u"卡号别名"_qs;
        QTest::newRow("bank net account")
            << hit(HitField::RecordField, EntryType::Bank, u"网号"_qs) << u"网银帐号"_qs;
        QTest::newRow("trade payment account")
            << hit(HitField::RecordField, EntryType::Trade, u"支号"_qs) << u"支付帐号"_qs;
        QTest::newRow("trade mail") << hit(HitField::RecordField, EntryType::Trade, u"密邮"_qs)
                                    << u"密保邮箱"_qs;
    }
    void hitLabel_isThePanelsLabel()
    {
        QFETCH(SearchHit, hit);
        QFETCH(QString, label);
        QCOMPARE(hitLabel(hit), label);
    }

    void results_sayWhenThereAreNoneAndWhenSomeAreLeftOut()
    {
        find("20002");
        query()->setText("nothing like it");
        // The notice fills one line too, as a single match would; its text and its lack of flags,
        // which keeps it from being selected, tell it apart.
        QCOMPARE(results()->topLevelItemCount(), 1);
        QCOMPARE(results()->topLevelItem(0)->text(0), u"没有找到"_qs);
        QCOMPARE(results()->topLevelItem(0)->flags(), Qt::NoItemFlags);

        auto *dialog = m_window->findChild<FindDialog *>();
        const SearchHit hit{u"G"_qs, u"E"_qs, EntryType::General, HitField::RecordField, u"帐号"_qs,
                            u"1"_qs, 0};
        // Handed over directly, with true for a search that was cut short: 500 hits and the notice
        // after them make 501 lines.
        dialog->showResults({QList<SearchHit>(500, hit), true});
        QCOMPARE(results()->topLevelItemCount(), 501);
        QCOMPARE(results()->topLevelItem(0)->text(2), u"帐号: 1"_qs);
        QCOMPARE(results()->topLevelItem(500)->text(0), u"仅显示前500条"_qs);
    }

    // A line that stands in a memo more than once is one match.
    void memoLine_repeated_isOneMatch()
    {
        // The catalogue ends in the section [qq], so the appended line gives that entry a memo. It
        // is written before the first find(), whose index has to contain it.
        writeCatalogue(m_folder.path(), QString::fromUtf16(catalogue) + u"Memo=1002.txt\n"_qs);
        writeBytes(m_folder.filePath("Config/1002.txt"), gbk(u"Room 3F\r\nRoom 3F\r\n"_qs));
        find("room");
        QCOMPARE(results()->topLevelItem(0)->text(2), u"备注: Room 3F"_qs);
    }

    void dialogPlace_leavesTheShownPanelVisible_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("panelsClear");
        // The window ends at x = 600 + 600 = 1200, leaving 720 of 1920, enough for a width of 560
        // starting at 1200.
        QTest::newRow("room on the right")
            << QRect(0, 0, 1920, 1080) << QRect(600, 300, 600, 500) << QRect(1200, 300, 560, 380) << true;
        QTest::newRow("room on the left only")
            << QRect(0, 0, 1920, 1080) << QRect(1300, 300, 600, 500) << QRect(740, 300, 560, 380) << true;
        // A centred window on a small screen: no room beside it, so the dialog covers the tree's
        // side, as wide as that leaves it.
        QTest::newRow("1366 wide, centred")
            << QRect(0, 0, 1366, 768) << QRect(383, 134, 600, 500) << QRect(0, 134, 543, 380) << true;
        // Beside the window 340 is free on each side, less than 560. The panels start at 340 + 160
        // = 500, so the dialog takes x = 0 to 499.
        QTest::newRow("1280 wide, centred")
            << QRect(0, 0, 1280, 720) << QRect(340, 110, 600, 500) << QRect(0, 110, 500, 380) << true;
        // The panels start at x = 160, less than the smallest width of 300, so overlap is
        // accepted: the dialog keeps its full size in the bottom right corner, at 800 - 560 = 240
        // and 600 - 380 = 220.
        QTest::newRow("no side has room even for the smallest dialog")
            << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600) << QRect(240, 220, 560, 380) << false;
    }
    void dialogPlace_leavesTheShownPanelVisible()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, window);
        QFETCH(QRect, place);
        QFETCH(bool, panelsClear);
        // The panels' place is given relative to the window and moved to screen coordinates, in
        // which the other rectangles are given.
        const QRect panels = QRect(160, 60, 430, 410).translated(window.topLeft());
        const QRect chosen = findDialogPlace(screen, window, panels, QSize(560, 380), QSize(300, 200));
        QCOMPARE(chosen, place);
        QVERIFY(screen.contains(chosen));
        // Rectangles that merely touch do not intersect: a dialog of width 543 from x = 0 ends at
        // 542, beside panels that start at 543.
        QCOMPARE(!chosen.intersects(panels), panelsClear);
    }
};

QTEST_MAIN(TestFind)
#include "tst_find.moc"
