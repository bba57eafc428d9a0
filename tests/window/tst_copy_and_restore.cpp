// The window's copy commands (record popup, shortcuts, site password editors) on the real
// clipboard, and the restore of a daily backup from the main menu.
#include "account_tree_model.h"
#include "labeled_edit.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "record_table_model.h"
#include "recording_launcher.h"
#include "scripted_prompter.h"
#include "secret_clipboard.h"
#include "started_window.h"
#include "test_files.h"
#include "tree_clicks.h"
#include "window_controls.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// One group with an entry of each list type and a site entry.
const char *const catalogue =
    "[GroupBy]\n0=G\n[G]\n0=qq\n1=bank\n2=trade\n3=site\n[qq]\nImg=4\n[bank]\nImg=3\n"
    "[trade]\nImg=15\n[site]\nImg=2\n";

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

// The mark is a data format of its own beside the text. After a plain setText() that format is
// absent, data() gives an empty array and the answer is false, as it is when the clipboard has no
// mime data at all.
bool clipboardHoldsSecret()
{
    const QMimeData *data = clipboard()->mimeData();
    return data && data->data(SecretClipboard::hintFormat.toString()) == "secret";
}

// Rows whose every field tells its row and its column apart, "c<column>-r<row>".
QList<EntryRecord> rows(EntryType type, int count)
{
    QList<EntryRecord> records;
    for (int row = 0; row < count; ++row) {
        EntryRecord record{QStringLiteral("name%1").arg(row), imageOf(type), {}};
        // General rows get three sub-items and the other types eight, enough for the highest
        // column the copy tests read, c4 of a bank row.
        for (int column = 0; column < (type == EntryType::General ? 3 : 8); ++column)
            record.SubItems << QStringLiteral("c%1-r%2").arg(column).arg(row);
        records << record;
    }
    return records;
}

} // namespace

// Drives a real TMainForm with scripted answers in place of dialogs. init() gives each test a new
// data folder, prompter and window; m_keys and m_launcher stay the same for the whole run. Answers
// have to be queued before the action that asks for them, because trigger() and click() run the
// window's code before they return.
class TestCopyAndRestore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_keys;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    RecordingLauncher m_launcher;
    // Declared after the prompter and the launcher, which it is given by reference, so that it is
    // destroyed before them.
    std::unique_ptr<TMainForm> m_window;

    std::unique_ptr<WindowControls> m_ui;
    const WindowControls &ui() const { return *m_ui; }
    // Finds an entry by its place in the single group G, in catalogue order: 0 is qq (general), 1
    // bank, 2 trade, 3 site. A reordering of the catalogue text changes what the tests click.
    QModelIndex entryIndex(int row) const
    {
        return m_window->treeModel().index(row, 0, m_window->treeModel().index(0, 0));
    }
    // Everything except Bank and Trade falls to ListView1, so a Site type would get the general
    // list; the callers pass only the three list types.
    QTreeView *listOf(EntryType type) const
    {
        return type == EntryType::Bank    ? ui().ListView2
               : type == EntryType::Trade ? ui().ListView3
                                          : ui().ListView1;
    }

private slots:
    // Set before the first window is built, so that data paths taken from XDG_DATA_HOME lead into
    // a temporary folder and not into the data of the user who runs the tests.
    void initTestCase() { qputenv("XDG_DATA_HOME", m_keys.path().toLocal8Bit()); }

    void init()
    {
        // The clipboard outlives the window, so text copied by the test before could otherwise
        // satisfy a comparison in this one.
        clipboard()->clear();
        m_folder = std::make_unique<QTemporaryDir>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The catalogue has to be on disk before the window is constructed on the folder, since
        // the tests expect its entries in the tree from the start.
        writeCatalogue(m_folder->path(), catalogue);
        m_window = std::make_unique<TMainForm>(m_folder->path(), *m_prompter, m_launcher);
        m_ui = std::make_unique<WindowControls>(*m_window);
        showStarted(*m_window);
        // setFocus() and the key clicks need an active window: without one a widget does not get
        // the focus, and shortcuts bound to the window or its widgets do not match.
        QApplication::setActiveWindow(m_window.get());
    }

    void cleanup()
    {
        QVERIFY(m_prompter->unanswered().isEmpty());
        // The window goes here and not in the next init(), which replaces the prompter first and
        // would leave a living window with a reference to a destroyed one.
        m_window.reset();
    }

    // Each list type comes once by menu and once by shortcut, and once for its account and once
    // for its password, so both routes and both fields are covered for each type in two rows.
    void recordCopy_takesTheFieldOfTheFirstSelectedRow_data()
    {
        QTest::addColumn<int>("entryRow");
        QTest::addColumn<EntryType>("type");
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("byShortcut");
        QTest::addColumn<QString>("copied");
        // 帐号, 卡号 and 主号 are the first sub-item; 密码 the second, 登密 of a bank row the fifth
        // (after 刷密), of a trade row the second.
        QTest::newRow("general account, menu") << 0 << (EntryType::General) << false << false << "c0-r1";
        QTest::newRow("general password, shortcut") << 0 << (EntryType::General) << true << true << "c1-r1";
        QTest::newRow("bank card, shortcut") << 1 << (EntryType::Bank) << false << true << "c0-r1";
        QTest::newRow("bank login password, menu") << 1 << (EntryType::Bank) << true << false << "c4-r1";
        QTest::newRow("trade main account, menu") << 2 << (EntryType::Trade) << false << false << "c0-r1";
        QTest::newRow("trade login password, shortcut") << 2 << (EntryType::Trade) << true << true << "c1-r1";
    }

    void recordCopy_takesTheFieldOfTheFirstSelectedRow()
    {
        QFETCH(int, entryRow);
        QFETCH(EntryType, type);
        QFETCH(bool, password);
        QFETCH(bool, byShortcut);
        QFETCH(QString, copied);
        clickNode(*m_window, entryIndex(entryRow));
        // The click comes first because it brings up the entry's panel. The stored entry has no
        // records, so the three appended rows are rows 0 to 2 and the r number in a text equals
        // its row.
        m_window->panels().records(type).model().appendRecords(rows(type, 3));
        QTreeView *list = listOf(type);
        QItemSelection selection;
        // Row 2 is selected before row 1 and row 0 not at all. Code that took the first range of
        // the selection would copy r2, and code that fell back on the top row r0; r1 comes only
        // from the lowest selected row.
        for (const int row : {2, 1})
            selection.select(list->model()->index(row, 0), list->model()->index(row, 0));
        // The Rows flag widens the two cells in column 0 to whole rows. Without it selectedRows()
        // would leave them out, as it lists only rows selected in all columns.
        list->selectionModel()->select(selection,
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

        if (byShortcut) {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_C,
                            password ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        } else {
            const RecordPopup popup(list);
            // Stands in for a right click. The handler has to open the menu without waiting for
            // it: one that ran exec() would hold the test at this line.
            emit list->customContextMenuRequested(QPoint(2, 2));
            QVERIFY(popup.PopQQ->isVisible());
            popup.PopQQ->hide();
            (password ? popup.CopyPassword : popup.CopyAccount)->trigger();
        }
        // A password must be marked, have its clearing scheduled and be announced in the status
        // pane; an account or card number must have none of the three, hence the comparisons with
        // the password flag.
        QCOMPARE(clipboard()->text(), copied);
        QCOMPARE(clipboardHoldsSecret(), password);
        QCOMPARE((*m_window->findChild<SecretClipboard *>()).isClearPending(), password);
        QCOMPARE(ui().RzStatusPane2->text(), password ? u"密码已复制，10秒后清除。"_qs : QString());
    }

    // Two rows exist but neither is selected, so a fallback on the top row would show as c1-r0 in
    // place of "mine". trigger() does nothing on a disabled action, so the test holds whether the
    // command is disabled or finds nothing to copy.
    void recordCopy_withoutSelectedRow_leavesTheClipboard()
    {
        clickNode(*m_window, entryIndex(0));
        m_window->panels().records(EntryType::General).model().appendRecords(rows(EntryType::General, 2));
        clipboard()->setText("mine");
        emit ui().ListView1->customContextMenuRequested(QPoint(2, 2));
        ui().PopQQ->hide();
        ui().CopyPassword->trigger();
        QCOMPARE(clipboard()->text(), "mine");
    }

    void sitePasswordEditor_copiesItsOwnText_data()
    {
        QTest::addColumn<int>("editor"); // in sitePasswordEditors() order
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("remote desktop, menu") << 0 << false;
        QTest::newRow("domain, shortcut") << 1 << true;
        QTest::newRow("FTP, menu") << 2 << false;
        QTest::newRow("SQL, shortcut") << 3 << true;
    }

    // The editors get the texts pw0, pw1 and so on by their position, so a command wired to a
    // neighbour's field copies the wrong number and fails.
    void sitePasswordEditor_copiesItsOwnText()
    {
        QFETCH(int, editor);
        QFETCH(bool, byShortcut);
        clickNode(*m_window, entryIndex(3));
        const QList<PasswordEdit *> editors = ui().sitePasswordEditors();
        for (qsizetype i = 0; i < editors.size(); ++i)
            editors[i]->setText(QStringLiteral("pw%1").arg(i));
        PasswordEdit *edit = editors[editor];

        // The menu belongs to the caller, and the actions in items belong to the menu, so it has
        // to live until the last use of items.
        const std::unique_ptr<QMenu> menu(edit->createContextMenu());
        const QList<QAction *> items = menu->actions();
        QVERIFY(items.size() > 3); // ours, a separator, then the standard items
        QCOMPARE(items[0]->text(), u"复制密码[&P]"_qs);
        QVERIFY(items[1]->isSeparator());
        if (byShortcut) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            items[0]->trigger();
        }
        QCOMPARE(clipboard()->text(), QStringLiteral("pw%1").arg(editor));
        QVERIFY(clipboardHoldsSecret());
        QCOMPARE(ui().RzStatusPane2->text(), u"密码已复制，10秒后清除。"_qs);
        QCOMPARE(edit->selectedText(), QString()); // nothing had to be selected
    }

    // The ordinary copy out of a password field goes the way of 复制密码: marked, cleared later.
    void passwordEditor_ordinaryCopy_isASecretCopy_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("password");
        QTest::newRow("site password") << "LabeledEdit5" << true;
        QTest::newRow("bank card password") << "LabeledEdit14" << true;
        QTest::newRow("site domain") << "LabeledEdit4" << false;
    }
    void passwordEditor_ordinaryCopy_isASecretCopy()
    {
        QFETCH(QString, field);
        QFETCH(bool, password);
        // The field has to be on the panel in front, or it could not take the focus: LabeledEdit14
        // is on the bank panel, the other two fields are on the site panel.
        clickNode(*m_window, entryIndex(field == "LabeledEdit14" ? 1 : 3));
        auto *edit = m_window->findChild<LabeledEdit *>(field);
        edit->setText("typed-text");
        edit->setFocus();
        // Select all and copy go through the field's own key handling, not through the password
        // command. The domain field runs the same steps as the counterexample: same text, but no
        // mark and no clearing.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard()->text(), "typed-text");
        QCOMPARE(clipboardHoldsSecret(), password);
        QCOMPARE((*m_window->findChild<SecretClipboard *>()).isClearPending(), password);
    }

    void exit_clearsACopiedPassword_data()
    {
        QTest::addColumn<bool>("userCopiedSince");
        QTest::newRow("still ours") << false;
        QTest::newRow("the user's since") << true;
    }

    // On exit the clipboard is emptied only while it still holds the copied password. With "mine"
    // set after the copy, that text has to survive; without it the clipboard ends up empty.
    void exit_clearsACopiedPassword()
    {
        QFETCH(bool, userCopiedSince);
        clickNode(*m_window, entryIndex(3));
        ui().LabeledEdit3->setText("pw");
        // Setting the text counts as an edit, so the exit asks about saving. With No the window
        // closes; Cancel would keep it open.
        m_prompter->answerYesNoCancel(Prompter::No); // the typed password stays unsaved
        ui().CopySitePassword[0]->trigger();
        if (userCopiedSince)
            clipboard()->setText("mine");
        ui().N23->trigger();
        QVERIFY(!m_window->isVisible());
        QCOMPARE(clipboard()->text(), userCopiedSince ? "mine" : "");
    }

    void restore_bringsBackADeletedGroup()
    {
        // The first write of the day keeps the state before it.
        ui().TreeV1->setCurrentIndex(m_window->treeModel().index(0, 0));
        m_prompter->answerConfirm(true);
        ui().D1->trigger();
        QCOMPARE(m_window->treeModel().rowCount(), 0);
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");

        // Choice 0 is the first backup in the list, here the only one, made by the deletion above.
        // The yes then confirms the restore.
        m_prompter->answerChoice(0);
        m_prompter->answerYesNo(true);
        ui().RestoreBackup->trigger();
        // Call 0 was the confirmation of the deletion, so the choice is call 1: with nothing
        // pending, no save question comes between them.
        const ScriptedPrompter::Call choice = m_prompter->calls().at(1);
        QCOMPARE(choice.kind, ScriptedPrompter::Kind::ChooseItem);
        QCOMPARE(choice.detail, today + u"（4 个条目）"_qs);
        QCOMPARE(m_window->treeModel().rowCount(), 1);
        QCOMPARE(m_window->treeModel().rowCount(m_window->treeModel().index(0, 0)), 4);
        QCOMPARE(ui().RzStatusPane2->text(), u"备份 %1 已恢复。"_qs.arg(today));

        // The state before the restore is a backup of its own, listed first.
        const QList<DailyBackup::Listed> backups = m_window->store().catalogue().backup().list();
        // The deletion left one backup under the plain date, and the restore adds one of the state
        // it replaces. That state had lost its only group, hence 0 entries, and its name carries a
        // suffix after the date.
        QCOMPARE(backups.size(), 2);
        QVERIFY(backups[0].name.startsWith(today + "-"));
        QCOMPARE(backups[0].entries, 0);
    }

    // Pending edits belong to the data being replaced: the guard asks before anything is chosen. The
    // entry shown is read again from the restored files, so a later save cannot write the old
    // content back.
    void restore_asksFirst_andShowsTheRestoredContent()
    {
        clickNode(*m_window, entryIndex(3));
        ui().LabeledEdit4->setText("before.example.cn");
        ui().Button3->click(); // the day's first write: the backup holds the site without a domain
        ui().LabeledEdit4->setText("pending.example.cn");
        m_prompter->answerYesNoCancel(Prompter::No);
        m_prompter->answerChoice(0);
        m_prompter->answerYesNo(true);
        ui().RestoreBackup->trigger();

        QCOMPARE(m_prompter->kinds(), (QList<ScriptedPrompter::Kind>{ScriptedPrompter::Kind::YesNoCancel,
                                                                     ScriptedPrompter::Kind::ChooseItem,
                                                                     ScriptedPrompter::Kind::YesNo}));
        QCOMPARE(m_window->panels().panelInFront(), ui().RzPServer);
        // Three values are possible here: the pending text, the saved "before.example.cn" and the
        // empty domain of the backup. Only the last shows that the panel was filled from the
        // restored files.
        QCOMPARE(ui().LabeledEdit4->text(), QString());
        // -1 means that nothing was pending and no question was asked: refilling the panel after
        // the restore must not count as an edit.
        QCOMPARE(m_window->CheckFileSave(), -1);
        ui().LabeledEdit2->setText("admin");
        ui().Button3->click();
        QCOMPARE(m_window->store().catalogue().configIni().ReadString("site", "Domain", "<none>"), QString());
    }

    void failedBackup_isShownAndTheGroupStays()
    {
        // A plain file in the place of the backup folder makes the backup fail. The deletion was
        // confirmed, yet it must not go ahead without its backup.
        writeBytes(m_folder->path() + "/Backup", "not a folder");
        ui().TreeV1->setCurrentIndex(m_window->treeModel().index(0, 0));
        m_prompter->answerConfirm(true);
        ui().D1->trigger();
        const ScriptedPrompter::Call error = m_prompter->calls().last();
        QCOMPARE(error.kind, ScriptedPrompter::Kind::Error);
        // The file error keeps its English words in every language; the reason is the window's Chinese.
        QCOMPARE(error.text, "Cannot create file \"" + m_folder->path() + "/Backup\". 不是目录.");
        QCOMPARE(m_window->treeModel().rowCount(), 1);
        QVERIFY(m_window->store().catalogue().configIni().document().hasSection("G"));
    }

    void restore_cancelledOrNotConfirmed_changesNothing_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("choice cancelled") << false;
        QTest::newRow("not confirmed") << true;
    }

    void restore_cancelledOrNotConfirmed_changesNothing()
    {
        QFETCH(bool, chosen);
        ui().TreeV1->setCurrentIndex(m_window->treeModel().index(0, 0));
        m_prompter->answerConfirm(true);
        ui().D1->trigger();
        // Taken after the deletion, so the comparison below is with the state a restore would have
        // replaced, not with the original catalogue.
        const QByteArray after = readBytes(m_folder->path() + "/Config.ini");
        // -1 stands for a cancelled choice. The confirmation is then never reached, so its answer
        // is queued only when a backup is chosen.
        m_prompter->answerChoice(chosen ? 0 : -1);
        if (chosen)
            m_prompter->answerYesNo(false);
        ui().RestoreBackup->trigger();
        QCOMPARE(readBytes(m_folder->path() + "/Config.ini"), after);
        QCOMPARE(m_window->treeModel().rowCount(), 0);
        // Only the backup made by the deletion: a restore that is not carried out must not leave
        // one of its own.
        QCOMPARE(m_window->store().catalogue().backup().list().size(), 1);
    }
};

// The window, its menus and the clipboard need a full QApplication, which this macro sets up. The
// moc file is included because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestCopyAndRestore)
#include "tst_copy_and_restore.moc"
