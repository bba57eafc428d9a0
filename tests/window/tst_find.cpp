// Find through the window: Ctrl+F opens the dialog, typing finds, and Enter shows the match as a
// click on its tree node would, the unsaved-change guard included.
#include "account_tree_model.h"
#include "labeled_edit.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "prompter.h"
#include "recording_launcher.h"
#include "scripted_prompter.h"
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

namespace {

// A site entry "a", then a general entry "qq" whose second record holds the account searched for.
const char16_t *const catalogue = u"[GroupBy]\n0=G\n[G]\n0=a\n1=qq\n"
                                  u"[a]\nImg=2\n[qq]\nImg=4\nList=D:\\x\\1001.ini\n";
const char16_t *const list = u"[0]\r\n名称=QQ号\r\n帐号=10001\r\n[1]\r\n名称=邮箱\r\n帐号=20002@qq.com\r\n";

} // namespace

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
        m_window->show();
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
        QTest::newRow("entry name") << "qq" << 3 << 0 << u"项目: qq"_qs << -1;
        QTest::newRow("down to a record") << "qq" << 3 << 1 << u"名称: QQ号"_qs << 0;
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
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(this->query(), Qt::Key_Down);
        QCOMPARE(results()->currentItem()->text(2), where);
        QTest::keyClick(this->query(), Qt::Key_Return);

        QCOMPARE(ui().TreeV1->currentIndex(), entry(1));
        QCOMPARE(m_window->panelInFront(), m_window->panels().panelOfType(EntryType::General));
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
        m_prompter->answerYesNoCancel(answer);

        find("20002");
        QTest::keyClick(query(), Qt::Key_Return);

        QCOMPARE(m_prompter->kinds(), QList<ScriptedPrompter::Kind>{ScriptedPrompter::Kind::YesNoCancel});
        const QWidget *panel = m_window->panels().panelOfType(shown ? EntryType::General : EntryType::Site);
        QCOMPARE(m_window->panelInFront(), panel);
        QCOMPARE(ui().ListView1->currentIndex().row(), shown ? 1 : -1);
        if (!shown)
            QCOMPARE(ui().LabeledEdit4->text(), u"changed.example.cn"_qs);
    }

    void saveInTheWindow_isFoundOnceTheDialogIsActiveAgain()
    {
        find("20002");
        // The user goes to the window; the dialog stays open behind it.
        QApplication::setActiveWindow(m_window.get());
        QCOMPARE(QApplication::activeWindow(), m_window.get());
        clickNode(*m_window, entry(0));
        ui().LabeledEdit4->setText("saved.example.cn");
        ui().Button3->click();

        QApplication::setActiveWindow(dialog());
        query()->setText("saved.example");
        QCOMPARE(results()->topLevelItemCount(), 1);
        QCOMPARE(results()->topLevelItem(0)->text(0), "a");
        QCOMPARE(results()->topLevelItem(0)->text(2), u"域名: saved.example.cn"_qs);
    }
};

QTEST_MAIN(TestFind)
#include "tst_find.moc"
