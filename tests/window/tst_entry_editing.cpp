// Editing an entry through the window until it is saved: no change made in the panels is dropped
// without the unsaved-change guard asking first, and what is saved is what the panels show.
#include "account_tree_model.h"
#include "entry_content.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "protected_values.h"
#include "record_table_model.h"
#include "recording_launcher.h"
#include "scripted_prompter.h"
#include "started_window.h"
#include "test_files.h"
#include "tree_clicks.h"
#include "window_controls.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// A site entry "a" with a memo file, a site entry "b", and a bank entry "bank" with a list file.
const char16_t *const catalogue = u"[GroupBy]\n0=G\n[G]\n0=a\n1=b\n2=bank\n"
                                  u"[a]\nImg=2\nMemo=D:\\x\\1001.txt\n[b]\nImg=2\n"
                                  u"[bank]\nImg=3\nList=D:\\x\\1002.ini\n";

// Types into a tracked control of the window, as a user would: a site editor or the memo.
void type(const TMainForm &window, const QString &control, const QString &text)
{
    // Looks the control up by object name, first as a line edit, then as a plain text edit.
    // setText() reports textChanged but not textEdited, so the window has to notice the change
    // from the former.
    if (auto *editor = window.findChild<QLineEdit *>(control))
        editor->setText(text);
    else
        window.findChild<QPlainTextEdit *>(control)->setPlainText(text);
}

} // namespace

// init() builds a new window over newly written files before each test and each data row, so no
// edit carries over from one to the next.
class TestEntryEditing : public QObject
{
    Q_OBJECT

    QTemporaryDir m_keys;
    // Empty until initTestCase() has redirected the data folder, because the key must come from
    // the same place as the window's.
    std::optional<ProtectedValues> m_protection;
    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    RecordingLauncher m_launcher;
    std::unique_ptr<TMainForm> m_window;

    std::unique_ptr<WindowControls> m_ui;
    const WindowControls &ui() const { return *m_ui; }
    QModelIndex group() const { return m_window->treeModel().index(0, 0); }
    // The entry at row of the one group.
    QModelIndex entry(int row) const { return m_window->treeModel().index(row, 0, group()); }
    // The unsaved-change questions asked so far.
    QStringList questions() const
    {
        QStringList texts;
        for (const ScriptedPrompter::Call &call : m_prompter->calls()) {
            if (call.kind == ScriptedPrompter::Kind::YesNoCancel)
                texts << call.text;
        }
        return texts;
    }
    // Reads through the window's catalogue but past its panels, so a value found here has been
    // stored and is not merely on show.
    EntryStore store() const { return EntryStore(m_window->store().catalogue(), *m_protection); }

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_keys.path().toLocal8Bit());
        m_protection.emplace(UserKey::defaultFolder()); // the window's key
    }

    void init()
    {
        m_prompter = std::make_unique<ScriptedPrompter>();
        writeCatalogue(m_folder.path(), QString::fromUtf16(catalogue));
        QVERIFY(QDir(m_folder.path()).mkpath("Config"));
        // The catalogue gives the path D:\x\1001.txt, yet the memo is expected from Config in the
        // data folder: of the stored path the file name is what counts.
        writeBytes(m_folder.filePath("Config/1001.txt"), gbk(u"机房A"_qs));
        writeBytes(m_folder.filePath("Config/1002.ini"), gbk(u"[0]\r\n名称=工商银行\r\n刷密=123456\r\n"_qs));
        m_window = std::make_unique<TMainForm>(m_folder.path(), *m_prompter, m_launcher);
        m_ui = std::make_unique<WindowControls>(*m_window);
        showStarted(*m_window);
    }

    void cleanup()
    {
        // Goes before the check, so that a question asked during its destruction is counted too,
        // and before the folder it works on is removed.
        m_window.reset();
        QVERIFY(m_prompter->unanswered().isEmpty());
        // Removes the folder itself as well, so it is made again for the next test: m_folder keeps
        // one path for the whole run.
        QDir(m_folder.path()).removeRecursively();
        QDir().mkpath(m_folder.path());
    }

    void typingAfterASaveIsAskedAbout_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("newEntry"); // made while a group was shown, so tracking was off
        QTest::newRow("site editor") << "LabeledEdit4" << false;
        QTest::newRow("memo") << "Memo1" << false;
        QTest::newRow("site editor of a new entry") << "LabeledEdit4" << true;
        QTest::newRow("memo of a new entry") << "Memo1" << true;
    }
    void typingAfterASaveIsAskedAbout()
    {
        QFETCH(QString, control);
        QFETCH(bool, newEntry);
        QString name = "a";
        if (newEntry) {
            name = "new";
            clickNode(*m_window, group());
            m_prompter->answerInput(name);
            ui().N5->trigger();
        } else {
            clickNode(*m_window, entry(0));
        }
        type(*m_window, control, "saved");
        ui().Button3->click();
        // Shows that the first save went through; the question counted below can then come only
        // from the second typing.
        QCOMPARE(ui().RzStatusPane2->text(), '[' + name + u"]信息保存完毕！"_qs);

        type(*m_window, control, "typed after the save");
        m_prompter->answerYesNoCancel(Prompter::Yes);
        clickNode(*m_window, entry(1));

        // The entry has been saved once, so it gets the wording for changed content, even when
        // made in this test. One not yet saved gets the other wording, as in
        // guardNamesANewEntryAsItIsNamedNow().
        QCOMPARE(questions(),
                 QStringList{u"项目“"_qs + name + u"”的内容更改后未保存，\r\n是否保存配置？"_qs});
        // LabeledEdit4 is the fourth site field, hence index 3. A missing memo or field reads as
        // an empty string, which fails the comparison below.
        const QString stored = control == "Memo1" ? store().ReadMemo(name).value_or(QString())
                                                  : store().ReadSiteFields(name).value(3); // "Domain"
        QCOMPARE(stored, "typed after the save");
    }

    void guardNamesANewEntryAsItIsNamedNow()
    {
        clickNode(*m_window, entry(0));
        m_prompter->answerInput("new");
        ui().N5->trigger();
        ui().N3->trigger();
        // The new entry follows a, b and bank, so it is row 3. It is renamed after its creation,
        // and the question must not show the earlier name.
        QVERIFY(m_window->treeModel().setData(entry(3), "renamed"));
        m_prompter->answerYesNoCancel(Prompter::Cancel);
        clickNode(*m_window, entry(1));
        QCOMPARE(questions(), QStringList{u"项目“renamed”的内容未保存，\r\n是否保存配置？"_qs});
    }

    void emptiedContentIsStoredEmpty_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("every record deleted") << 2;
        QTest::newRow("memo cleared") << 0;
    }
    void emptiedContentIsStoredEmpty()
    {
        QFETCH(int, row);
        clickNode(*m_window, entry(row));
        if (row == 2) {
            // One section in 1002.ini makes one record; without this check the 0 below could come
            // from a list that was never loaded.
            QCOMPARE(m_window->panels().records(EntryType::Bank).model().rowCount(), 1);
            ui().ListView2->selectAll();
            const RecordPopup bank(ui().ListView2);
            // Emitted by hand in place of a right click. The menu does not block, so it can be
            // hidden at once and its action triggered directly.
            emit ui().ListView2->customContextMenuRequested(QPoint(2, 2));
            bank.PopQQ->hide();
            m_prompter->answerConfirm(true);
            bank.N9->trigger();
            QCOMPARE(m_window->panels().records(EntryType::Bank).model().rowCount(), 0);
        } else {
            QCOMPARE(ui().Memo1->toPlainText(), u"机房A"_qs);
            ui().Memo1->clear();
        }
        ui().Button3->click();
        // Leaving the entry and coming back makes the panel load the stored content; otherwise the
        // checks would only see what the controls still held.
        clickNode(*m_window, entry(1));
        clickNode(*m_window, entry(row));

        QCOMPARE(questions(), QStringList()); // nothing left unsaved
        if (row == 2)
            QCOMPARE(m_window->panels().records(EntryType::Bank).model().rowCount(), 0);
        else
            QCOMPARE(ui().Memo1->toPlainText(), QString());
    }
};

QTEST_MAIN(TestEntryEditing)
#include "tst_entry_editing.moc"
