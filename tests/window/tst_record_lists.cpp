// The record lists in the window: adding, modifying, cancelling, deleting and selecting rows through
// the panels and the record popup, and importing and exporting account lists.
#include "account_tree_model.h"
#include "entry_content.h"
#include "labeled_edit.h"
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
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// One group with an entry of each list type: general "qq", bank "bank", trade "trade".
const char *const listCatalogue =
    "[GroupBy]\n0=G\n[G]\n0=qq\n1=bank\n2=trade\n[qq]\nImg=4\n[bank]\nImg=3\n[trade]\nImg=15\n";

// Replaces the selection in one step. Only column 0 is named; the Rows flag widens it to whole
// rows. The rows are added in the order given, so a call such as {2, 0} lets a test show that the
// window goes by list order and not by order of selection.
void selectRows(QTreeView *list, const QList<int> &rows)
{
    QItemSelection selection;
    for (const int row : rows)
        selection.select(list->model()->index(row, 0), list->model()->index(row, 0));
    list->selectionModel()->select(selection,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Opens the record popup on the list, as a right click does, and closes it again.
RecordPopup openRecordPopup(QTreeView *list)
{
    // Finds the popup that belongs to this list; the lists have separate ones, so the caller gets
    // the actions of the list it asked about.
    const RecordPopup popup(list);
    // Emitting the signal runs the window's handler without a mouse. That handler sets up the
    // items for the current selection, so select first and open the popup afterwards.
    emit list->customContextMenuRequested(QPoint(2, 2));
    // QVERIFY returns without a value, which this function cannot do, so the check sits in a
    // lambda of its own. A failure is recorded and the function still goes on to hide the popup.
    [&] { QVERIFY(popup.PopQQ->isVisible()); }();
    popup.PopQQ->hide();
    return popup;
}

// Captions in list order, a short way to see which rows are left when a test gives each its own
// name.
QStringList captions(const RecordTableModel &model)
{
    QStringList texts;
    for (const EntryRecord &record : model.records())
        texts << record.Caption;
    return texts;
}

} // namespace

class TestRecordLists : public QObject
{
    Q_OBJECT

    QTemporaryDir m_keys;
    // The catalogue folder, also used for import and export files. It is emptied after each test,
    // while the key folder above stays for the whole run.
    QTemporaryDir m_folder;
    // Declared before the window, which goes on asking it. Members are destroyed in reverse order,
    // so the window goes first.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    RecordingLauncher m_launcher;
    std::unique_ptr<TMainForm> m_window;

    // Refers to the widgets of the current window, so init builds it anew after each TMainForm,
    // and ui() is of use only while that window exists.
    std::unique_ptr<WindowControls> m_ui;
    const WindowControls &ui() const { return *m_ui; }

    // Shows the entry at row of the one group.
    void show(int row)
    {
        // The catalogue has a single group, the tree's top row 0, so row counts the entries under
        // it: 0 is "qq", 1 is "bank", 2 is "trade".
        clickNode(*m_window, m_window->treeModel().index(row, 0, m_window->treeModel().index(0, 0)));
    }

    // Adds a row through the panel as a user would; the general entry must be shown. No
    // modification may be pending, because the same button would then overwrite that row. Password
    // and note are made from the account, so "10001" gives "10001-pw" and "10001-note" and tests
    // can predict the whole row.
    void addGeneral(NameChoice choice, const QString &name, const QString &account)
    {
        ui().ComboBox1->setCurrentIndex(int(choice));
        ui().LabeledEdit35->setText(name);
        ui().LabeledEdit24->setText(account);
        ui().LabeledEdit25->setText(account + "-pw");
        ui().LabeledEdit26->setText(account + "-note");
        ui().SpeedButton1->click();
    }

    // The unsaved-change guard asks exactly when the shown entry is marked changed; Cancel keeps it so.
    bool isMarkedChanged()
    {
        // Queued first because CheckFileSave asks while it runs. With nothing marked it does not
        // ask and returns -1, so the comparison fails.
        m_prompter->answerYesNoCancel(Prompter::Cancel);
        return m_window->CheckFileSave() == Prompter::Cancel;
    }
    // -1 says that the guard had nothing to ask. No answer is queued, because none should be
    // needed.
    bool isUnmarked() { return m_window->CheckFileSave() == -1; }
    // Answers the guard with No: the changes stay on screen, unmarked.
    void dropMark()
    {
        // Gives the test a fresh start: a mark found later can come only from the steps after this
        // call.
        m_prompter->answerYesNoCancel(Prompter::No);
        m_window->CheckFileSave();
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(name);
        writeBytes(path, bytes);
        return path;
    }

private slots:
    // Set once, before the first window is built, so that the user's data folder, where the keys
    // live, is a temporary one and the real home stays untouched.
    void initTestCase() { qputenv("XDG_DATA_HOME", m_keys.path().toLocal8Bit()); }

    // The order matters: the catalogue must be on disk before the form is built on it, and the
    // controls can be looked up only once the form exists.
    void init()
    {
        m_prompter = std::make_unique<ScriptedPrompter>();
        QVERIFY(m_folder.isValid());
        writeCatalogue(m_folder.path(), listCatalogue);
        m_window = std::make_unique<TMainForm>(m_folder.path(), *m_prompter, m_launcher);
        m_ui = std::make_unique<WindowControls>(*m_window);
        showStarted(*m_window);
    }

    void cleanup()
    {
        // The window goes before the check, so whatever its teardown asks still counts, and before
        // its folder is removed beneath it.
        m_window.reset();
        QVERIFY(m_prompter->unanswered().isEmpty());
        QDir(m_folder.path()).removeRecursively();
        // The QTemporaryDir object serves the whole run, so its folder is made again at the same
        // path for the next init to write into.
        QDir().mkpath(m_folder.path());
    }

    // The required editor differs by type: the account for a general record, the name for the
    // other two, each with its own message in the status pane.
    void addingNeedsTheRequiredEditor_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<EntryType>("type");
        QTest::addColumn<QString>("required");
        QTest::addColumn<QString>("status");
        QTest::newRow("general") << 0 << EntryType::General << "LabeledEdit24"
                                 << u"帐号信息为空，不能添加！"_qs;
        QTest::newRow("bank") << 1 << EntryType::Bank << "LabeledEdit23" << u"名称信息为空，不能添加！"_qs;
        QTest::newRow("trade") << 2 << EntryType::Trade << "LabeledEdit29" << u"名称信息为空，不能添加！"_qs;
    }
    void addingNeedsTheRequiredEditor()
    {
        QFETCH(int, row);
        QFETCH(EntryType, type);
        QFETCH(QString, required);
        QFETCH(QString, status);
        show(row);
        QCOMPARE(m_window->panels().panelInFront(), m_window->panels().panelOfType(type));
        const QList<LabeledEdit *> editors =
            m_window->panels().panelOfType(type)->findChildren<LabeledEdit *>();
        // Every other editor gets a text, so the refusal can come only from the one left empty.
        for (LabeledEdit *editor : editors)
            editor->setText(editor->objectName() == required ? QString() : QStringLiteral("x"));
        // Each panel has its own confirm button; the one pressed must belong to the type being
        // tested.
        QToolButton *confirm = type == EntryType::General ? ui().SpeedButton1
                               : type == EntryType::Bank  ? ui().SpeedButton4
                                                          : ui().SpeedButton7;
        confirm->click();
        QCOMPARE(ui().RzStatusPane2->text(), status);
        QCOMPARE(m_window->panels().records(type).model().rowCount(), 0);
        // A refused add must not count as a change to the entry.
        QVERIFY(isUnmarked());

        // The rule is about an empty text, not a trimmed one, so a single space is enough for the
        // row to be added.
        m_window->findChild<LabeledEdit *>(required)->setText(" "); // blanks pass
        confirm->click();
        QCOMPARE(m_window->panels().records(type).model().rowCount(), 1);
        // A successful add clears all editors of the panel, including the optional ones.
        for (const LabeledEdit *editor : editors)
            QVERIFY2(editor->text().isEmpty(), qPrintable(editor->objectName()));
        QVERIFY(isMarkedChanged());
    }

    void addedRowsAreSavedWithTheEntry()
    {
        show(0);
        // The name field holds "hidden", yet the row is called QQ号: except for a custom name, the
        // caption comes from the choice. The next row shows that a custom name may be empty.
        addGeneral(NameChoice::QQNumber, "hidden", "10001");
        addGeneral(NameChoice::Custom, "", "10002");
        // A selected row must not change where the next one goes: the mailbox row still lands at
        // the end, as row 2.
        selectRows(ui().ListView1, {0});
        addGeneral(NameChoice::Mailbox, "", "a@example.org");
        QCOMPARE(ui().ComboBox1->currentIndex(), int(NameChoice::Mailbox)); // the choice stays
        const RecordTableModel &rows = m_window->panels().records(EntryType::General).model();
        QCOMPARE(captions(rows), (QStringList{"QQ号", "", "邮箱"}));
        QCOMPARE(rows.record(1), (EntryRecord{"", 4, {"10002", "10002-pw", "10002-note"}}));
        // The image follows the choice of name: 16 for a mailbox, where the custom row above has
        // 4.
        QCOMPARE(rows.record(2).ImageIndex, 16);

        m_prompter->answerYesNoCancel(Prompter::Yes); // leaving the changed entry saves it
        show(1);
        ui().LabeledEdit23->setText("工行");
        ui().LabeledEdit14->setText("123456");
        ui().SpeedButton4->click();
        // Saves the bank entry directly, without the guard's question, so no answer is queued for
        // it.
        ui().Button3->click();

        // Read back with a catalogue and store of its own, so the rows come from the files and not
        // from the window's memory. The protection must use the same user keys as the window, or
        // the stored values could not be recovered.
        Catalogue catalogue(m_folder.path());
        AccountTree tree;
        LoadConfig(catalogue, tree);
        const ProtectedValues protection(UserKey::defaultFolder());
        EntryStore store(catalogue, protection);
        QCOMPARE(store.ReadRecordList("qq", EntryType::General).size(), 3);
        const QList<EntryRecord> bank = store.ReadRecordList("bank", EntryType::Bank);
        // A record keeps a place for every field of its type: the number typed is the third of
        // eight, and the seven left blank are stored as empty strings.
        QCOMPARE(bank, (QList<EntryRecord>{{"工行", 3, {"", "", "123456", "", "", "", "", ""}}}));
    }

    // Each save after an edit rewrites only the edited row's lines: the rows the entry's last save
    // wrote stand byte for byte, their passwords in the stored forms they had.
    void savesAfterEditsRewriteOnlyTheEditedRows()
    {
        show(0);
        for (const QString account : {"1", "2", "3"})
            addGeneral(NameChoice::Custom, "论坛" + account, account);
        ui().Button3->click();
        const QString path = m_folder.filePath("Config/1001.ini");
        const QList<QByteArray> first = readBytes(path).split('\n');
        const auto editAccount = [&](int row, const QString &account) {
            selectRows(ui().ListView1, {row});
            openRecordPopup(ui().ListView1);
            ui().N10->trigger();
            ui().LabeledEdit24->setText(account);
            ui().SpeedButton1->click();
            ui().Button3->click();
        };
        const auto changedLines = [&](const QList<QByteArray> &before) {
            const QList<QByteArray> after = readBytes(path).split('\n');
            QList<int> changed;
            for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
                if (before.value(i) != after.value(i))
                    changed << int(i);
            }
            return changed;
        };

        editAccount(1, "2b");
        QCOMPARE(changedLines(first), QList<int>{7}); // [1], 名称, then 帐号
        const QList<QByteArray> second = readBytes(path).split('\n');
        editAccount(2, "3b");
        QCOMPARE(changedLines(second), QList<int>{12});
        editAccount(1, "2c");
        QCOMPARE(changedLines(second), (QList<int>{7, 12}));

        Catalogue catalogue(m_folder.path(), Catalogue::Use::ReadOnly);
        const ProtectedValues protection(UserKey::defaultFolder());
        EntryStore store(catalogue, protection);
        QCOMPARE(store.ReadRecordList("qq", EntryType::General),
                 m_window->panels().records(EntryType::General).model().records());
        QCOMPARE(store.ReadRecordList("qq", EntryType::General)[1].SubItems[0], "2c");
    }

    void editLoadsTheFirstSelectedRowAndConfirmOverwritesIt()
    {
        show(0);
        addGeneral(NameChoice::QQNumber, "", "1");
        addGeneral(NameChoice::Custom, "QQ", "2");
        addGeneral(NameChoice::Custom, "论坛", "3");
        dropMark();
        // Row 2 is selected before row 0, yet the modification must load row 0, the first in list
        // order.
        selectRows(ui().ListView1, {2, 0});
        openRecordPopup(ui().ListView1);
        // The field is still visible here, as the last choice was a custom name. Loading the QQ号
        // row hides it but must leave its text alone.
        ui().LabeledEdit35->setText("kept while hidden");
        ui().N10->trigger();
        QCOMPARE(ui().ComboBox1->currentIndex(), int(NameChoice::QQNumber));
        QVERIFY(ui().LabeledEdit35->isHidden());
        QCOMPARE(ui().LabeledEdit35->text(), "kept while hidden");
        QCOMPARE(ui().LabeledEdit24->text(), "1");
        QCOMPARE(ui().SpeedButton1->text(), u"确定修改"_qs);
        QVERIFY(!ui().SpeedButton8->isHidden());
        // The tree is locked while a modification is pending, so the entry shown cannot change
        // beneath it; confirming, cancelling or deleting the record unlocks it.
        QVERIFY(!ui().TreeV1->isEnabled());

        // Edit again starts over with the new row; "QQ" is a custom name.
        selectRows(ui().ListView1, {1});
        openRecordPopup(ui().ListView1);
        ui().N10->trigger();
        // The stored caption is turned back into a choice by exact match: QQ号 is a fixed choice,
        // but "QQ" is not, so it appears as a custom name with its text in the field.
        QCOMPARE(ui().ComboBox1->currentIndex(), int(NameChoice::Custom));
        QVERIFY(!ui().LabeledEdit35->isHidden());
        QCOMPARE(ui().LabeledEdit35->text(), "QQ");
        // Only the account is changed. The password and note loaded from the row must go back as
        // they were, which gives 2b, 2-pw and 2-note.
        ui().LabeledEdit24->setText("2b");
        ui().SpeedButton1->click();

        const RecordTableModel &rows = m_window->panels().records(EntryType::General).model();
        QCOMPARE(rows.record(1), (EntryRecord{"QQ", 4, {"2b", "2-pw", "2-note"}}));
        QCOMPARE(captions(rows), (QStringList{"QQ号", "QQ", "论坛"}));
        // The overwritten row stays selected, and the panel goes back to adding: caption, cancel
        // button, tree and editors.
        QVERIFY(ui().ListView1->selectionModel()->isRowSelected(1));
        QCOMPARE(ui().SpeedButton1->text(), u"添加"_qs);
        QVERIFY(ui().SpeedButton8->isHidden());
        QVERIFY(ui().TreeV1->isEnabled());
        QVERIFY(ui().LabeledEdit24->text().isEmpty());
        QVERIFY(isMarkedChanged());
    }

    void cancelLeavesTheRowsAndTheMark()
    {
        show(2);
        ui().LabeledEdit29->setText("淘宝");
        ui().SpeedButton7->click();
        dropMark();
        selectRows(ui().ListView3, {0});
        // Uses the action of the popup just opened on this list; ui().N10 stands for the one of
        // the general list.
        openRecordPopup(ui().ListView3).N10->trigger();
        QCOMPARE(ui().LabeledEdit29->text(), u"淘宝"_qs);
        ui().LabeledEdit29->setText("changed");
        ui().SpeedButton9->click();
        QCOMPARE(m_window->panels().records(EntryType::Trade).model().record(0).Caption, u"淘宝"_qs);
        QVERIFY(ui().LabeledEdit29->text().isEmpty());
        QCOMPARE(ui().SpeedButton7->text(), u"添加"_qs);
        QVERIFY(ui().TreeV1->isEnabled());
        // The mark was dropped before the modification began, so this shows that neither typing in
        // the editors nor cancelling sets it.
        QVERIFY(isUnmarked());
    }

    // With nothing selected, the items that work on rows (N10, N18, N9) are disabled, while N15
    // and N19 need no selection. The bank list hides N15, N18 and N19 altogether and keeps the two
    // that modify and delete.
    void popupOffersWhatTheListAllows()
    {
        show(0);
        openRecordPopup(ui().ListView1);
        for (QAction *item : {ui().N10, ui().N18, ui().N9})
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        for (QAction *item : {ui().N15, ui().N19})
            QVERIFY(item->isEnabled() && item->isVisible());

        show(1);
        ui().LabeledEdit23->setText("x");
        ui().SpeedButton4->click();
        selectRows(ui().ListView2, {0});
        const RecordPopup bank = openRecordPopup(ui().ListView2);
        QVERIFY(bank.N10->isEnabled() && bank.N9->isEnabled());
        for (QAction *item : {bank.N15, bank.N18, bank.N19})
            QVERIFY2(!item->isVisible(), qPrintable(item->objectName()));
        m_prompter->answerYesNoCancel(Prompter::No);
    }

    void deleteAsksThenRemovesTheSelectedRows()
    {
        show(0);
        for (const QString account : {"a", "b", "c", "d"})
            addGeneral(NameChoice::Custom, account, account);
        dropMark();
        // Selected from the end backwards and with a gap. Taking out row 1 moves "d" from row 3 to
        // row 2, so the removal must allow for shifting rows to leave exactly "a" and "c".
        selectRows(ui().ListView1, {3, 1});
        openRecordPopup(ui().ListView1);
        // The first round refuses: the rows stay and no mark appears. The selection remains, so
        // the same action can be triggered again below.
        m_prompter->answerConfirm(false);
        ui().N9->trigger();
        QCOMPARE(m_prompter->calls().last().text, u"确定要删除选中项的内容吗？"_qs);
        QCOMPARE(captions(m_window->panels().records(EntryType::General).model()),
                 (QStringList{"a", "b", "c", "d"}));
        QVERIFY(isUnmarked());

        m_prompter->answerConfirm(true);
        ui().N9->trigger();
        QCOMPARE(captions(m_window->panels().records(EntryType::General).model()), (QStringList{"a", "c"}));
        QVERIFY(isMarkedChanged());
    }

    // A pending modification follows its record when rows before it go, and ends when its record goes.
    void pendingModificationFollowsItsRecord()
    {
        show(0);
        for (const QString account : {"a", "b", "c", "d"})
            addGeneral(NameChoice::Custom, account, account);
        // "c" is at row 2 when its modification starts. Removing "a" and "b" moves it to row 0, so
        // confirming must write there; a remembered row number of 2 would no longer fit the list
        // of two.
        selectRows(ui().ListView1, {2});
        openRecordPopup(ui().ListView1);
        ui().N10->trigger();
        selectRows(ui().ListView1, {0, 1});
        openRecordPopup(ui().ListView1);
        m_prompter->answerConfirm(true);
        ui().N9->trigger();
        ui().LabeledEdit24->setText("c2");
        ui().SpeedButton1->click();
        const RecordTableModel &rows = m_window->panels().records(EntryType::General).model();
        QCOMPARE(captions(rows), (QStringList{"c", "d"}));
        // Only the account was edited, so the caption is still "c" while the first field now reads
        // "c2".
        QCOMPARE(rows.record(0).SubItems.first(), "c2");

        // Now the record being modified, "d" at row 1, is itself deleted. That must end the
        // modification as a cancel would: the button adds again, the tree is unlocked and the
        // editors are empty.
        selectRows(ui().ListView1, {1});
        openRecordPopup(ui().ListView1);
        ui().N10->trigger();
        openRecordPopup(ui().ListView1);
        m_prompter->answerConfirm(true);
        ui().N9->trigger();
        QCOMPARE(ui().SpeedButton1->text(), u"添加"_qs);
        QVERIFY(ui().SpeedButton8->isHidden());
        QVERIFY(ui().TreeV1->isEnabled());
        QVERIFY(ui().LabeledEdit24->text().isEmpty());
        ui().LabeledEdit24->setText("new");
        ui().SpeedButton1->click(); // adds again, overwrites nothing
        // One row was left after the delete, so adding makes two. A modification still pending
        // would have tried to overwrite a record that is gone.
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.record(1).SubItems.first(), "new");
        m_prompter->answerYesNoCancel(Prompter::No);
    }

    void selectAllSelectsEveryRowWithoutAMark()
    {
        show(0);
        openRecordPopup(ui().ListView1);
        ui().N19->trigger(); // an empty list: nothing
        for (const QString account : {"a", "b", "c"})
            addGeneral(NameChoice::Custom, account, account);
        // Adding rows set the mark; it is dropped so that the last check speaks only for
        // selecting, which is no change to the entry.
        dropMark();
        openRecordPopup(ui().ListView1);
        ui().N19->trigger();
        QCOMPARE(ui().ListView1->selectionModel()->selectedRows().size(), 3);
        QVERIFY(isUnmarked());
    }

    void importAppendsAndCounts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lastRow");
        QTest::addColumn<int>("count");
        // Three lines, of which the middle one has no "----" and is skipped, so the expected count
        // is 2.
        const QByteArray lines = gbk("1001----pw1\r\nno separator\r\n1002----pw2----名字\r\n");
        // N17 splits at the first separator only: the rest of the line, "pw2----名字", stays in the
        // second field and the third becomes a blank. N16 splits the same line into three.
        QTest::newRow("two fields") << "N17" << lines << QStringList{"1002", "pw2----名字", " "} << 2;
        QTest::newRow("three fields") << "N16" << lines << QStringList{"1002", "pw2", "名字"} << 2;
        QTest::newRow("UTF-8 without mark")
            << "N16" << QString("张三----密----名\n").toUtf8() << QStringList{"张三", "密", "名"} << 1;
        // The GBK bytes of these characters also form valid UTF-8, so a check for validity alone
        // would pick the wrong decoding. The row must still come out as the Chinese text.
        QTest::newRow("GBK that is valid UTF-8")
            << "N17" << gbk("学习----小学\r\n") << QStringList{"学习", "小学", " "} << 1;
        // Nothing is added, so the last row is still the one the test put there before the import.
        QTest::newRow("no separator anywhere")
            << "N17" << QByteArray("a\r\nb\r\n") << QStringList{"x", "x-pw", "x-note"} << 0;
    }
    void importAppendsAndCounts()
    {
        QFETCH(QString, item);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lastRow);
        QFETCH(int, count);
        show(0);
        // A row that exists beforehand shows that an import appends and does not replace: the
        // total must be 1 plus the count.
        addGeneral(NameChoice::Custom, "x", "x");
        dropMark();
        m_prompter->answerOpenFileName(writeFile("accounts.txt", bytes));
        ui().general.item(qPrintable(item))->trigger();
        // The last call is the notice with the count, so the question for the file name is the one
        // before it.
        QCOMPARE(m_prompter->calls()[m_prompter->calls().size() - 2],
                 (ScriptedPrompter::Call{ScriptedPrompter::Kind::OpenFileName, "", "", "*.txt (*.txt)"}));
        QCOMPARE(m_prompter->calls().last().text, u"成功导入 %1 个帐号"_qs.arg(count));
        const RecordTableModel &rows = m_window->panels().records(EntryType::General).model();
        QCOMPARE(rows.rowCount(), 1 + count);
        QCOMPARE(rows.records().last().SubItems, lastRow);
        // Imported rows are all named "QQ". With a count of 0 the last row is the test's own "x",
        // so there is no such name to check.
        if (count > 0)
            QCOMPARE(rows.records().last().Caption, "QQ");
        // Holds for every row of the table: a file with content sets the mark even when none of
        // its lines could be used.
        QVERIFY(isMarkedChanged());
    }

    // A cancelled dialog and an empty file both end without a message, a row or a mark. An empty
    // file thus differs from one without separators, which is reported with a count of 0. A file
    // that cannot be opened gives an error and leaves the entry unmarked.
    void importOfNothingDoesNothing()
    {
        show(0);
        m_prompter->answerOpenFileName(QString()); // cancelled
        ui().N17->trigger();
        m_prompter->answerOpenFileName(writeFile("empty.txt", {}));
        ui().N17->trigger();
        // The last call is still the file question, so no notice with a count followed the empty
        // file.
        QCOMPARE(m_prompter->calls().last().kind, ScriptedPrompter::Kind::OpenFileName);
        QCOMPARE(m_window->panels().records(EntryType::General).model().rowCount(), 0);
        QVERIFY(isUnmarked());

        m_prompter->answerOpenFileName(m_folder.filePath("missing.txt"));
        ui().N16->trigger();
        QCOMPARE(m_prompter->calls().last().kind, ScriptedPrompter::Kind::Error);
        QVERIFY(isUnmarked());
    }

    void exportWritesTheSelectedRowsInListOrder()
    {
        show(0);
        m_prompter->answerOpenFileName(writeFile("in.txt", gbk("1----a\r\n2----b----名\r\n3----c\r\n")));
        ui().N16->trigger();
        // Selected last row first; the file must still list account 1 before account 3.
        selectRows(ui().ListView1, {2, 0});
        openRecordPopup(ui().ListView1);
        const QString path = m_folder.filePath("out.txt");
        m_prompter->answerSaveFileName(path);
        ui().N18->trigger();
        // Both rows came from lines with two fields, and the separator before the missing third is
        // still written. Lines end in CRLF, like the imported ones.
        QCOMPARE(readBytes(path), "1----a----\r\n3----c----\r\n");
        // The exported file holds passwords in plain text, so neither the group nor others may
        // read it.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(m_prompter->calls().last().text, u"号码已保存到 "_qs + path);

        // The folder does not exist, so the file cannot be created. The selection is unchanged, so
        // the same action runs again and must report an error, not a saved path.
        m_prompter->answerSaveFileName(m_folder.filePath("no/such/folder.txt"));
        ui().N18->trigger();
        QCOMPARE(m_prompter->calls().last().kind, ScriptedPrompter::Kind::Error);
        m_prompter->answerYesNoCancel(Prompter::No);
    }

    // Long lists stay whole through import, select all and delete.
    void hundredThousandRowsImportSelectAndDelete()
    {
        show(0);
        QByteArray bytes;
        // The account is the row's own number, so the checks after the delete can tell which rows
        // are left.
        for (int i = 0; i < 100'000; ++i)
            bytes += QByteArray::number(i) + "----pw----name\r\n";
        m_prompter->answerOpenFileName(writeFile("many.txt", bytes));
        ui().N16->trigger();
        QCOMPARE(m_window->panels().records(EntryType::General).model().rowCount(), 100'000);
        // Every hundredth row, then all: the scattered and the whole removal.
        QList<int> scattered;
        // Gives rows 0, 100, 200 and so on up to 99,900, a thousand separate pieces. 99,000 rows
        // stay, starting with account 1, because 0 went, and ending with 99999.
        for (int row = 0; row < 100'000; row += 100)
            scattered << row;
        selectRows(ui().ListView1, scattered);
        openRecordPopup(ui().ListView1);
        m_prompter->answerConfirm(true);
        ui().N9->trigger();
        const RecordTableModel &rows = m_window->panels().records(EntryType::General).model();
        QCOMPARE(rows.rowCount(), 99'000);
        QCOMPARE(rows.record(0).SubItems.first(), "1");
        QCOMPARE(rows.record(98'999).SubItems.first(), "99999");
        // Opened again after the delete and after the selection, so that the items match what the
        // list now holds.
        openRecordPopup(ui().ListView1);
        ui().N19->trigger();
        openRecordPopup(ui().ListView1);
        m_prompter->answerConfirm(true);
        ui().N9->trigger();
        // The reference taken before still serves: the model stays the same object and is only
        // emptied.
        QCOMPARE(rows.rowCount(), 0);
        m_prompter->answerYesNoCancel(Prompter::No);
    }
};

QTEST_MAIN(TestRecordLists)
#include "tst_record_lists.moc"
