// The window as a whole: start-up, the panel in front, the tree popup, the tray fallback, the
// status texts and the launchers.
#include "account_tree_model.h"
#include "change_journal.h"
#include "folder_lock.h"
#include "labeled_edit.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "program_resources.h"
#include "record_table_model.h"
#include "recording_launcher.h"
#include "scripted_prompter.h"
#include "started_window.h"
#include "test_files.h"
#include "text_file.h"
#include "tree_clicks.h"
#include "window_controls.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The number of rows the view's model had when the view was first painted; -1 before that.
class FirstPaintRows final : public QObject
{
public:
    // An item view receives its paint events on its viewport, so a filter on the view itself would
    // miss them. Install it before the window is shown, or the first paint may already have
    // passed.
    explicit FirstPaintRows(QAbstractItemView *view) : m_view(view)
    {
        view->viewport()->installEventFilter(this);
    }
    int rows = -1;

protected:
    // Runs before the viewport handles the event, so the count is the one that paint will draw.
    // Later paints are ignored because a row count is at least 0, which ends the `rows < 0`
    // condition. The event is passed on, so painting itself is unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && rows < 0)
            rows = m_view->model()->rowCount();
        return QObject::eventFilter(watched, event);
    }

private:
    // Not owned; the view has to exist for as long as its viewport can deliver paint events here.
    QAbstractItemView *m_view;
};

} // namespace

// Drives whole windows on temporary folders, with every dialog going to a scripted prompter and
// every started program or address to a recording launcher. A typical slot writes a catalogue,
// opens the window, acts through its controls and compares the tree model, the panels, the files
// and the prompter's calls. Answers have to be queued before the action that asks for them, since
// the action runs to its end inside the call that triggers it.
class TestMainForm : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Windows are given a reference to this object, so it must outlive them. It does, because each
    // window is local to a slot and the prompter is replaced only in init().
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Shared by all slots and not reset between them. Slots that compare the recorded starts or
    // addresses use a launcher of their own, so that earlier records cannot mix in.
    RecordingLauncher m_launcher;

    // Callers index the tree as soon as this returns, so the window must have finished its start
    // by then. Slots that look at a window before that, or do not need its tree, construct
    // TMainForm themselves.
    std::unique_ptr<TMainForm> open(const QString &folder)
    {
        auto window = std::make_unique<TMainForm>(folder, *m_prompter, m_launcher);
        showStarted(*window);
        return window;
    }

private slots:
    // Qt Test calls this before each slot and each data row, so the list of calls starts empty and
    // an unused answer cannot reach the next test.
    void init() { m_prompter = std::make_unique<ScriptedPrompter>(); }

    void startsInAnEmptyFolder()
    {
        QTemporaryDir folder;
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        QVERIFY(QDir(folder.filePath("Config")).exists());
        // Opening an empty folder creates the Config folder and the release notes but no
        // catalogue; a start alone does not write Config.ini.
        QVERIFY(!QFile::exists(folder.filePath("Config.ini")));
        QCOMPARE(readBytes(folder.filePath(u"更新日志.txt"_qs)), resources::releaseNotes());
        QCOMPARE(ui.RzListBox1->count(), 9);
        QCOMPARE(ui.RzListBox1->item(2)->text().left(2), "//");
        QCOMPARE(window->panels().panelInFront(), ui.RzPAbout);
        QCOMPARE(window->treeModel().rowCount(), 0);
        QVERIFY(m_prompter->calls().isEmpty());
    }

    // The tree is read once the window has been painted, so that a large catalogue does not keep it
    // from showing. Until then no command runs, then or later, the menus and the bottom bar are off
    // and the cursor is busy; the tree and the start's notice come with the read.
    void startReadsTheTreeAfterTheFirstPaint()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), u"[GroupBy]\n0=服务器\n[服务器]\n0=官网\n[官网]\nImg=2\n"_qs);
        const QByteArray catalogue = readBytes(folder.filePath("Config.ini"));
        // No Secret Service answers: the start tells that the keys are kept in files.
        qputenv("VANTREL_KEY_STORE", "auto");
        // A guard rather than a last line, because a failing QVERIFY or QCOMPARE returns from the
        // slot at once and would leave the setting changed for the slots that follow.
        const auto keysInFilesAgain = qScopeGuard([] { qputenv("VANTREL_KEY_STORE", "file"); });
        // Built by hand, as open() would return only after the state that is checked here has
        // passed.
        TMainForm window(folder.path(), *m_prompter, m_launcher);
        const WindowControls ui(window);
        const FirstPaintRows firstPaint(ui.TreeV1);
        // Connected before show(), so the signal cannot be emitted unseen.
        QSignalSpy loaded(&window, &TMainForm::loaded);
        window.show();

        QVERIFY(window.isLoading());
        QCOMPARE(window.cursor().shape(), Qt::BusyCursor);
        const QList<const QWidget *> off = {ui.MainMenu1, ui.Button1, ui.Button3};
        for (const QWidget *control : off)
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        // Queued as bait: if one of the commands below asked for a name, it would use this answer
        // up, which the count of pending answers shows further down.
        m_prompter->answerInput(u"新分组"_qs);
        // Triggering the actions directly goes round the disabled menu bar, so this checks that
        // the commands themselves do nothing, and not just that they are out of the user's reach.
        for (QAction *command : {ui.N4, ui.N11, ui.N25})
            command->trigger();
        QVERIFY(m_prompter->calls().isEmpty());

        QVERIFY(loaded.wait());
        // 0 tells both things apart: -1 would mean that the view was not painted before the
        // signal, and 1 that the tree was read before the paint.
        QCOMPARE(firstPaint.rows, 0);
        QVERIFY(!window.isLoading());
        QCOMPARE(window.treeModel().rowCount(), 1);
        QVERIFY(ui.TreeV1->isExpanded(window.treeModel().index(0, 0)));
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        for (const QWidget *control : off)
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        // The name is still waiting, so none of the three commands was held back and run once
        // loading ended.
        QCOMPARE(m_prompter->pendingAnswers(), 1);
        QCOMPARE(m_prompter->kinds(), QList<ScriptedPrompter::Kind>{ScriptedPrompter::Kind::Notice});
        QVERIFY2(m_prompter->calls().first().text.contains(u"保存在文件中"_qs),
                 qPrintable(m_prompter->calls().first().text));
        // Reading the tree must not rewrite the catalogue, not even with equivalent content in
        // other bytes.
        QCOMPARE(readBytes(folder.filePath("Config.ini")), catalogue);
    }

    // Hidden before its first paint, as a window minimised into the tray is, it reads its tree all
    // the same.
    void windowHiddenBeforeItsFirstPaint_readsItsTree()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), u"[GroupBy]\n0=服务器\n"_qs);
        TMainForm window(folder.path(), *m_prompter, m_launcher);
        QSignalSpy loaded(&window, &TMainForm::loaded);
        window.show();
        window.hide();
        // The signal has to come although the window is hidden, so the read cannot hang on a paint
        // event alone.
        QVERIFY(loaded.wait());
        QCOMPARE(window.treeModel().rowCount(), 1);
        QVERIFY(!window.isLoading());
    }

    // A window that goes before its start has read the tree leaves the folder as it was.
    void windowGoneBeforeItsTreeIsRead_leavesTheFolderAsItWas()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), u"[GroupBy]\n0=服务器\n"_qs);
        const QByteArray catalogue = readBytes(folder.filePath("Config.ini"));
        auto window = std::make_unique<TMainForm>(folder.path(), *m_prompter, m_launcher);
        window->show();
        QVERIFY(window->isLoading());
        window.reset();
        // Gives anything still queued by the destroyed window the chance to run; a read that
        // outlived its window would show up in the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(readBytes(folder.filePath("Config.ini")), catalogue);
        QVERIFY(m_prompter->calls().isEmpty());
    }

    // A restore killed after its commit point is finished before the catalogue is read, while
    // the window holds the folder.
    void startFinishesAChangeCutOffAfterItsCommitPoint()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), u"[GroupBy]\n0=present\n"_qs);
        QVERIFY(QDir(folder.path()).mkpath(".vantrel-change"));
        // The two catalogues differ in their group name, so the row's text tells which one the
        // window has read.
        writeCatalogue(folder.filePath(".vantrel-change"), u"[GroupBy]\n0=restored\n"_qs);
        // Both renames are still to be done, as if the program had stopped right after writing the
        // record. Their order matters: the first moves the present catalogue out of the way, which
        // frees the name for the restored one.
        writeBytes(folder.filePath(".vantrel-change/intent"),
                   changeRecord({{ChangeStep::Kind::Rename, "Config.ini", ".vantrel-change/present.ini"},
                                 {ChangeStep::Kind::Rename, ".vantrel-change/Config.ini", "Config.ini"}}));
        // Held from before the start to the end of the slot, so the renames are finished while the
        // folder is locked.
        const FolderLock lock(folder.path());
        QVERIFY(lock.isLocked());
        const auto window = open(folder.path());
        QCOMPARE(window->treeModel().rowCount(), 1);
        QCOMPARE(window->treeModel().index(0, 0).data().toString(), "restored");
        // The change folder must go once its steps are done, or the next start would find a change
        // to finish again.
        QVERIFY(!QFileInfo::exists(folder.filePath(".vantrel-change")));
        QVERIFY(m_prompter->calls().isEmpty());
    }

    void startsWithTheTreeOfTheCatalogue()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), u"[GroupBy]\n0=服务器\n1=网银\n[服务器]\n0=官网\n[官网]\nImg=2\n"
                                      "[网银]\n0=工资卡\n[工资卡]\nImg=3\n"_qs);
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        QCOMPARE(window->treeModel().rowCount(), 2);
        const QModelIndex first = window->treeModel().index(0, 0);
        // The start selects the first group, which gives the commands a node to work on without a
        // click.
        QCOMPARE(ui.TreeV1->currentIndex(), first);
        QVERIFY(ui.TreeV1->isExpanded(first));
        QVERIFY(ui.TreeV1->isExpanded(window->treeModel().index(1, 0)));
        QCOMPARE(window->panels().panelInFront(), ui.RzPAbout); // selecting the first group shows nothing new

        // The file is changed behind the window's back; N11 has to read it again, which takes the
        // tree from two groups to one.
        writeCatalogue(folder.path(), "[GroupBy]\n0=A\n");
        ui.N11->trigger();
        QCOMPARE(window->treeModel().rowCount(), 1);
    }

    void unwritableFolderShowsOneErrorAndGoesOn()
    {
        QTemporaryDir folder;
        // A plain file in the place of a parent folder makes every creation below it fail, even
        // for root, whom permission bits would not stop.
        writeBytes(folder.filePath("file"), "not a folder");
        const QString appFolder = folder.filePath("file/app");
        const auto window = open(appFolder);
        // The Config folder cannot be made here either, yet the user gets a single error, the one
        // about the release notes.
        QCOMPARE(m_prompter->calls().size(), 1);
        const ScriptedPrompter::Call error = m_prompter->calls().first();
        QCOMPARE(error.kind, ScriptedPrompter::Kind::Error);
        QVERIFY2(error.text.startsWith(u"Cannot create file \""_qs + appFolder + u"/更新日志.txt\". "_qs),
                 qPrintable(error.text));
        QVERIFY(error.text.endsWith('.'));
        QCOMPARE(WindowControls(*window).RzListBox1->count(), 0);
        QVERIFY(window->isVisible());
    }

    void selectingShowsTheNode()
    {
        QTemporaryDir folder;
        // Memo and List hold full paths from another machine. Just the file name counts:
        // D:\x\1001.txt is read from Config/1001.txt in the window's own folder.
        writeCatalogue(folder.path(),
                       u"[GroupBy]\n0=G\n[G]\n0=web\n1=bank\n"
                       "[web]\nImg=2\n3389IP=203.0.113.10\nSqlLib=site_db\nMemo=D:\\x\\1001.txt\n"
                       "[bank]\nImg=3\nList=D:\\x\\1002.ini\n"_qs);
        QVERIFY(QDir(folder.path()).mkdir("Config"));
        // Written as GBK bytes with Chinese text, so reading them in another encoding would change
        // what the memo shows.
        writeBytes(folder.filePath("Config/1001.txt"), gbk(u"机房A\n第二行"_qs));
        writeBytes(folder.filePath("Config/1002.ini"), gbk(u"[0]\r\n名称=工商银行\r\n刷密=123456\r\n"_qs));
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        const QModelIndex group = window->treeModel().index(0, 0);

        // A click shows the node, which merely making it the current index does not do.
        clickNode(*window, window->treeModel().index(0, 0, group));
        QCOMPARE(window->panels().panelInFront(), ui.RzPServer);
        QCOMPARE(ui.LabeledEdit1->text(), "203.0.113.10");
        QCOMPARE(ui.LabeledEdit16->text(), "site_db");
        QCOMPARE(ui.Memo1->toPlainText(), u"机房A\n第二行"_qs);
        QCOMPARE(ui.RzToolButton1->text(), u"站点类"_qs);

        clickNode(*window, window->treeModel().index(1, 0, group));
        QCOMPARE(window->panels().panelInFront(), ui.RzPWeb);
        QCOMPARE(ui.RzToolButton1->text(), u"银行类"_qs);
        QCOMPARE(window->panels().records(EntryType::Bank).model().records().size(), 1);
        QCOMPARE(window->panels().records(EntryType::Bank).model().record(0).SubItems[2], "123456");
        // The bank entry has no Memo key, so the text of the site shown before it must be cleared
        // rather than left standing.
        QVERIFY(ui.Memo1->toPlainText().isEmpty());
        // Brings the memo to the front first; without this the next check would hold even if the
        // type button did nothing.
        ui.RzToolButton2->click();
        ui.RzToolButton1->click();
        QCOMPARE(window->panels().panelInFront(),
                 ui.RzPWeb); // the type button comes back to the entry's panel

        clickNode(*window, group);
        QCOMPARE(window->panels().panelInFront(), ui.RzPAbout);
    }

    void newGroupAsksForItsName()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=A\n[A]\n0=a1\n[a1]\nImg=2\n");
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        m_prompter->answerInput(u"网银"_qs);
        ui.Button1->click();
        QCOMPARE(window->treeModel().rowCount(), 2);
        // The new group is added last and becomes the current node.
        QCOMPARE(ui.TreeV1->currentIndex(), window->treeModel().index(1, 0));
        // Groups are listed under keys counted from 0, so the second one is found under key 1.
        QCOMPARE(window->store().catalogue().configIni().ReadString("GroupBy", "1", ""), u"网银"_qs);
        const ScriptedPrompter::Call asked = m_prompter->calls().first();
        QCOMPARE(asked.caption, u"新建分组"_qs);
        QCOMPARE(asked.text, u"名称　"_qs);

        // Clashes with the entry a1 and not with a group: names are compared without regard to
        // case and across groups and entries alike.
        m_prompter->answerInput("A1");
        ui.N4->trigger();
        // Cancelling is not an empty name: the input box stays the last call, with no notice after
        // it.
        m_prompter->cancelInput();
        ui.N4->trigger();
        QCOMPARE(window->treeModel().rowCount(), 2);
        QCOMPARE(m_prompter->calls().last().kind, ScriptedPrompter::Kind::InputBox);
        // The calls are 0 the first name, 1 the duplicate name, 2 the notice and 3 the cancelled
        // input.
        QCOMPARE(m_prompter->calls()[2].text, u"名称重复，请更换！"_qs);
    }

    void renameInPlaceWritesOrRefuses_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("notice");
        // The other entry is called mail, so the row also shows that case does not make a name
        // different.
        QTest::newRow("duplicate") << "MAIL" << u"名称重复，请更换！"_qs;
        QTest::newRow("empty") << "" << u"名称不能为空！"_qs;
    }
    void renameInPlaceWritesOrRefuses()
    {
        QFETCH(QString, refused);
        QFETCH(QString, notice);
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=A\n[A]\n0=web\n1=mail\n[web]\nImg=2\n[mail]\nImg=2\n");
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        AccountTreeModel &model = window->treeModel();
        const QModelIndex web = model.index(0, 0, model.index(0, 0));
        ui.TreeV1->setCurrentIndex(web);
        ui.N3->trigger();
        // The node is editable just while a rename is going on; N3 switches the flag on and a
        // successful rename switches it off again.
        QVERIFY(model.flags(web) & Qt::ItemIsEditable);

        // setData is what the view's editor calls to hand over its text, so the slot needs no real
        // editor or key presses.
        QVERIFY(!model.setData(web, refused));
        QCOMPARE(m_prompter->calls().last().text, notice);
        QCOMPARE(model.data(web).toString(), "web");
        QVERIFY(model.flags(web) & Qt::ItemIsEditable); // editing starts again

        QVERIFY(model.setData(web, u"官网"_qs));
        QCOMPARE(model.data(web).toString(), u"官网"_qs);
        QVERIFY(!(model.flags(web) & Qt::ItemIsEditable));
        // A rename has two places to change: the entry's own section, which must keep its values,
        // and the group's list, which refers to the entry by name.
        QCOMPARE(window->store().catalogue().configIni().ReadInteger(u"官网"_qs, "Img", 0), 2);
        QCOMPARE(window->store().catalogue().configIni().ReadString("A", "0", ""), u"官网"_qs);
    }

    void deletingTheShownEntryStopsShowingIt()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=G\n[G]\n0=a\n1=b\n[a]\nImg=2\n[b]\nImg=2\n");
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        AccountTreeModel &model = window->treeModel();
        const QModelIndex a = model.index(0, 0, model.index(0, 0));
        clickNode(*window, a);
        // Leaves a pending edit on the entry that is about to be deleted.
        ui.LabeledEdit1->setText("edited");
        // The tree is read again after a delete: pending edits are asked about before anything.
        m_prompter->answerYesNoCancel(Prompter::No);
        m_prompter->answerConfirm(true);
        ui.D1->trigger();
        QCOMPARE(m_prompter->calls()[0].kind, ScriptedPrompter::Kind::YesNoCancel);
        QCOMPARE(m_prompter->calls()[1].kind, ScriptedPrompter::Kind::Confirm);
        QCOMPARE(model.rowCount(model.index(0, 0)), 1);
        QCOMPARE(window->panels().panelInFront(), ui.RzPAbout);
        // Fetched again, since the tree was rebuilt by the delete and older indexes no longer
        // hold. With a gone, b has moved up to row 0.
        const QModelIndex b = model.index(0, 0, model.index(0, 0));
        clickNode(*window, b); // nothing pending any more: no question
        QCOMPARE(m_prompter->pendingAnswers(), 0);
        // Still the two questions from the delete: the edit to a went with it and must not be
        // asked about when b is clicked.
        QCOMPARE(m_prompter->calls().size(), 2);
    }

    void deleteAsksFirst()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=A\n1=B\n[A]\n0=a1\n[a1]\nImg=2\n");
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        ui.TreeV1->setCurrentIndex(window->treeModel().index(0, 0));
        m_prompter->answerConfirm(false);
        ui.D1->trigger();
        // Refused, the delete leaves both groups in place.
        QCOMPARE(window->treeModel().rowCount(), 2);
        QCOMPARE(m_prompter->calls().last().text, u"确定要删除分组“A”，及分组下全部内容？"_qs);

        m_prompter->answerConfirm(true);
        ui.D1->trigger();
        QCOMPARE(window->treeModel().rowCount(), 1);
        // Deleting a group also removes the sections of its entries, which would otherwise stay in
        // the file with nothing referring to them.
        QVERIFY(!window->store().catalogue().configIni().document().hasSection("a1"));
        QCOMPARE(ui.RzStatusPane2->text(), u"删除信息完毕~"_qs);
    }

    void newSiteEntryIsFilledSavedAndReadBack()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=G\n");
        QTemporaryDir keys;
        // Keeps the program's data out of the user's own folder. Both windows of this slot see the
        // same folder, so the second can decrypt what the first has encrypted.
        qputenv("XDG_DATA_HOME", keys.path().toLocal8Bit());
        auto window = open(folder.path());
        const WindowControls ui(*window);
        ui.TreeV1->setCurrentIndex(window->treeModel().index(0, 0));
        m_prompter->answerInput(u"官网"_qs);
        ui.N5->trigger();
        QCOMPARE(m_prompter->calls().last().caption, u"新建站点类"_qs);
        QCOMPARE(window->panels().panelInFront(), ui.RzPServer);
        ui.LabeledEdit1->setText("203.0.113.10");
        ui.LabeledEdit3->setText("Adm!n2012");
        ui.Memo1->setPlainText(u"机房A\n二楼"_qs);
        ui.Button3->click();
        QCOMPARE(ui.RzStatusPane2->text(), u"[官网]信息保存完毕！"_qs);

        // The new window is opened before the assignment destroys the old one. From here on `ui`
        // refers to controls that are gone, which is why a second WindowControls is made.
        window = open(folder.path());
        const WindowControls again(*window);
        const QModelIndex entry = window->treeModel().index(0, 0, window->treeModel().index(0, 0));
        clickNode(*window, entry);
        QCOMPARE(again.LabeledEdit1->text(), "203.0.113.10");
        QCOMPARE(again.LabeledEdit3->text(), "Adm!n2012");
        QCOMPARE(again.Memo1->toPlainText(), u"机房A\n二楼"_qs);
        // The password came back in the field above, yet its plain text must not be found in the
        // catalogue.
        QVERIFY(!readBytes(folder.filePath("Config.ini")).contains("Adm!n2012"));
        QVERIFY(m_prompter->unanswered().isEmpty());
    }

    void everyTypeIsCreatedAndSaved_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<EntryType>("type");
        QTest::addColumn<QString>("panel");
        // Commands and panels are given by object name, because the slot looks the action up with
        // findChild and compares the panel's objectName.
        QTest::newRow("site") << "N5" << EntryType::Site << "RzPServer";
        QTest::newRow("general") << "QQ1" << EntryType::General << "RzQQ";
        QTest::newRow("bank") << "N1" << EntryType::Bank << "RzPWeb";
        QTest::newRow("trade") << "N22" << EntryType::Trade << "RzPTB";
    }
    void everyTypeIsCreatedAndSaved()
    {
        QFETCH(QString, command);
        QFETCH(EntryType, type);
        QFETCH(QString, panel);
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=G\n[G]\n0=old\n[old]\nImg=2\n");
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        ui.TreeV1->setCurrentIndex(window->treeModel().index(0, 0, window->treeModel().index(0, 0)));
        // Qt takes an ampersand in many labels as a shortcut mark, so this name shows whether it
        // reaches the file and the tree unchanged.
        m_prompter->answerInput("A&B");
        window->findChild<QAction *>(command)->trigger();
        QCOMPARE(window->panels().panelInFront()->objectName(), panel);
        ui.Memo1->setPlainText("memo");
        ui.Button3->click();

        AccountTree tree;
        // A separate catalogue reads the folder afresh, so the checks below see what was saved and
        // not what the window holds in memory.
        Catalogue reread(folder.path());
        LoadConfig(reread, tree);
        QCOMPARE(tree.groups()[0]->children().size(), size_t(2));
        QCOMPARE(tree.groups()[0]->children()[1]->name(), "A&B"); // into the selected entry's group, last
        QCOMPARE(tree.groups()[0]->children()[1]->entryType(), type);
        QCOMPARE(window->treeModel()
                     .data(window->treeModel().index(1, 0, window->treeModel().index(0, 0)))
                     .toString(),
                 "A&B");
    }

    void dropMovesAndWritesTheOrder()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=A\n1=B\n[A]\n0=a1\n1=a2\n[a1]\nImg=2\n[a2]\nImg=2\n");
        const auto window = open(folder.path());
        AccountTreeModel &model = window->treeModel();
        const QModelIndex a2 = model.index(1, 0, model.index(0, 0));
        QMimeData *data = model.mimeData({a2});
        // Row and column -1 with a valid parent is Qt's way of saying that the drop is on the node
        // itself and not between two rows.
        QVERIFY(model.canDropMimeData(data, Qt::MoveAction, -1, -1, model.index(1, 0)));
        model.dropMimeData(data, Qt::MoveAction, -1, -1, model.index(1, 0));
        // mimeData() leaves the object to its caller, and dropMimeData() does not take it over.
        delete data;
        QCOMPARE(model.rowCount(model.index(1, 0)), 1);
        // Group B was empty before; it is opened so that the moved entry can be seen.
        QVERIFY(window->controls().TreeV1->isExpanded(model.index(1, 0)));
        QCOMPARE(window->store().catalogue().configIni().ReadString("B", "0", ""), "a2");
        // A listed its entries under 0 and 1. The list is written anew after the move, so no key 1
        // stays behind pointing at a2.
        QCOMPARE(window->store().catalogue().configIni().ReadSection("A"), QStringList{"0"});
    }

    void guardAnswersDecide_data()
    {
        QTest::addColumn<QList<int>>("answers"); // to the new-entry question, then the change question
        QTest::addColumn<bool>("moved");         // the click on the other entry went through
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("pendingKept");
        // As the row names tell, 6 is yes, 7 is no and 2 is cancel.
        QTest::newRow("yes") << QList<int>{6, 6} << true << true << true;
        // Refusing to keep the new entry and refusing its changes takes it out of the tree, which
        // leaves the group with one row.
        QTest::newRow("no") << QList<int>{7, 7} << true << false << false;
        // One answer is queued because cancelling the first question must stop everything: the
        // second is not asked, the click does not go through and the typed text stays.
        QTest::newRow("cancel: never asked twice") << QList<int>{2} << false << false << true;
        // Although the first answer gives the entry up, the second one saves it, so it ends up
        // both in the file and in the tree.
        QTest::newRow("no, then yes: the second counts") << QList<int>{7, 6} << true << true << true;
    }
    void guardAnswersDecide()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, moved);
        QFETCH(bool, saved);
        QFETCH(bool, pendingKept);
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=G\n[G]\n0=old\n[old]\nImg=2\n");
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        AccountTreeModel &model = window->treeModel();
        const QModelIndex old = model.index(0, 0, model.index(0, 0));
        clickNode(*window, old); // showing an entry arms change tracking, which creation keeps
        m_prompter->answerInput("new");
        ui.N5->trigger();
        ui.LabeledEdit1->setText("changed"); // both a new entry and changed content are pending
        for (int answer : answers)
            m_prompter->answerYesNoCancel(answer);
        clickNode(*window, old);

        QCOMPARE(m_prompter->pendingAnswers(), 0);
        // Once the click has gone through, the field shows the value of old, which is empty;
        // otherwise the typed text is still there.
        QCOMPARE(ui.LabeledEdit1->text() != "changed", moved);
        QCOMPARE(window->store().catalogue().configIni().ReadString("new", "3389IP", "<none>") == "changed",
                 saved);
        // Two rows are old and new; one row means that new was dropped.
        QCOMPARE(model.rowCount(model.index(0, 0)) == 2, pendingKept);
        // Call 0 was the input of the name. value(2) gives an empty call where the cancel row has
        // asked just one question; indexing with [2] would run past the end.
        const QStringList questions{m_prompter->calls()[1].text, m_prompter->calls().value(2).text};
        QVERIFY(questions[0].startsWith(u"项目“new”的内容未保存，\r\n是否保存配置？"_qs));
    }

    void changesCountForTheShownEntryOnly()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=G\n[G]\n0=a\n1=b\n[a]\nImg=2\n[b]\nImg=2\n");
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        AccountTreeModel &model = window->treeModel();
        const QModelIndex a = model.index(0, 0, model.index(0, 0));
        clickNode(*window, a);
        // From here the current node is b while the panel still shows a, and the edit and the save
        // have to go by what is shown.
        ui.TreeV1->setCurrentIndex(model.index(1, 0, model.index(0, 0))); // arrow key: nothing shown
        ui.LabeledEdit4->setText("example.com");
        ui.Button3->click();
        QCOMPARE(window->store().catalogue().configIni().ReadString("a", "Domain", ""), "example.com");
        // Saving by the tree's current node would have put the domain under b.
        QCOMPARE(window->store().catalogue().configIni().ReadString("b", "Domain", "<none>"), "<none>");
    }

    void refreshAndExitAskFirst()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=G\n[G]\n0=a\n[a]\nImg=2\n");
        const auto window = open(folder.path());
        const WindowControls ui(*window);
        const QModelIndex a = window->treeModel().index(0, 0, window->treeModel().index(0, 0));
        clickNode(*window, a);
        ui.Memo1->setPlainText("pending");
        // Cancel has to stop the refresh before the tree is read again, or the typed memo would be
        // lost.
        m_prompter->answerYesNoCancel(Prompter::Cancel);
        ui.N11->trigger();
        QCOMPARE(ui.Memo1->toPlainText(), "pending");
        m_prompter->answerYesNoCancel(Prompter::Cancel);
        ui.N13->trigger();
        // The same answer to the exit command keeps the window open.
        QVERIFY(window->isVisible());
        QCOMPARE(m_prompter->calls().size(), 2);
        QVERIFY(m_prompter->calls()[1].text.contains(u"项目“a”的内容更改后未保存"_qs));
    }

    void typeAndMemoButtonsBringTheirPanels()
    {
        // The shared folder will do here because the slot does not depend on what the catalogue
        // holds.
        const auto window = open(m_dir.path());
        const WindowControls ui(*window);
        ui.RzPAbout->hide(); // as when an entry is shown
        ui.RzToolButton2->click();
        QCOMPARE(window->panels().panelInFront(), ui.RzPMemo);
        ui.RzToolButton1->click();
        QCOMPARE(window->panels().panelInFront(), ui.RzPServer);
    }

    void treePopupOffersWhatTheSelectionAllows()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=G\n[G]\n0=e1\n1=e2\n[e1]\nImg=4\n[e2]\nImg=3\n");
        auto window = open(folder.path());
        const WindowControls ui(*window);
        const QList<QAction *> nodeCommands{ui.N5, ui.QQ1, ui.N1, ui.N22, ui.D1, ui.N3};

        const QModelIndex second = window->treeModel().index(1, 0, window->treeModel().index(0, 0));
        const QPoint onSecond = ui.TreeV1->visualRect(second).center();
        // Stands in for a right click. The position is in viewport coordinates, which is what
        // visualRect() returns.
        emit ui.TreeV1->customContextMenuRequested(onSecond);
        // Reached while the menu is open, so the menu must be shown without waiting for it to
        // close; a blocking one would hang the test here.
        QVERIFY(ui.PopTreeView->isVisible());
        ui.PopTreeView->hide();
        // The right click also moves the selection to the node under it, so the commands act on
        // the node the user pointed at.
        QCOMPARE(ui.TreeV1->currentIndex(), second);
        for (QAction *command : nodeCommands)
            QVERIFY2(command->isEnabled(), qPrintable(command->objectName()));
        QCOMPARE(window->panels().panelInFront(), ui.RzPAbout); // the right click shows nothing

        QTemporaryDir empty;
        // Replaces the first window, so the controls are taken from the new window below and no
        // longer from `ui`.
        window = open(empty.path());
        emit window->controls().TreeV1->customContextMenuRequested(QPoint(5, 5));
        window->controls().PopTreeView->hide();
        // With no node to act on, a new group can still be made, while commands that need a group
        // or an entry are off.
        QVERIFY(window->controls().N4->isEnabled());
        for (QAction *command : {window->controls().N5, window->controls().D1, window->controls().N3})
            QVERIFY(!command->isEnabled());
    }

    void withoutATrayCloseExitsAndMinimiseMinimises()
    {
        const auto window = open(m_dir.path());
        QVERIFY(!window->hidesInTray()); // there is never a tray offscreen
        window->showMinimized();
        // Window state changes may arrive through the event loop, so the state is polled instead
        // of being read once.
        QTRY_VERIFY(window->isMinimized());
        QVERIFY(window->isVisible());
        window->showNormal();
        // close() returns true when the close was accepted; with no tray to hide in, the window
        // must not turn it down.
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
    }

    // What a second start of the program asks of the window, hidden or minimised.
    void restoreFromTrayBringsTheWindowBack()
    {
        const auto window = open(m_dir.path());
        window->hide();
        // Covers the hidden window first; the minimised one below needs its state changed as well
        // as being shown.
        window->restoreFromTray();
        QVERIFY(window->isVisible());
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        window->restoreFromTray();
        QTRY_VERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
    }

    void addressButtonsUseTheirFields_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("status");
        QTest::newRow("domain, empty") << "SpeedButton3"
                                       << "LabeledEdit9"
                                       << ""
                                       << "" << u"尚未设置域名管理地址！"_qs;
        QTest::newRow("bank, empty") << "SpeedButton6"
                                     << "LabeledEdit17"
                                     << ""
                                     << "" << u"尚未设置网址！"_qs;
        QTest::newRow("trade, host") << "SpeedButton5"
                                     << "LabeledEdit22"
                                     << "www.taobao.com"
                                     << "http://www.taobao.com"
                                     << "";
        // An empty `opened` means that nothing may be launched: a path to a program in an address
        // field is refused with a message.
        QTest::newRow("bank, local program") << "SpeedButton6"
                                             << "LabeledEdit17"
                                             << "C:\\Windows\\x.exe"
                                             << "" << u"只能打开网址（http、https、ftp）！"_qs;
    }
    void addressButtonsUseTheirFields()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, opened);
        QFETCH(QString, status);
        RecordingLauncher launcher;
        // Not shown, so the tree is not read; the buttons have to work from the text of their
        // fields alone.
        TMainForm window(m_dir.path(), *m_prompter, launcher);
        window.findChild<QLineEdit *>(field)->setText(text);
        window.findChild<QToolButton *>(button)->click();
        QCOMPARE(launcher.openedUrls(), opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
        QCOMPARE(window.controls().RzStatusPane2->text(), status);
    }

    void remoteDesktopStartsTheClientOrSaysWhy()
    {
        RecordingLauncher launcher;
        TMainForm window(m_dir.path(), *m_prompter, launcher);
        const WindowControls ui(window);
        ui.SpeedButton2->click();
        // No client is installed at this point either, so the missing address is reported ahead of
        // the missing client.
        QCOMPARE(ui.RzStatusPane2->text(), u"请输入3389远程桌面的IP！"_qs);
        ui.LabeledEdit1->setText("203.0.113.10");
        ui.SpeedButton2->click();
        // Now the address is there but no client is, and the message names the program that is
        // looked for.
        QVERIFY(ui.RzStatusPane2->text().contains("xfreerdp"));
        launcher.install("xfreerdp");
        // The spaces are trimmed and the IPv6 address is put in brackets, giving /v:[::1]; without
        // them its colons could be read as the start of a port.
        ui.LabeledEdit1->setText(" ::1 ");
        ui.SpeedButton2->click();
        // Comparing the whole list also shows that the two earlier clicks started nothing.
        QCOMPARE(launcher.starts(), (QList<RecordingLauncher::Start>{{"xfreerdp", {"/v:[::1]"}}}));
        // A client that fails at once says why in the status bar.
        launcher.endLastStart({131, "\n[ERROR][com.freerdp.core] - ERRCONNECT_CONNECT_FAILED\n"});
        // The line breaks around the client's output are dropped, so that the message fits on the
        // one line of the status bar.
        QCOMPARE(ui.RzStatusPane2->text(),
                 u"远程桌面程序 xfreerdp 出错：[ERROR][com.freerdp.core] - ERRCONNECT_CONNECT_FAILED"_qs);
    }

    void unreadableCatalogueIsShownAsAnErrorAndKeptWhole()
    {
        QTemporaryDir folder;
        QVERIFY(QDir().mkdir(folder.filePath("Config.ini"))); // unreadable, even for root
        auto window = open(folder.path());
        QCOMPARE(m_prompter->kinds(), QList<ScriptedPrompter::Kind>{ScriptedPrompter::Kind::Error});
        QVERIFY(m_prompter->calls().last().text.startsWith("Cannot open file \"" +
                                                           folder.filePath("Config.ini")));
        QCOMPARE(window->treeModel().rowCount(), 0);

        // The catalogue could not be read, so writing a new group now could replace data that the
        // window has not seen. The command must end in an error and leave the tree empty.
        m_prompter->answerInput("G");
        window->controls().Button1->click();
        QCOMPARE(m_prompter->kinds().last(), ScriptedPrompter::Kind::Error);
        QCOMPARE(window->treeModel().rowCount(), 0);
        // Still the same folder, so it was not moved aside or replaced by a new file either.
        QVERIFY(QFileInfo(folder.filePath("Config.ini")).isDir());
    }

    void unreadableListFileIsShownAsAnError()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=G\n[G]\n0=q\n[q]\nImg=4\nList=D:\\old\\1001.ini\n");
        // A folder under the list file's name cannot be opened as a file. The catalogue itself is
        // readable, so the error comes with the click and not with the start.
        QVERIFY(QDir().mkpath(folder.filePath("Config/1001.ini")));
        auto window = open(folder.path());
        clickNode(*window, window->treeModel().index(0, 0, window->treeModel().index(0, 0)));
        // Exactly one error in all, which also shows that the start had nothing to report.
        QCOMPARE(m_prompter->kinds(), QList<ScriptedPrompter::Kind>{ScriptedPrompter::Kind::Error});
        QVERIFY(m_prompter->calls().last().text.startsWith("Cannot open file \"" +
                                                           folder.filePath("Config/1001.ini")));
    }

    void typedPasswordThatLooksStoredIsEncrypted()
    {
        QTemporaryDir folder;
        writeCatalogue(folder.path(), "[GroupBy]\n0=G\n[G]\n0=web\n[web]\nImg=2\n");
        auto window = open(folder.path());
        const QModelIndex entry = window->treeModel().index(0, 0, window->treeModel().index(0, 0));
        clickNode(*window, entry);
        // The text begins like a value that is already encrypted. If the prefix alone decided, it
        // would be written as it stands and MySecret could be read in the file.
        WindowControls(*window).LabeledEdit3->setText("vtp1:MySecret");
        window->controls().Button3->click();
        QVERIFY(!readBytes(folder.filePath("Config.ini")).contains("MySecret"));

        window = open(folder.path());
        clickNode(*window, window->treeModel().index(0, 0, window->treeModel().index(0, 0)));
        // The password comes back whole, prefix included, so the prefix was treated as part of
        // what was typed.
        QCOMPARE(WindowControls(*window).LabeledEdit3->text(), "vtp1:MySecret");
    }
};

// The windows need a full QApplication, which this macro creates before it runs the slots.
QTEST_MAIN(TestMainForm)
#include "tst_main_form.moc"
