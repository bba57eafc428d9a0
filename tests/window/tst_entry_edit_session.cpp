// The edit state of the window without a window: what counts as a change, what the guard asks and
// does with each answer, that every way of changing what is shown runs the guard first and then
// reads the panels' content from the store, and that a row being modified keeps the entry shown.
#include "account_store.h"
#include "entry_edit_session.h"
#include "entry_view.h"
#include "scripted_prompter.h"
#include "test_files.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Group G with site entry a and general entry b; group H with site entry h.
const char *const catalogueText = "[GroupBy]\n0=G\n1=H\n[G]\n0=a\n1=b\n[a]\nImg=2\nDomain=first\n"
                                  "[b]\nImg=4\n[H]\n0=h\n[h]\nImg=2\n";

// The question for an entry that was never saved. It differs from changedQuestion() only in a few
// characters, and the tests compare whole texts, so the quotes and the \r\n count as well.
QString newQuestion(const QString &name)
{
    return u"项目“"_qs + name + u"”的内容未保存，\r\n是否保存配置？"_qs;
}

QString changedQuestion(const QString &name)
{
    return u"项目“"_qs + name + u"”的内容更改后未保存，\r\n是否保存配置？"_qs;
}

// Panels that record what they were told to show, give back a site entry's content whose "Domain"
// tells that it was saved, and report a change of their own while they are filled, as the
// window's controls do.
class RecordingView final : public EntryView
{
public:
    // Set by Fixture after the session is built, because the session takes the view in its
    // constructor. The show functions use it without a check, so nothing may be shown before that.
    EntryEditSession *session = nullptr;
    QStringList shown; // "about", "entry <Domain>", "new <type>"

    void showAbout() override { shown << u"about"_qs; }
    void showEntry(std::optional<EntryType>, const EntryContent &content) override
    {
        // Field 3 is the domain, so showing a from the unchanged catalogue records "entry first".
        shown << u"entry "_qs + content.siteFields.value(3);
        // Arrives while the session is still filling the panels and must not count as an edit; the
        // row "the window filling the panels" depends on it.
        session->controlChanged();
    }
    void showNewEntry(EntryType type) override
    {
        shown << u"new "_qs + QString::number(imageOf(type));
        session->controlChanged();
    }
    // Gives the same content for every type. Since a stored domain starts as "first" or is absent,
    // "saved" in the file proves that the session took the content from the view and wrote it.
    EntryContent enteredContent(EntryType) const override
    {
        EntryContent content;
        content.siteFields = SiteFields(13);
        content.siteFields[3] = u"saved"_qs;
        return content;
    }
};

// The session holds on to the store, the prompter and the view, so they are declared before it and
// destroyed after it. Each test makes its own Fixture and shares no files or answers with the
// others.
struct Fixture
{
    QTemporaryDir dir;
    QTemporaryDir keys;
    ScriptedPrompter prompter;
    RecordingView view;
    std::unique_ptr<AccountStore> store;
    std::unique_ptr<EntryEditSession> session;

    explicit Fixture(const QString &catalogue = QString::fromUtf8(catalogueText))
    {
        writeCatalogue(dir.path(), catalogue);
        store = std::make_unique<AccountStore>(dir.path(), Catalogue::Use::ReadWrite, keys.path());
        // The tree has to be loaded before the session works on it, as the nodes it shows are
        // looked up there.
        store->loadTree();
        session = std::make_unique<EntryEditSession>(*store, prompter, view);
        view.session = session.get();
    }
    // Looks the node up by name at each call and gives null when it is gone; without an entry name
    // it finds the group itself. Tests should call it again after a change of the tree and not
    // keep an old pointer.
    TreeNode *node(const QString &group, const QString &entry = {}) const
    {
        return store->tree().find(group, entry);
    }
    // Hands the session a lookup and not a node: the names are copied into the lambda and the
    // search runs when the session calls it, which may be after the guard has removed the node.
    EntryEditSession::NodeChoice choice(const QString &group, const QString &entry = {}) const
    {
        return [=, this] { return node(group, entry); };
    }
    QString domain(const QString &entry) const
    {
        return store->catalogue().configIni().ReadString(entry, "Domain", "<none>");
    }
    // A new site entry in G, shown and pending.
    void createNew()
    {
        // The name has to be queued first, as createEntry() asks for it before it returns. The
        // input box stays in the prompter's list of calls, which tests that count calls have to
        // allow for.
        prompter.answerInput(u"new"_qs);
        QVERIFY(session->createEntry(choice("G"), EntryType::Site));
    }
};

} // namespace

// Tests the session against a recording view and a scripted prompter, with a real store on
// temporary files. Most tests show an entry, report an edit through controlChanged(), queue the
// answers and then check the result, the questions asked, what the view was last told to show and
// what reached the file.
class TestEntryEditSession : public QObject
{
    Q_OBJECT

private slots:
    void changesCountWhileTracking_data()
    {
        // Steps: show a, show the group G, create a new entry in G, type, mark (a record
        // command), save. Filling the panels reports a change of its own every time.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("changed");
        QTest::newRow("typing in the shown entry") << QStringList{"show a", "type"} << true;
        QTest::newRow("the window filling the panels") << QStringList{"show a"} << false;
        QTest::newRow("typing with nothing shown yet") << QStringList{"type"} << false;
        QTest::newRow("typing after a group is shown") << QStringList{"show a", "show G", "type"} << false;
        QTest::newRow("typing after a save") << QStringList{"show a", "type", "save", "type"} << true;
        // Creating an entry does not turn tracking on by itself, so typing in it is not a change.
        // The entry is pending as a new one all the same; saving it turns tracking on, as the next
        // row shows.
        QTest::newRow("typing in a new entry made untracked") << QStringList{"create", "type"} << false;
        QTest::newRow("typing after saving it") << QStringList{"create", "save", "type"} << true;
        // markChanged() counts in a new entry where controlChanged() does not, but it still needs
        // an entry: with a group shown, as in the next row, it has no effect.
        QTest::newRow("a record command arms tracking") << QStringList{"create", "mark"} << true;
        QTest::newRow("a record command with nothing shown") << QStringList{"show G", "mark"} << false;
    }
    void changesCountWhileTracking()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, changed);
        Fixture fixture;
        EntryEditSession &session = *fixture.session;
        // The words are matched literally, so a new step in the table needs a branch here too.
        for (const QString &step : steps) {
            if (step == "show a")
                QVERIFY(session.show(fixture.choice("G", "a")));
            else if (step == "show G")
                QVERIFY(session.show(fixture.choice("G")));
            else if (step == "create")
                fixture.createNew();
            else if (step == "type")
                session.controlChanged();
            else if (step == "mark")
                session.markChanged();
            else if (step == "save")
                QVERIFY(session.save());
        }
        QCOMPARE(session.isChanged(), changed);
        // A change always has an owner: the entry that would be saved has to be the one on the
        // panels.
        if (changed)
            QCOMPARE(session.editedEntry(), session.shownEntry());
    }

    void guardDecides_data()
    {
        QTest::addColumn<bool>("isNew");     // a new entry "new" is pending
        QTest::addColumn<bool>("isChanged"); // the shown entry ("new", else "a") is changed
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("newKept");      // the new entry is still in the tree
        QTest::addColumn<bool>("pendingAfter"); // the guard would ask again
        // Copied into plain ints because the answers column is a QList<int> and the result column
        // an int, which also holds the -1 for "nothing asked".
        const int yes = Prompter::Yes, no = Prompter::No, cancel = Prompter::Cancel;
        QTest::newRow("nothing pending")
            << false << false << QList<int>{} << QStringList{} << -1 << false << false << false;
        QTest::newRow("changed, yes") << false << true << QList<int>{yes} << QStringList{changedQuestion("a")}
                                      << yes << true << false << false;
        QTest::newRow("changed, no") << false << true << QList<int>{no} << QStringList{changedQuestion("a")}
                                     << no << false << false << false;
        // Cancel differs from No in what is left: the edit stays pending and the guard would ask
        // again.
        QTest::newRow("changed, cancel")
            << false << true << QList<int>{cancel} << QStringList{changedQuestion("a")} << cancel << false
            << false << true;
        QTest::newRow("new, yes") << true << false << QList<int>{yes} << QStringList{newQuestion("new")}
                                  << yes << true << true << false;
        QTest::newRow("new, no") << true << false << QList<int>{no} << QStringList{newQuestion("new")} << no
                                 << false << false << false;
        QTest::newRow("new, cancel") << true << false << QList<int>{cancel} << QStringList{newQuestion("new")}
                                     << cancel << false << true << true;
        // The first No must not remove the entry at once, because the Yes to the second question
        // still saves it. In the reverse order below, the final No leaves nothing saved and takes
        // the new entry out of the tree.
        QTest::newRow("both, no then yes: the second counts")
            << true << true << QList<int>{no, yes} << QStringList{newQuestion("new"), changedQuestion("new")}
            << yes << true << true << false;
        QTest::newRow("both, yes then no: the second counts")
            << true << true << QList<int>{yes, no} << QStringList{newQuestion("new"), changedQuestion("new")}
            << no << false << false << false;
        QTest::newRow("both, cancel: never asked twice")
            << true << true << QList<int>{cancel} << QStringList{newQuestion("new")} << cancel << false
            << true << true;
    }
    void guardDecides()
    {
        QFETCH(bool, isNew);
        QFETCH(bool, isChanged);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, questions);
        QFETCH(int, result);
        QFETCH(bool, saved);
        QFETCH(bool, newKept);
        QFETCH(bool, pendingAfter);
        Fixture fixture;
        EntryEditSession &session = *fixture.session;
        // Showing a turns tracking on, and it stays on through createNew(). Without this step
        // typing in the new entry would not count, as in "typing in a new entry made untracked",
        // and the rows with both questions could not arise.
        QVERIFY(session.show(fixture.choice("G", "a")));
        if (isNew)
            fixture.createNew();
        if (isChanged)
            session.controlChanged();
        const QString edited = isNew ? "new" : "a";
        for (const int answer : answers)
            fixture.prompter.answerYesNoCancel(answer);
        // createNew() has already put its input box in the list, so the guard's questions start at
        // index 1 for a new entry and at 0 otherwise.
        const qsizetype asked = fixture.prompter.calls().size();

        QCOMPARE(session.CheckFileSave(), result);
        QStringList questionsAsked;
        for (qsizetype i = asked; i < fixture.prompter.calls().size(); ++i)
            questionsAsked << fixture.prompter.calls()[i].text;
        QCOMPARE(questionsAsked, questions);
        // An answer left over would mean that the guard asked fewer questions than the row
        // expects.
        QCOMPARE(fixture.prompter.pendingAnswers(), 0);
        QCOMPARE(fixture.domain(edited) == "saved", saved);
        QCOMPARE(fixture.node("G", "new") != nullptr, newKept);
        QCOMPARE(session.hasPending(), pendingAfter);
        // A discarded new entry was the one shown: the panels must stop showing it.
        QCOMPARE(fixture.view.shown.last() == "about", isNew && !newKept);
        QCOMPARE(session.isTracking(), !(isNew && !newKept));
    }

    // A save the user declines (no new key over passwords that wait for theirs) keeps the edits.
    void guard_whenTheSaveDoesNotHappen_cancels()
    {
        Fixture fixture(u"[GroupBy]\n0=G\n[G]\n0=a\n[a]\nImg=2\n3389Pas=vtp1:0000000a:AAAA\n"_qs);
        EntryEditSession &session = *fixture.session;
        QVERIFY(session.show(fixture.choice("G", "a")));
        session.controlChanged();
        // Two questions follow each other: the guard's gets Yes, the one raised by the save gets
        // No.
        fixture.prompter.answerYesNoCancel(Prompter::Yes);
        fixture.prompter.answerYesNo(false);
        // The result is Cancel although the guard was answered with Yes, so a caller that checks
        // for Cancel stops and the edits are not lost.
        QCOMPARE(session.CheckFileSave(), Prompter::Cancel);
        QVERIFY(session.isChanged());
        QCOMPARE(fixture.domain("a"), "<none>");
    }

    void changeTree_runsTheGuardFirst_thenReadsTheShownEntryAgain_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("shownAfter"); // what the panels were last told to show
        QTest::newRow("a changed on disk") << "rewrite a"
                                           << "entry second";
        QTest::newRow("another entry deleted") << "delete b"
                                               << "entry first";
        QTest::newRow("the entry deleted") << "delete a"
                                           << "about";
        QTest::newRow("its group deleted") << "delete G"
                                           << "about";
        QTest::newRow("a failure after a change on disk") << "rewrite a, fail"
                                                          << "entry second";
    }
    void changeTree_runsTheGuardFirst_thenReadsTheShownEntryAgain()
    {
        QFETCH(QString, operation);
        QFETCH(QString, shownAfter);
        Fixture fixture;
        EntryEditSession &session = *fixture.session;
        QVERIFY(session.show(fixture.choice("G", "a")));
        session.controlChanged();
        fixture.prompter.answerYesNoCancel(Prompter::No);
        bool guardAskedFirst = false;
        const auto run = [&] {
            // Evaluated inside the operation. Showing a asked nothing, so exactly one call means
            // that the guard has spoken, and with no edit pending its No has already taken effect.
            guardAskedFirst = fixture.prompter.calls().size() == 1 && !session.hasPending();
            if (operation.startsWith("rewrite")) {
                // Changes the files behind the store's back: the domain of a goes from "first" to
                // "second", so "entry second" can only come from a fresh read.
                writeCatalogue(fixture.dir.path(),
                               QString::fromUtf8(catalogueText).replace("first", "second"));
            } else {
                // Skips the seven characters of "delete ", which leaves the node's name: "G"
                // stands for the group, "a" and "b" for entries in it.
                const QStringList path = operation.mid(7).split(u' ');
                fixture.store->editor().deleteNode(*(
                    path[0] == "G" ? fixture.node("G") : fixture.node(path[0] == "H" ? "H" : "G", path[0])));
            }
            // Thrown after the files were rewritten. changeTree() has to pass the exception on and
            // still read the shown entry again, as the disk has changed by then.
            if (operation.endsWith("fail"))
                throw std::runtime_error("failed");
            return true;
        };
        if (operation.endsWith("fail"))
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, session.changeTree(run));
        else
            QVERIFY(session.changeTree(run));

        QVERIFY(guardAskedFirst);
        QCOMPARE(fixture.view.shown.last(), shownAfter);
        const bool kept = shownAfter != "about";
        // Compared with a new lookup, because a pointer taken before the operation need not belong
        // to the tree as it is now.
        QCOMPARE(session.shownEntry(), kept ? fixture.node("G", "a") : nullptr);
        QCOMPARE(session.isTracking(), kept);
        QVERIFY(!session.hasPending());
    }

    void changeTree_cancelledByTheGuard_runsNothing()
    {
        Fixture fixture;
        EntryEditSession &session = *fixture.session;
        QVERIFY(session.show(fixture.choice("G", "a")));
        session.controlChanged();
        fixture.prompter.answerYesNoCancel(Prompter::Cancel);
        bool ran = false;
        // The assignment sets the flag and also returns true, so the false from changeTree() can
        // only come from the guard and not from the operation.
        QVERIFY(!session.changeTree([&] { return ran = true; }));
        QVERIFY(!ran);
        QVERIFY(session.isChanged());
    }

    // The node is asked for after the guard: its No may have taken the chosen node out of the tree.
    void show_afterTheGuardDiscardsTheChosenNewEntry_showsWhatIsThere()
    {
        Fixture fixture;
        EntryEditSession &session = *fixture.session;
        fixture.createNew();
        fixture.prompter.answerYesNoCancel(Prompter::No);
        // Succeeds although the node is gone: the guard let the change through, the lookup then
        // gives null, and the session falls back to the about page.
        QVERIFY(session.show(fixture.choice("G", "new")));
        QVERIFY(!fixture.node("G", "new"));
        QCOMPARE(session.shownEntry(), nullptr);
        QCOMPARE(fixture.view.shown.last(), "about");
    }

    void rowBeingModified_keepsTheShownEntry()
    {
        Fixture fixture;
        EntryEditSession &session = *fixture.session;
        QSignalSpy locks(&session, &EntryEditSession::rowModificationChanged);
        QSignalSpy texts(&session, &EntryEditSession::barText);
        QVERIFY(session.show(fixture.choice("G", "b")));
        session.beginRowModification(2);
        // With an edit pending as well, the guard would ask if one of the calls below reached it.
        // The empty list of calls shows that the row check comes before the guard.
        session.controlChanged();
        const QStringList shownBefore = fixture.view.shown;
        bool ran = false;

        QVERIFY(!session.show(fixture.choice("H", "h")));
        QVERIFY(!session.changeTree([&] { return ran = true; }));
        QVERIFY(!session.createEntry(fixture.choice("G"), EntryType::Site));
        QVERIFY(!ran);
        QCOMPARE(fixture.view.shown, shownBefore);
        QCOMPARE(session.shownEntry(), fixture.node("G", "b"));
        QCOMPARE(session.modifiedRow(), 2);
        QVERIFY(fixture.prompter.calls().isEmpty()); // neither the guard nor the name box
        // One bar text for each of the three refused calls; showing b and starting the
        // modification send none.
        QCOMPARE(texts.count(), 3);

        // Row 0 lies above the modified row 2 and moves it up to 1; row 3 lies below and changes
        // nothing. Removing row 1 next hits the modified row itself and ends the modification.
        session.rowsRemoved({0, 3});
        QCOMPARE(session.modifiedRow(), 1);
        session.rowsRemoved({1});
        QVERIFY(!session.isModifyingRow());
        // One signal for the start and one for the end; the move from row 2 to row 1 sends none.
        QCOMPARE(locks.count(), 2);
        QCOMPARE(locks[0][0].toBool(), true);
        QCOMPARE(locks[1][0].toBool(), false);
        // The end of the row modification does not drop the edit reported earlier, so the guard
        // now asks, and after No the other entry can be shown.
        fixture.prompter.answerYesNoCancel(Prompter::No);
        QVERIFY(session.show(fixture.choice("H", "h")));
    }

    void pendingNewEntryOutlivesAChangeElsewhere()
    {
        Fixture fixture;
        EntryEditSession &session = *fixture.session;
        fixture.createNew();
        fixture.prompter.answerYesNoCancel(Prompter::Yes); // saved first, then the tree changes
        QVERIFY(session.changeTree([&] {
            fixture.store->editor().deleteNode(*fixture.node("G", "b"));
            return true;
        }));
        QCOMPARE(session.shownEntry(), fixture.node("G", "new"));
        QCOMPARE(fixture.domain("new"), "saved");
        // Differs from the existing "new" only in case and is still refused as a duplicate. No
        // guard answer is needed, since the entry was saved above and nothing is pending.
        fixture.prompter.answerInput(u"NEW"_qs);
        QVERIFY(!session.createEntry(fixture.choice("G"), EntryType::Site));
        QCOMPARE(fixture.prompter.calls().last().text, u"名称重复，请更换！"_qs);
    }
};

// The session has no widgets and the view is a recorder, so a QCoreApplication is enough and the
// test runs without a display.
QTEST_GUILESS_MAIN(TestEntryEditSession)
#include "tst_entry_edit_session.moc"
