// The edit state of the shown entry without a window: what counts as a change, what the guard asks
// and does with each answer, and how the state follows the tree when nodes go or the tree is reread.
#include "entry_content.h"
#include "entry_edit_session.h"
#include "scripted_prompter.h"
#include "test_files.h"
#include "tree_editor.h"

#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Group G with site entry a and general entry b; group H with site entry h.
const char *const catalogueText =
    "[GroupBy]\n0=G\n1=H\n[G]\n0=a\n1=b\n[a]\nImg=2\n[b]\nImg=4\n[H]\n0=h\n[h]\nImg=2\n";

TreeNode *find(const AccountTree &tree, const QString &name)
{
    TreeNode *found = nullptr;
    tree.forEachNode([&](const TreeNode &node) {
        if (node.name() == name)
            found = const_cast<TreeNode *>(&node);
    });
    return found;
}

QString newQuestion(const QString &name)
{
    return u"项目“"_qs + name + u"”的内容未保存，\r\n是否保存配置？"_qs;
}

QString changedQuestion(const QString &name)
{
    return u"项目“"_qs + name + u"”的内容更改后未保存，\r\n是否保存配置？"_qs;
}

// A site entry's content whose "Domain" tells that it was saved.
EntryContent savedContent()
{
    EntryContent content;
    content.siteFields = SiteFields(13);
    content.siteFields[3] = QStringLiteral("saved");
    return content;
}

struct Fixture
{
    QTemporaryDir dir;
    QTemporaryDir keys;
    std::unique_ptr<Catalogue> catalogue;
    ProtectedValues protection{keys.path()};
    std::unique_ptr<EntryStore> store;
    AccountTree tree;
    std::unique_ptr<TreeEditor> editor;
    std::unique_ptr<EntryEditSession> session;
    int shownEntryGone = 0;

    Fixture()
    {
        writeCatalogue(dir.path(), catalogueText);
        catalogue = std::make_unique<Catalogue>(dir.path());
        LoadConfig(*catalogue, tree);
        store = std::make_unique<EntryStore>(*catalogue, protection);
        editor = std::make_unique<TreeEditor>(*catalogue, tree);
        session = std::make_unique<EntryEditSession>(tree, *editor, *store);
        session->setShownEntryGoneHandler([this] { ++shownEntryGone; });
    }
    TreeNode &node(const QString &name) const { return *find(tree, name); }
    QString domain(const QString &entry) const
    {
        return catalogue->configIni().ReadString(entry, "Domain", "<none>");
    }
};

} // namespace

class TestEntryEditSession : public QObject
{
    Q_OBJECT

private slots:
    void changesCountWhileTracking_data()
    {
        // Steps: show a (filled, tracking on), nothing shown (a group, or a load that failed), create
        // (a new entry in G), type, fill (the window's own change), mark (a record command), save.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("changed");
        QTest::newRow("typing in the shown entry") << QStringList{"show a", "type"} << true;
        QTest::newRow("typing with nothing shown yet") << QStringList{"type"} << false;
        QTest::newRow("the window filling the panels") << QStringList{"show a", "fill"} << false;
        QTest::newRow("typing after a group is shown")
            << QStringList{"show a", "nothing shown", "type"} << false;
        QTest::newRow("typing after a save") << QStringList{"show a", "type", "save", "type"} << true;
        QTest::newRow("typing in a new entry made untracked")
            << QStringList{"nothing shown", "create", "type"} << false;
        QTest::newRow("typing after saving it")
            << QStringList{"nothing shown", "create", "save", "type"} << true;
        QTest::newRow("a record command arms tracking")
            << QStringList{"nothing shown", "create", "mark"} << true;
        QTest::newRow("a record command with nothing shown") << QStringList{"nothing shown", "mark"} << false;
    }
    void changesCountWhileTracking()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, changed);
        Fixture fixture;
        EntryEditSession &session = *fixture.session;
        for (const QString &step : steps) {
            if (step == "show a") {
                session.beginShowing();
                session.entryShown(fixture.node("a"));
            } else if (step == "nothing shown") {
                session.beginShowing();
            } else if (step == "create") {
                QCOMPARE(session.createEntry(fixture.node("G"), "new", EntryType::Site), NameCheck::Accepted);
            } else if (step == "type") {
                session.controlChanged();
            } else if (step == "fill") {
                const EntryEditSession::Filling filling(session);
                session.controlChanged();
            } else if (step == "mark") {
                session.markChanged();
            } else if (step == "save") {
                QVERIFY(session.save(savedContent()));
            }
        }
        QCOMPARE(session.isChanged(), changed);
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
        const int yes = Prompter::Yes, no = Prompter::No, cancel = Prompter::Cancel;
        QTest::newRow("nothing pending")
            << false << false << QList<int>{} << QStringList{} << -1 << false << false << false;
        QTest::newRow("changed, yes") << false << true << QList<int>{yes} << QStringList{changedQuestion("a")}
                                      << yes << true << false << false;
        QTest::newRow("changed, no") << false << true << QList<int>{no} << QStringList{changedQuestion("a")}
                                     << no << false << false << false;
        QTest::newRow("changed, cancel")
            << false << true << QList<int>{cancel} << QStringList{changedQuestion("a")} << cancel << false
            << false << true;
        QTest::newRow("new, yes") << true << false << QList<int>{yes} << QStringList{newQuestion("new")}
                                  << yes << true << true << false;
        QTest::newRow("new, no") << true << false << QList<int>{no} << QStringList{newQuestion("new")} << no
                                 << false << false << false;
        QTest::newRow("new, cancel") << true << false << QList<int>{cancel} << QStringList{newQuestion("new")}
                                     << cancel << false << true << true;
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
        session.entryShown(fixture.node("a"));
        if (isNew)
            session.createEntry(fixture.node("a"), "new", EntryType::Site); // into a's group
        if (isChanged)
            session.controlChanged();
        const QString edited = isNew ? "new" : "a";
        ScriptedPrompter prompter;
        for (const int answer : answers)
            prompter.answerYesNoCancel(answer);
        int saves = 0;
        const int answer = session.CheckFileSave(prompter, [&] {
            ++saves;
            session.save(savedContent());
        });

        QCOMPARE(answer, result);
        QStringList asked;
        for (const ScriptedPrompter::Call &call : prompter.calls())
            asked << call.text;
        QCOMPARE(asked, questions);
        QCOMPARE(prompter.pendingAnswers(), 0);
        QCOMPARE(saves, saved ? 1 : 0);
        QCOMPARE(fixture.domain(edited) == "saved", saved);
        QCOMPARE(find(fixture.tree, "new") != nullptr, newKept);
        QCOMPARE(session.hasPending(), pendingAfter);
        // A discarded new entry was the one shown: the panels must stop showing it.
        QCOMPARE(fixture.shownEntryGone, isNew && !newKept ? 1 : 0);
        QCOMPARE(session.isTracking(), !(isNew && !newKept));
    }

    void stateFollowsTheTree_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("kept"); // the changed entry a is still there, still changed
        QTest::newRow("another entry deleted") << "delete b" << true;
        QTest::newRow("the entry deleted") << "delete a" << false;
        QTest::newRow("its group deleted") << "delete G" << false;
        QTest::newRow("another group deleted") << "delete H" << true;
        QTest::newRow("tree read again") << "reload" << true;
        QTest::newRow("read again, then a failure") << "reload, fail" << true;
    }
    void stateFollowsTheTree()
    {
        QFETCH(QString, operation);
        QFETCH(bool, kept);
        Fixture fixture;
        EntryEditSession &session = *fixture.session;
        session.entryShown(fixture.node("a"));
        session.controlChanged();
        const auto run = [&] {
            if (operation.startsWith("delete"))
                fixture.editor->deleteNode(fixture.node(operation.mid(7)));
            else
                LoadConfig(*fixture.catalogue, fixture.tree);
            if (operation.endsWith("fail"))
                throw std::runtime_error("failed");
        };
        if (operation.endsWith("fail"))
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, session.changeTree(run));
        else
            session.changeTree(run);

        // Every node the session held may be gone; it must hold the tree's nodes now.
        QCOMPARE(session.editedEntry(), kept ? find(fixture.tree, "a") : nullptr);
        QCOMPARE(session.shownEntry(), session.editedEntry());
        QCOMPARE(session.hasPending(), kept);
        QCOMPARE(session.isTracking(), kept);
        QCOMPARE(fixture.shownEntryGone, kept ? 0 : 1);
    }

    void pendingNewEntryOutlivesADeleteElsewhere()
    {
        Fixture fixture;
        EntryEditSession &session = *fixture.session;
        QCOMPARE(session.createEntry(fixture.node("b"), "new", EntryType::Bank), NameCheck::Accepted);
        session.changeTree([&] { fixture.editor->deleteNode(fixture.node("a")); });
        QCOMPARE(session.editedEntry(), find(fixture.tree, "new"));
        QCOMPARE(session.shownEntry(), session.editedEntry());
        QVERIFY(session.isNew());
        QCOMPARE(session.editedType(), EntryType::Bank);
        QCOMPARE(session.createEntry(fixture.node("G"), "NEW", EntryType::Site), NameCheck::Duplicate);
        QCOMPARE(session.editedEntry()->name(), "new");
    }
};

QTEST_GUILESS_MAIN(TestEntryEditSession)
#include "tst_entry_edit_session.moc"
