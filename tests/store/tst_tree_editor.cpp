// Tree commands: new group, rename, delete and drop, each against the catalogue they write.
#include "store_error.h"
#include "test_files.h"
#include "tree_editor.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// "group: entry, entry; group: ..." in display order; "*" marks an entry not saved yet.
QString describe(const AccountTree &tree)
{
    // A group without entries still gives its name, colon and blank, so an empty C reads "C: ",
    // which is why many expected texts end in a blank.
    QStringList groups;
    for (const auto &group : tree.groups()) {
        QStringList entries;
        for (const auto &entry : group->children())
            entries << entry->name() + (entry->isSaved() ? "" : "*");
        groups << group->name() + ": " + entries.join(", ");
    }
    return groups.join("; ");
}

TreeNode *find(const AccountTree &tree, const QString &name)
{
    // Names are compared exactly, so "a2" no longer finds a node renamed to "A2". The result is
    // null when nothing matches, and callers that dereference it must name a node that exists. The
    // const_cast is sound because the trees searched here are not const objects.
    TreeNode *found = nullptr;
    tree.forEachNode([&](const TreeNode &node) {
        if (node.name() == name)
            found = const_cast<TreeNode *>(&node);
    });
    return found;
}

// The catalogue's groups and listings as LoadConfig sees them.
QString reloaded(const Catalogue &catalogue)
{
    // A fresh tree filled from the catalogue shows what was stored; comparing only the editor's
    // own tree would miss a change that was never written.
    AccountTree tree;
    LoadConfig(catalogue, tree);
    return describe(tree);
}

// A has three entries, B has one, and C is listed without a section of its own because it is
// empty. The value FtpIP=[a1] looks like a header, so a rename that replaced text blindly would
// damage it.
const QString twoGroups = "[GroupBy]\n0=A\n1=B\n2=C\n"
                          "[A]\n0=a1\n1=a2\n2=a3\n[B]\n0=b1\n"
                          "[a1]\nImg=4\n[a2]\nImg=2\nFtpIP=[a1]\n[a3]\nImg=3\n[b1]\nImg=15\n";

// A catalogue on disk with the tree and editor on top of it, made anew for each test or data row.
// Members are destroyed in reverse order, so the editor goes before the tree and catalogue it was
// given, and the folder goes last.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<Catalogue> catalogue;
    AccountTree tree;
    std::unique_ptr<TreeEditor> editor;

    // The order matters: the file must exist before LoadConfig reads it, and the tree is filled
    // before the editor gets it.
    explicit Fixture(const QString &text)
    {
        writeCatalogue(dir.path(), text);
        catalogue = std::make_unique<Catalogue>(dir.path());
        LoadConfig(*catalogue, tree);
        editor = std::make_unique<TreeEditor>(*catalogue, tree);
    }
    // Reads the file again rather than asking the catalogue's document, so comparisons see what
    // reached the disk. Expected texts use CR LF, though the fixtures are written here with plain
    // line feeds.
    QString text() const { return codec::decodeAnsi(readBytes(catalogue->configFilePath())); }
};

} // namespace

class TestTreeEditor : public QObject
{
    Q_OBJECT

private slots:
    void namesAreChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<NameCheck>("check");
        QTest::newRow("new") << "a4" << NameCheck::Accepted;
        QTest::newRow("inner blank") << "my site" << NameCheck::Accepted;
        QTest::newRow("entry in other case") << "A1" << NameCheck::Duplicate;
        QTest::newRow("group in other case") << "b" << NameCheck::Duplicate;
        QTest::newRow("full-width letters") << u"ＡＢ"_qs << NameCheck::Duplicate;
        QTest::newRow("greek") << u"σας"_qs << NameCheck::Duplicate;
        QTest::newRow("Global") << "GLOBAL" << NameCheck::Duplicate;
        QTest::newRow("GroupBy") << "groupby" << NameCheck::Duplicate;
        QTest::newRow("section no group lists") << "GHOST" << NameCheck::Duplicate;
        QTest::newRow("decomposed form of a group") << u"Cafe\u0301"_qs << NameCheck::Duplicate;
        QTest::newRow("decomposed form of a section") << u"Ghe\u0301"_qs << NameCheck::Duplicate;
        // An ideograph of the compatibility block composes to a unified one; a kana and its voicing
        // mark compose to one kana.
        QTest::newRow("compatibility ideograph") << u"\uF900"_qs << NameCheck::Duplicate;
        QTest::newRow("composed kana") << u"\u304C"_qs << NameCheck::Duplicate;
        QTest::newRow("another ideograph") << u"\u8C49"_qs << NameCheck::Accepted;
        QTest::newRow("empty") << "" << NameCheck::Empty;
        QTest::newRow("leading blank") << " a4" << NameCheck::Unstorable;
        QTest::newRow("trailing tab") << "a4\t" << NameCheck::Unstorable;
        QTest::newRow("quoted") << "\"a4\"" << NameCheck::Unstorable;
        QTest::newRow("single-quoted") << "'a4'" << NameCheck::Unstorable;
        QTest::newRow("bracket") << "a[4" << NameCheck::Unstorable;
        QTest::newRow("closing bracket") << "a4]" << NameCheck::Unstorable;
        QTest::newRow("line break") << "a\n4" << NameCheck::Unstorable;
        QTest::newRow("control") << QString("a") + QChar(7) << NameCheck::Unstorable;
    }
    void namesAreChecked()
    {
        QFETCH(QString, name);
        QFETCH(NameCheck, check);
        // Ghost and Ghé are left by the old program: no group lists them, but they hold keys.
        Fixture fixture(twoGroups + u"[GroupBy]\n3=ａｂ\n4=ΣΑΣ\n5=Café\n"
                                    u"[Ghost]\nList=D:\\old\\Config\\1003.ini\n[Ghé]\nMemo=1004.txt\n"_qs);
        fixture.tree.appendGroup(u"ａｂ"_qs);
        fixture.tree.appendGroup(u"ΣΑΣ"_qs);
        fixture.tree.appendGroup(u"Café"_qs);
        fixture.tree.appendGroup(u"\u8C48"_qs);
        fixture.tree.appendGroup(u"\u304B\u3099"_qs);
        QCOMPARE(checkName(fixture.tree, fixture.catalogue->configIni().document(), name), check);
        // The window's own text in every language; the newer one in the store's English.
        QCOMPARE(refusalNotice(NameCheck::Duplicate), u"名称重复，请更换！"_qs);
        QCOMPARE(refusalNotice(NameCheck::Unstorable),
                 u"The name holds a character that cannot be stored; please choose another."_qs);
    }

    void newGroupAppendsToGroupByOnly()
    {
        Fixture fixture(twoGroups);
        TreeNode *added = nullptr;
        QCOMPARE(fixture.editor->addGroup("D", &added), NameCheck::Accepted);
        // The pointer handed out is the tree's own node, which the tree still owns.
        QCOMPARE(added, fixture.tree.groups().back().get());
        // Keys 0 to 2 are taken, so D gets 3. It gets no section, since a group without entries
        // has no listing to write.
        QVERIFY(fixture.text().startsWith("[GroupBy]\r\n0=A\r\n1=B\r\n2=C\r\n3=D\r\n[A]"));
        QVERIFY(!fixture.text().contains("[D]"));
        // A new group may not take an entry's name either. The refusal adds nothing, which leaves
        // the three loaded groups and D.
        QCOMPARE(fixture.editor->addGroup("a1"), NameCheck::Duplicate);
        QCOMPARE(fixture.tree.groups().size(), size_t(4));
    }

    void renameChangesTheHeaderOnly()
    {
        // The extra [A1] differs from [a1] only in case, so one rename has to change two headers.
        Fixture fixture(twoGroups + "[A1]\nhidden=1\n");
        QCOMPARE(fixture.editor->rename(*find(fixture.tree, "a1"), "Mail"), NameCheck::Accepted);
        QCOMPARE(fixture.tree.groups()[0]->children()[0]->name(), "Mail");
        const QString text = fixture.text();
        QVERIFY(text.contains("[A]\r\n0=Mail\r\n1=a2\r\n2=a3\r\n"));
        QVERIFY(text.contains("[Mail]\r\nImg=4\r\n"));
        QVERIFY(text.contains("FtpIP=[a1]\r\n"));         // values are untouched
        QVERIFY(text.contains("[Mail]\r\nhidden=1\r\n")); // every header of the old name, any case
        // Two sections are now called Mail. Reading by the name in another case must still reach
        // the first, which holds Img=4.
        QCOMPARE(fixture.catalogue->configIni().ReadInteger("mail", "Img", 0), 4);
    }

    void renamedGroupKeepsItsEntries()
    {
        Fixture fixture(twoGroups);
        QCOMPARE(fixture.editor->rename(*find(fixture.tree, "A"), u"服务器"_qs), NameCheck::Accepted);
        // A group's name stands both in GroupBy and in its own header. If only one of them
        // changed, the reloaded group would have lost its entries.
        QCOMPARE(reloaded(*fixture.catalogue), u"服务器: a1, a2, a3; B: b1; C: "_qs);
    }

    void renameToItselfIsAcceptedAndDuplicatesAreNot()
    {
        Fixture fixture(twoGroups);
        // Case is ignored, so "A2" would count as a duplicate of a2 itself unless the node being
        // renamed is left out of the check.
        QCOMPARE(fixture.editor->rename(*find(fixture.tree, "a2"), "A2"), NameCheck::Accepted);
        QCOMPARE(reloaded(*fixture.catalogue), "A: a1, A2, a3; B: b1; C: ");
        const QString before = fixture.text();
        QCOMPARE(fixture.editor->rename(*find(fixture.tree, "A2"), "B1"), NameCheck::Duplicate);
        QCOMPARE(fixture.editor->rename(*find(fixture.tree, "A2"), ""), NameCheck::Empty);
        // Refused names are caught before anything is written, so the file stays identical.
        QCOMPARE(fixture.text(), before);
        QVERIFY(find(fixture.tree, "A2"));
    }

    void renameFindsHeadersByTheHeaderRule()
    {
        // The names test where a header begins and ends. QQ[大号] contains the text [大号], so a plain
        // search for that would hit the wrong header. The headers of 服务器 and 公司官网 carry a blank
        // inside the brackets, yet must be found by the name without it.
        Fixture fixture(
            u"[GroupBy]\n0=QQ\n1= 服务器\n[QQ]\n0=大号\n1=QQ[大号]\n[大号]\nImg=4\n[QQ[大号]]\nImg=4\n"
            "[ 服务器]\n0=公司官网\n[公司官网 ]\nImg=2\n"_qs);
        QCOMPARE(fixture.editor->rename(*find(fixture.tree, u"大号"_qs), u"小号"_qs), NameCheck::Accepted);
        QCOMPARE(fixture.editor->rename(*find(fixture.tree, u"公司官网"_qs), "web"), NameCheck::Accepted);
        QCOMPARE(fixture.editor->rename(*find(fixture.tree, u"服务器"_qs), "srv"), NameCheck::Accepted);
        const QString text = fixture.text();
        QVERIFY(text.contains(u"[QQ[大号]]\r\nImg=4"_qs));
        QVERIFY(text.contains(u"[小号]\r\nImg=4"_qs));
        AccountTree tree;
        LoadConfig(*fixture.catalogue, tree);
        QCOMPARE(describe(tree), u"QQ: 小号, QQ[大号]; srv: web"_qs);
        // Reading 2 under the new name shows that the header with the trailing blank was itself
        // renamed, and the section not left behind.
        QCOMPARE(fixture.catalogue->configIni().ReadInteger("web", "Img", 0), 2);
    }

    void listingsWithOddKeysAreWrittenWhole_data()
    {
        QTest::addColumn<QString>("groupBy");
        QTest::newRow("1 to 3") << "1=A\n2=B\n3=C\n";
        // The order of the lines decides, not the size of the keys: 5, 2, 9 loads as A, B, C and
        // is rewritten as 0, 1, 2, with D at 3.
        QTest::newRow("5, 2, 9") << "5=A\n2=B\n9=C\n";
        QTest::newRow("a note between") << "0=A\nnote\n1=B\n2=C\n";
    }
    void listingsWithOddKeysAreWrittenWhole()
    {
        QFETCH(QString, groupBy);
        Fixture fixture("[GroupBy]\n" + groupBy + "[C]\n0=c1\n[c1]\nImg=4\n");
        QCOMPARE(fixture.editor->addGroup("D"), NameCheck::Accepted);
        QCOMPARE(reloaded(*fixture.catalogue), "A: ; B: ; C: c1; D: ");
        QCOMPARE(fixture.editor->rename(*find(fixture.tree, "B"), "E"), NameCheck::Accepted);
        QCOMPARE(reloaded(*fixture.catalogue), "A: ; E: ; C: c1; D: ");
        // Writing the listing whole replaces the odd keys. Adding a single key to the old ones
        // could reuse one or leave gaps.
        QCOMPARE(fixture.catalogue->configIni().ReadSection("GroupBy"), (QStringList{"0", "1", "2", "3"}));
    }

    void laterCopiesOfASectionSurviveWrites()
    {
        Fixture fixture("[GroupBy]\n0=A\n1=B\n[A]\n0=a1\n[a1]\nImg=2\n[B]\n0=b1\n[b1]\nImg=2\n[A]\n1=a2\n");
        // Dropping b1 on a1 puts it in front of a1 and empties B. Both listings change while a
        // second [A] stands at the end of the file.
        fixture.editor->TreeV1DragDrop(*find(fixture.tree, "b1"), find(fixture.tree, "a1"));
        QCOMPARE(reloaded(*fixture.catalogue), "A: b1, a1; B: ");
        QVERIFY(fixture.text().endsWith("[A]\r\n1=a2\r\n"));
        fixture.editor->deleteNode(*find(fixture.tree, "b1"));
        fixture.editor->deleteNode(*find(fixture.tree, "a1"));
        // Emptying A must neither remove the later [A] nor make its a2 appear in the group.
        QCOMPARE(reloaded(*fixture.catalogue), "A: ; B: ");
        QVERIFY(fixture.text().endsWith("[A]\r\n1=a2\r\n"));
    }

    void deleteEntry()
    {
        Fixture fixture(twoGroups);
        fixture.editor->deleteNode(*find(fixture.tree, "a2"));
        QCOMPARE(describe(fixture.tree), "A: a1, a3; B: b1; C: ");
        QVERIFY(!fixture.catalogue->configIni().document().hasSection("a2"));
        // The keys close up after a deletion: a3 moves from 2 to 1.
        QCOMPARE(fixture.catalogue->configIni().ReadSection("A"), (QStringList{"0", "1"}));

        fixture.editor->deleteNode(*find(fixture.tree, "b1"));
        QCOMPARE(describe(fixture.tree), "A: a1, a3; B: ; C: ");
        // b1 was the only entry, so the listing section of B goes with it. The group itself lives
        // on through its line in GroupBy.
        QVERIFY(!fixture.catalogue->configIni().document().hasSection("B"));
        QCOMPARE(fixture.catalogue->configIni().ReadString("GroupBy", "1", ""), "B");
    }

    void deleteGroup()
    {
        Fixture fixture(twoGroups);
        fixture.editor->deleteNode(*find(fixture.tree, "A"));
        QCOMPARE(describe(fixture.tree), "B: b1; C: ");
        for (const char *gone : {"A", "a1", "a2", "a3"})
            QVERIFY(!fixture.catalogue->configIni().document().hasSection(gone));
        // B and C move up to keys 0 and 1 once A is gone.
        QCOMPARE(fixture.catalogue->configIni().ReadSection("GroupBy"), (QStringList{"0", "1"}));
        // C never had a section, so deleting it must work with only its line in GroupBy to remove.
        fixture.editor->deleteNode(*find(fixture.tree, "C")); // a group without entries
        QCOMPARE(reloaded(*fixture.catalogue), "B: b1");
    }

    void dropAcceptance_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("accepted");
        // An entry may land on a group or on another entry, but a group only on a group, since
        // entries hold no groups.
        QTest::newRow("entry on group") << "B"
                                        << "a1" << true;
        QTest::newRow("entry on entry") << "b1"
                                        << "a1" << true;
        QTest::newRow("group on group") << "A"
                                        << "C" << true;
        QTest::newRow("group on entry") << "a1"
                                        << "B" << false;
        // No node has an empty name, so find returns null, and the null pointer stands for having
        // no target or no selection.
        QTest::newRow("nothing under the cursor") << ""
                                                  << "a1" << false;
        QTest::newRow("nothing selected") << "A"
                                          << "" << false;
    }
    void dropAcceptance()
    {
        QFETCH(QString, target);
        QFETCH(QString, selected);
        QFETCH(bool, accepted);
        Fixture fixture(twoGroups);
        // The check is static and works on the two nodes alone; the fixture only supplies them.
        QCOMPARE(TreeEditor::TreeV1DragOver(find(fixture.tree, target), find(fixture.tree, selected)),
                 accepted);
    }

    void dropPlacesAndWritesTheOrder_data()
    {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("order");
        // Dropping an entry on a group appends it, even when it is already there: a1 leaves the
        // front of A and comes back behind a3.
        QTest::newRow("entry on its own group") << "a1"
                                                << "A"
                                                << "A: a2, a3, a1; B: b1; C: ";
        // A node dropped on one of its own kind goes in front of it. Since a1 already stands right
        // before a2, nothing moves; placing it behind the target would give a2, a1, a3.
        QTest::newRow("entry on the next entry") << "a1"
                                                 << "a2"
                                                 << "A: a1, a2, a3; B: b1; C: ";
        QTest::newRow("entry on itself") << "a2"
                                         << "a2"
                                         << "A: a1, a2, a3; B: b1; C: ";
        QTest::newRow("entry on an earlier entry") << "a3"
                                                   << "a1"
                                                   << "A: a3, a1, a2; B: b1; C: ";
        // The same rule crosses groups: a2 takes the place before b1, and both A and B have to be
        // written.
        QTest::newRow("entry into another group") << "a2"
                                                  << "b1"
                                                  << "A: a1, a3; B: a2, b1; C: ";
        // B loses its last entry and C gains its first, so one listing section must disappear and
        // another must be created.
        QTest::newRow("entry on an empty group") << "b1"
                                                 << "C"
                                                 << "A: a1, a2, a3; B: ; C: b1";
        QTest::newRow("group before a group") << "C"
                                              << "A"
                                              << "C: ; A: a1, a2, a3; B: b1";
        // A is already in front of B, so the order stays.
        QTest::newRow("group on the next group") << "A"
                                                 << "B"
                                                 << "A: a1, a2, a3; B: b1; C: ";
    }
    void dropPlacesAndWritesTheOrder()
    {
        QFETCH(QString, moved);
        QFETCH(QString, target);
        QFETCH(QString, order);
        Fixture fixture(twoGroups);
        fixture.editor->TreeV1DragDrop(*find(fixture.tree, moved), find(fixture.tree, target));
        QCOMPARE(describe(fixture.tree), order);
        // Memory and disk are compared with the same expected text, so a move made in only one of
        // them fails.
        QCOMPARE(reloaded(*fixture.catalogue), order);
        // Listings are rewritten where they stand; an empty group has none.
        QVERIFY(fixture.text().startsWith("[GroupBy]\r\n"));
        for (const auto &group : fixture.tree.groups())
            QCOMPARE(fixture.catalogue->configIni().document().hasSection(group->name()),
                     !group->children().empty());
    }

    void unsavedEntriesAreNeverListed()
    {
        Fixture fixture(twoGroups);
        fixture.tree.appendEntry(*find(fixture.tree, "B"), "pending", imageOf(EntryType::Site), false);
        // The unsaved entry is put ahead of b1 on purpose. Keys must count saved entries only, so
        // b1 keeps key 0; numbering by position in the tree would give it 1.
        fixture.tree.move(*find(fixture.tree, "pending"), find(fixture.tree, "B"), 0);
        fixture.editor->SaveDrop();
        QCOMPARE(fixture.catalogue->configIni().ReadSection("B"), QStringList{"0"});
        QCOMPARE(fixture.catalogue->configIni().ReadString("B", "0", ""), "b1");

        // A deletion in A rewrites listings without dropping the unsaved entry from the tree or
        // letting it into the file.
        fixture.editor->deleteNode(*find(fixture.tree, "a1"));
        QCOMPARE(describe(fixture.tree), "A: a2, a3; B: b1, pending*; C: ");
        QCOMPARE(reloaded(*fixture.catalogue), "A: a2, a3; B: b1; C: ");
    }

    void pendingEntriesLiveInTheTreeOnly()
    {
        Fixture fixture(twoGroups);
        const QString text = fixture.text();
        TreeNode *added = nullptr;
        QCOMPARE(fixture.editor->addPendingEntry(*find(fixture.tree, "B"), "A1", EntryType::Site, &added),
                 NameCheck::Duplicate);
        // A refused name leaves the caller's pointer null, so there is no node to discard
        // afterwards.
        QCOMPARE(added, nullptr);
        QCOMPARE(fixture.editor->addPendingEntry(*find(fixture.tree, "B"), "new", EntryType::Bank, &added),
                 NameCheck::Accepted);
        QCOMPARE(added->entryType(), EntryType::Bank);
        QCOMPARE(describe(fixture.tree), "A: a1, a2, a3; B: b1, new*; C: ");

        fixture.editor->discardPendingEntry(*find(fixture.tree, "b1")); // saved: only deleteNode removes it
        fixture.editor->discardPendingEntry(*added);
        QCOMPARE(describe(fixture.tree), "A: a1, a2, a3; B: b1; C: ");
        // Adding and discarding an unsaved entry leaves the file byte for byte as it was when
        // decoded.
        QCOMPARE(fixture.text(), text);
    }

    void failedWritesLeaveTheTreeAsItWas()
    {
        Fixture fixture(twoGroups);
        // A folder where the catalogue should be: it can be neither read nor replaced, even by root.
        QVERIFY(QFile::remove(fixture.catalogue->configFilePath()));
        QVERIFY(QDir().mkdir(fixture.catalogue->configFilePath()));
        // Taken before the first failure and compared after the last, so a command that changed
        // the tree before its write failed, and did not undo that, would show up.
        const QString order = describe(fixture.tree);
        QVERIFY_THROWS_EXCEPTION(StoreError, fixture.editor->addGroup("D"));
        QVERIFY_THROWS_EXCEPTION(StoreError, fixture.editor->rename(*find(fixture.tree, "a1"), "x"));
        QVERIFY_THROWS_EXCEPTION(StoreError, fixture.editor->deleteNode(*find(fixture.tree, "a1")));
        QVERIFY_THROWS_EXCEPTION(
            StoreError, fixture.editor->TreeV1DragDrop(*find(fixture.tree, "a1"), find(fixture.tree, "a3")));
        // This move crosses from A to B, so both groups must keep their entries when the write
        // fails; the one before stays within A.
        QVERIFY_THROWS_EXCEPTION(
            StoreError, fixture.editor->TreeV1DragDrop(*find(fixture.tree, "a3"), find(fixture.tree, "B")));
        QCOMPARE(describe(fixture.tree), order);
    }
};

QTEST_APPLESS_MAIN(TestTreeEditor)
#include "tst_tree_editor.moc"
