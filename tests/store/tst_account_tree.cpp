// The tree's changes and the notices it gives its listener, in the order item models need them.
#include "account_tree.h"

#include <QTest>

using namespace vantrel;

namespace {

// Makes changes to a small tree of two groups and checks both the order that results and the
// notices sent. The listener turns each notice into a line of text at the moment it arrives, and
// describe() renders the whole tree as one string to compare. Before each test, init() rebuilds
// the same tree unheard and then attaches the listener with an empty log, so a log holds only that
// test's changes. A null node stands for the level above the groups and is written "top".
QString nameOf(const TreeNode *node)
{
    return node ? node->name() : QStringLiteral("top");
}

// Writes every notice as one line, with what the tree holds at that moment.
class RecordingListener final : public TreeListener
{
public:
    explicit RecordingListener(const AccountTree &tree) : m_tree(tree) {}
    QStringList log;

    void treeAboutToBeReset() override { log << "about to reset"; }
    // The count is read when the notice arrives, so it shows that the tree already holds its new
    // nodes by then.
    void treeReset() override { log << QString("reset to %1 nodes").arg(m_tree.nodeCount()); }
    void nodeAboutToBeInserted(const TreeNode *parent, int index) override
    {
        log << QString("about to insert %1/%2").arg(nameOf(parent)).arg(index);
    }
    void nodeInserted(const TreeNode &node) override { log << "inserted " + node.name(); }
    // The node must still exist at this point, since its name is read; after the removal only its
    // parent and former index are passed on.
    void nodeAboutToBeRemoved(const TreeNode &node) override { log << "about to remove " + node.name(); }
    void nodeRemoved(const TreeNode *parent, int index) override
    {
        log << QString("removed %1/%2").arg(nameOf(parent)).arg(index);
    }
    void nodeAboutToBeMoved(const TreeNode &node, const TreeNode *newParent, int destination) override
    {
        // This is the destination as passed with the notice, counted before the node leaves its
        // place; the line for the finished move reads the node's actual parent and index.
        log << QString("about to move %1 to %2/%3").arg(node.name(), nameOf(newParent)).arg(destination);
    }
    void nodeMoved(const TreeNode &node) override
    {
        log << QString("moved %1 to %2/%3").arg(node.name(), nameOf(node.parent())).arg(node.index());
    }
    void nodeChanged(const TreeNode &node) override { log << "changed " + node.name(); }

private:
    const AccountTree &m_tree;
};

// "group: entry, entry; ..." with every node's index checked against its place.
QString describe(const AccountTree &tree)
{
    QStringList groups;
    for (size_t g = 0; g < tree.groups().size(); ++g) {
        const TreeNode &group = *tree.groups()[g];
        QStringList entries;
        for (size_t e = 0; e < group.children().size(); ++e) {
            const TreeNode &entry = *group.children()[e];
            // A stale index or parent adds "!" to the name, so comparing with plain names checks
            // the links as well. After a1 is removed, an a2 still at index 2 would show as "a2!".
            entries << entry.name() + (entry.index() == int(e) && entry.parent() == &group ? "" : "!");
        }
        groups << group.name() + (group.index() == int(g) ? "" : "!") + ": " + entries.join(", ");
    }
    return groups.join("; ");
}

} // namespace

class TestAccountTree : public QObject
{
    Q_OBJECT

    AccountTree m_tree;
    RecordingListener m_listener{m_tree};

private slots:
    void init()
    {
        // From the second test on, the listener is still attached from the test before and would
        // otherwise record this rebuild.
        m_tree.setListener(nullptr);
        m_tree.rebuild([](AccountTree &tree) {
            TreeNode *a = tree.appendGroup("A");
            for (const char *name : {"a0", "a1", "a2"})
                tree.appendEntry(*a, name, imageOf(EntryType::Site));
            tree.appendEntry(*tree.appendGroup("B"), "b0", imageOf(EntryType::Bank));
        });
        m_listener.log.clear();
        m_tree.setListener(&m_listener);
    }

    void rebuildIsOneReset()
    {
        // Dropping the old nodes and appending the new one inside the callback give no notices of
        // their own, only the pair around the whole rebuild.
        m_tree.rebuild([](AccountTree &tree) { tree.appendGroup("only"); });
        QCOMPARE(m_listener.log, (QStringList{"about to reset", "reset to 1 nodes"}));
    }

    void insertAndRemove()
    {
        // The last argument makes the entry start as unsaved.
        TreeNode *pending =
            m_tree.appendEntry(*m_tree.groups()[1], "new", imageOf(EntryType::General), false);
        QVERIFY(!pending->isSaved());
        m_tree.markSaved(*pending);
        QVERIFY(pending->isSaved());
        m_tree.remove(*m_tree.groups()[0]->children()[1]);
        QCOMPARE(describe(m_tree), "A: a0, a2; B: b0, new");
        // markSaved leaves no line here: it changes the node without a notice. "A/1" is the place
        // a1 had before it went.
        QCOMPARE(m_listener.log,
                 (QStringList{"about to insert B/1", "inserted new", "about to remove a1", "removed A/1"}));
    }

    void moves_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("notice");
        // Destinations count the node in its old place. Position 2 is before a2, and once a0 has
        // left, that is index 1.
        QTest::newRow("down in its group") << "a0"
                                           << "A" << 2 << "A: a1, a0, a2; B: b0"
                                           << "moved a0 to A/1";
        // Position 3 equals the number of children, so it means behind the last one; the node ends
        // at index 2.
        QTest::newRow("to the end of its group") << "a0"
                                                 << "A" << 3 << "A: a1, a2, a0; B: b0"
                                                 << "moved a0 to A/2";
        QTest::newRow("up in its group") << "a2"
                                         << "A" << 0 << "A: a2, a0, a1; B: b0"
                                         << "moved a2 to A/0";
        // Coming from another parent, the node leaves no gap in the new one, so destination and
        // final index agree.
        QTest::newRow("into another group") << "a1"
                                            << "B" << 0 << "A: a0, a2; B: a1, b0"
                                            << "moved a1 to B/0";
        QTest::newRow("group to the front") << "B"
                                            << "top" << 0 << "B: b0; A: a0, a1, a2"
                                            << "moved B to top/0";
        // Positions 1 and 2 both leave a1 where it is, before itself or before its next neighbour.
        // Neither may give a notice; Qt's beginMoveRows refuses such moves.
        QTest::newRow("onto itself") << "a1"
                                     << "A" << 1 << "A: a0, a1, a2; B: b0"
                                     << "";
        QTest::newRow("before the next") << "a1"
                                         << "A" << 2 << "A: a0, a1, a2; B: b0"
                                         << "";
    }
    void moves()
    {
        QFETCH(QString, node);
        QFETCH(QString, parent);
        QFETCH(int, destination);
        QFETCH(QString, order);
        QFETCH(QString, notice);
        TreeNode *moving = nullptr, *newParent = nullptr;
        // Nodes are found by name, so names must be unique in the tree. No node is called "top",
        // which leaves newParent null for the move of a group.
        m_tree.forEachNode([&](const TreeNode &each) {
            if (each.name() == node)
                moving = const_cast<TreeNode *>(&each);
            if (each.name() == parent)
                newParent = const_cast<TreeNode *>(&each);
        });
        m_tree.move(*moving, newParent, destination);
        QCOMPARE(describe(m_tree), order);
        const QStringList expected =
            notice.isEmpty()
                ? QStringList{}
                : QStringList{QString("about to move %1 to %2/%3").arg(node, parent).arg(destination),
                              notice};
        QCOMPARE(m_listener.log, expected);
    }

    void renameIsAChange()
    {
        m_tree.rename(*m_tree.groups()[1], "Bank");
        QCOMPARE(describe(m_tree), "A: a0, a1, a2; Bank: b0");
        // The notice follows the change, as the listener already reads the new name.
        QCOMPARE(m_listener.log, QStringList{"changed Bank"});
    }
};

QTEST_APPLESS_MAIN(TestAccountTree)
#include "tst_account_tree.moc"
