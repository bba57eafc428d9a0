// The account tree model follows every change of the store's tree, shows names and images, and
// hands renames and drops back to the window.
#include "account_tree_model.h"
#include "fake_images.h"
#include "tree_editor.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace vantrel;
using namespace vantrel::test;

using TreeChange = std::function<void(AccountTree &)>;
// Lets a test table carry a function as a column value. The macro belongs at global scope, so the
// alias stands outside the unnamed namespace too.
Q_DECLARE_METATYPE(TreeChange)

namespace {

// Renders the icon at a fixed size and a pixel ratio of 1, so that (8, 8) is the middle whatever
// the screen. One pixel identifies a picture because the expected value is the single colour that
// colourOf() gives for its number.
QColor centreColour(const QIcon &icon, QIcon::Mode mode)
{
    return icon.pixmap(QSize(16, 16), 1.0, mode).toImage().pixelColor(8, 8);
}

// Returns the first match, looking at each group before its entries, so names in a test layout
// should be unique. An unknown name gives null, which the drop tests use on purpose: an empty
// target name stands for empty space.
TreeNode *find(const AccountTree &tree, const QString &name)
{
    for (const auto &group : tree.groups()) {
        if (group->name() == name)
            return group.get();
        for (const auto &entry : group->children()) {
            if (entry->name() == name)
                return entry.get();
        }
    }
    return nullptr;
}

void fill(AccountTree &tree, const QString &layout)
{
    // Builds everything inside one rebuild(), so a model on the tree sees a single reset instead
    // of an insertion for each node.
    tree.rebuild([&layout](AccountTree &t) {
        for (const QString &groupText : layout.split(u"; "_qs, Qt::SkipEmptyParts)) {
            const QStringList parts = groupText.split(u": "_qs);
            TreeNode *group = t.appendGroup(parts[0]);
            // A group written as "C: " splits into "C" and an empty text, which yields no entries
            // because empty parts are skipped. value(1) also copes with a group that has no ": "
            // at all.
            for (const QString &entry : parts.value(1).split(u", "_qs, Qt::SkipEmptyParts))
                t.appendEntry(*group, entry, imageOf(EntryType::Site));
        }
    });
}

// "group: entry, entry; ..." read through the model alone.
QString describe(const QAbstractItemModel &model)
{
    // Writes the same format that fill() reads, so a layout can be both input and expected result.
    // An empty group comes out as "C: " with its trailing space, which expected texts must keep.
    QStringList groups;
    for (int g = 0; g < model.rowCount(); ++g) {
        const QModelIndex group = model.index(g, 0);
        QStringList entries;
        for (int e = 0; e < model.rowCount(group); ++e)
            entries << model.index(e, 0, group).data().toString();
        groups << group.data().toString() + ": " + entries.join(u", "_qs);
    }
    return groups.join(u"; "_qs);
}

// Eight nodes in groups of three, two and no entries: enough for moves to a start, middle and end,
// and into an empty group.
const QString startLayout = u"A: a0, a1, a2; B: b0, b1; C: "_qs;

// The model's change signals, counted by name.
class SignalCounter
{
public:
    // Counting begins here, so a counter has to be created after the setup and just before the
    // step under test; earlier signals would be missed, later ones would all be added up.
    explicit SignalCounter(QAbstractItemModel *model)
        : m_spies{{"modelReset", new QSignalSpy(model, &QAbstractItemModel::modelReset)},
                  {"rowsInserted", new QSignalSpy(model, &QAbstractItemModel::rowsInserted)},
                  {"rowsRemoved", new QSignalSpy(model, &QAbstractItemModel::rowsRemoved)},
                  {"rowsMoved", new QSignalSpy(model, &QAbstractItemModel::rowsMoved)},
                  {"dataChanged", new QSignalSpy(model, &QAbstractItemModel::dataChanged)}}
    {
    }
    // The map owns its spies, and a copy of the counter would delete them a second time, hence the
    // ban on copying.
    ~SignalCounter() { qDeleteAll(m_spies); }
    Q_DISABLE_COPY_MOVE(SignalCounter)

    // "name xcount" for every signal that fired.
    QString fired() const
    {
        QStringList names;
        // Signals that did not fire are left out, so comparing with "rowsMoved x1" also proves
        // that there was no reset, insertion or removal beside the move.
        for (auto it = m_spies.cbegin(); it != m_spies.cend(); ++it) {
            if (!it.value()->isEmpty())
                names << QString("%1 x%2").arg(it.key()).arg(it.value()->size());
        }
        return names.join(u", "_qs);
    }

private:
    QMap<QString, QSignalSpy *> m_spies;
};

} // namespace

// The model is tested on a real AccountTree: a test fills the tree, puts the model on it, acts
// through one of the two and reads the outcome with describe(). The tree is declared before its
// model throughout, so the model is destroyed first. Where rows change, a QAbstractItemModelTester
// mostly runs alongside and reports broken model rules as test failures.
class TestAccountTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void treeChanges_areFollowedByModelAndPersistentIndexes_data()
    {
        QTest::addColumn<TreeChange>("change");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("signal");

        // Captures nothing and is copied into the changes with [=]. They run after this function
        // has returned, so a reference to it would dangle by then. Nodes are looked up by name
        // when the change runs, because the tree does not exist yet.
        auto node = [](AccountTree &tree, const char *name) { return find(tree, QString::fromUtf8(name)); };
        QTest::newRow("rebuild") << TreeChange([](AccountTree &tree) { fill(tree, u"X: x0; Y: "_qs); })
                                 << u"X: x0; Y: "_qs << u"modelReset x1"_qs;
        QTest::newRow("append group") << TreeChange([](AccountTree &tree) { tree.appendGroup(u"新组"_qs); })
                                      << startLayout + u"; 新组: "_qs << u"rowsInserted x1"_qs;
        QTest::newRow("append entry") << TreeChange([=](AccountTree &tree) {
            tree.appendEntry(*node(tree, "B"), u"b2"_qs, imageOf(EntryType::Bank));
        }) << u"A: a0, a1, a2; B: b0, b1, b2; C: "_qs
                                      << u"rowsInserted x1"_qs;
        QTest::newRow("append entry to empty group") << TreeChange([=](AccountTree &tree) {
            tree.appendEntry(*node(tree, "C"), u"c0"_qs, imageOf(EntryType::General), false);
        }) << u"A: a0, a1, a2; B: b0, b1; C: c0"_qs << u"rowsInserted x1"_qs;
        QTest::newRow("remove entry")
            << TreeChange([=](AccountTree &tree) { tree.remove(*node(tree, "a1")); })
            << u"A: a0, a2; B: b0, b1; C: "_qs << u"rowsRemoved x1"_qs;
        // The entries leave with their group in one removal; no separate signals are expected for
        // them.
        QTest::newRow("remove group with entries")
            << TreeChange([=](AccountTree &tree) { tree.remove(*node(tree, "A")); }) << u"B: b0, b1; C: "_qs
            << u"rowsRemoved x1"_qs;
        // The position is counted while the node is still in its old place. Moving a0 to 3 among
        // three entries therefore means "after the last" and gives a1, a2, a0.
        QTest::newRow("move entry forwards in its group")
            << TreeChange([=](AccountTree &tree) { tree.move(*node(tree, "a0"), node(tree, "A"), 3); })
            << u"A: a1, a2, a0; B: b0, b1; C: "_qs << u"rowsMoved x1"_qs;
        QTest::newRow("move entry backwards in its group")
            << TreeChange([=](AccountTree &tree) { tree.move(*node(tree, "a2"), node(tree, "A"), 0); })
            << u"A: a2, a0, a1; B: b0, b1; C: "_qs << u"rowsMoved x1"_qs;
        // In another group the position is simply where the entry ends up: 1 puts a1 between b0
        // and b1.
        QTest::newRow("move entry into another group's middle")
            << TreeChange([=](AccountTree &tree) { tree.move(*node(tree, "a1"), node(tree, "B"), 1); })
            << u"A: a0, a2; B: b0, a1, b1; C: "_qs << u"rowsMoved x1"_qs;
        QTest::newRow("move entry to the end of an empty group")
            << TreeChange([=](AccountTree &tree) { tree.move(*node(tree, "b0"), node(tree, "C"), 0); })
            << u"A: a0, a1, a2; B: b1; C: b0"_qs << u"rowsMoved x1"_qs;
        // A null parent means the top level. As with entries, 3 counts the moved group itself, so
        // A lands after C.
        QTest::newRow("move group forwards")
            << TreeChange([=](AccountTree &tree) { tree.move(*node(tree, "A"), nullptr, 3); })
            << u"B: b0, b1; C: ; A: a0, a1, a2"_qs << u"rowsMoved x1"_qs;
        QTest::newRow("move group backwards")
            << TreeChange([=](AccountTree &tree) { tree.move(*node(tree, "C"), nullptr, 0); })
            << u"C: ; A: a0, a1, a2; B: b0, b1"_qs << u"rowsMoved x1"_qs;
        QTest::newRow("rename group")
            << TreeChange([=](AccountTree &tree) { tree.rename(*node(tree, "B"), u"银行"_qs); })
            << u"A: a0, a1, a2; 银行: b0, b1; C: "_qs << u"dataChanged x1"_qs;
        QTest::newRow("rename entry")
            << TreeChange([=](AccountTree &tree) { tree.rename(*node(tree, "a2"), u"邮箱"_qs); })
            << u"A: a0, a1, 邮箱; B: b0, b1; C: "_qs << u"dataChanged x1"_qs;
    }

    void treeChanges_areFollowedByModelAndPersistentIndexes()
    {
        QFETCH(TreeChange, change);
        QFETCH(QString, layout);
        QFETCH(QString, signal);

        AccountTree tree;
        fill(tree, startLayout);
        // The model is attached to a tree that is already filled, so it has to show existing nodes
        // as well as follow later changes. The first describe() check below covers that part.
        AccountTreeModel model(tree, fakeImage);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<std::pair<QPersistentModelIndex, const TreeNode *>> persistent;
        // Every node is paired with a persistent index before the change, while all pointers are
        // still valid.
        tree.forEachNode([&](const TreeNode &node) { persistent.append({model.indexOf(&node), &node}); });
        QCOMPARE(describe(model), startLayout);

        SignalCounter counter(&model);
        change(tree);

        QCOMPARE(describe(model), layout);
        QCOMPARE(counter.fired(), signal);
        // A kept node's persistent index follows it; a gone node's becomes invalid.
        QSet<const TreeNode *> present;
        // Old node pointers are only compared by address from here on, never followed, because the
        // change may have destroyed their nodes.
        tree.forEachNode([&](const TreeNode &node) { present.insert(&node); });
        for (const auto &[index, node] : persistent) {
            // A reset is treated apart because a rebuilt tree may reuse the address of an old
            // node. Searching for the pointer could then find it "present" although the old node
            // is gone.
            if (signal.startsWith(u"modelReset"))
                QVERIFY(!index.isValid());
            else if (!present.contains(node))
                QVERIFY(!index.isValid());
            else
                QCOMPARE(model.nodeAt(index), node);
        }
    }

    void indexOfAndNodeAt_areInverse()
    {
        AccountTree tree;
        fill(tree, startLayout);
        AccountTreeModel model(tree, fakeImage);
        int visited = 0;
        tree.forEachNode([&](const TreeNode &node) {
            const QModelIndex index = model.indexOf(&node);
            QCOMPARE(index.row(), node.index());
            QCOMPARE(model.nodeAt(index), &node);
            // For a group, the parent index is invalid and must map to null, just as the group's
            // own parent() is null.
            QCOMPARE(model.nodeAt(index.parent()), node.parent());
            QCOMPARE(index.data(Qt::DisplayRole).toString(), node.name());
            QCOMPARE(index.data(Qt::EditRole).toString(), node.name());
            ++visited;
        });
        // Three groups and five entries. The count also guards the checks above: a failed QCOMPARE
        // returns from the lambda alone, before the increment, so a skipped node shows up here.
        QCOMPARE(visited, 8);
        // Null and the invalid index stand for each other in both directions; the drop tests rely
        // on this for empty space.
        QVERIFY(!model.indexOf(nullptr).isValid());
        QCOMPARE(model.nodeAt({}), nullptr);
    }

    void decoration_showsImageByNumberAndSelectedImageWhenSelected_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("image");
        QTest::addColumn<int>("selectedImage");
        // A type of -1 asks for a group without entries. Groups are the one kind here with two
        // pictures, 0 and 1; entries use the same number for both states.
        QTest::newRow("group") << -1 << 0 << 1;
        // The input comes from imageOf() while the expected numbers are written out, so a changed
        // mapping fails here instead of changing both sides together.
        QTest::newRow("site") << imageOf(EntryType::Site) << 2 << 2;
        QTest::newRow("bank") << imageOf(EntryType::Bank) << 3 << 3;
        QTest::newRow("general") << imageOf(EntryType::General) << 4 << 4;
        QTest::newRow("trade") << imageOf(EntryType::Trade) << 15 << 15;
    }

    void decoration_showsImageByNumberAndSelectedImageWhenSelected()
    {
        QFETCH(int, type);
        QFETCH(int, image);
        QFETCH(int, selectedImage);

        AccountTree tree;
        tree.rebuild([type](AccountTree &t) {
            TreeNode *group = t.appendGroup(u"组"_qs);
            if (type >= 0)
                t.appendEntry(*group, u"项"_qs, type);
        });
        // Logs each picture number the model asks for. It is declared before the model because the
        // model's callback holds a reference to it.
        QList<int> requested;
        AccountTreeModel model(tree, [&requested](int number) {
            requested.append(number);
            return fakeImage(number);
        });
        const TreeNode *node = type >= 0 ? tree.groups()[0]->children()[0].get() : tree.groups()[0].get();
        const QModelIndex index = model.indexOf(node);

        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        QCOMPARE(centreColour(icon, QIcon::Normal), colourOf(image));
        QCOMPARE(centreColour(icon, QIcon::Selected), colourOf(selectedImage));
        QCOMPARE(index.data(AccountTreeModel::SelectedImageRole).toInt(), selectedImage);
        // Each picture is asked for once however often the row is painted.
        index.data(Qt::DecorationRole);
        // The order of requests is left open, so the log is sorted; repeats stay in it. A group
        // must give 0, 1 and a site just 2, so a second request for the same picture makes the
        // lists differ.
        std::sort(requested.begin(), requested.end());
        const QList<int> expected =
            image == selectedImage ? QList<int>{image} : QList<int>{image, selectedImage};
        QCOMPARE(requested, expected);
    }

    void view_showsSelectedImageOnSelectedGroupOnly()
    {
        AccountTree tree;
        fill(tree, u"A: a0"_qs);
        AccountTreeModel model(tree, fakeImage);
        QTreeView view;
        view.setModel(&model);
        view.resize(200, 100);
        view.show();
        const QModelIndex group = model.indexOf(tree.groups()[0].get());

        // Collects every colour across the full width of the row, so the check doesn't depend on
        // where the style places the picture. It grabs anew on each call, which lets it run before
        // and after the selection.
        auto coloursInRow = [&] {
            const QImage image = view.viewport()->grab().toImage();
            const QRect row = view.visualRect(group);
            QSet<QRgb> colours;
            for (int y = row.top(); y <= row.bottom(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y));
            }
            return colours;
        };
        QSet<QRgb> colours = coloursInRow();
        QVERIFY(colours.contains(colourOf(TreeImage::Group).rgb()));
        QVERIFY(!colours.contains(colourOf(TreeImage::GroupSelected).rgb()));

        // In the view's default selection mode, making the row current also selects it, and that
        // is what switches the picture.
        view.setCurrentIndex(group);
        colours = coloursInRow();
        QVERIFY(colours.contains(colourOf(TreeImage::GroupSelected).rgb()));
        QVERIFY(!colours.contains(colourOf(TreeImage::Group).rgb()));
    }

    void nodes_areEditableOnlyWhileRenameIsAllowed()
    {
        AccountTree tree;
        fill(tree, startLayout);
        AccountTreeModel model(tree, fakeImage);
        const QModelIndex group = model.index(0, 0);
        const QModelIndex entry = model.index(1, 0, group);
        // Editing has to be switched on explicitly: a new model refuses it for groups and entries
        // alike.
        for (const QModelIndex &index : {group, entry})
            QVERIFY(!(model.flags(index) & Qt::ItemIsEditable));
        model.setRenameAllowed(true);
        for (const QModelIndex &index : {group, entry})
            QVERIFY(model.flags(index) & Qt::ItemIsEditable);
        // The permission must be revocable too, not just granted once; indexes obtained earlier
        // see the new state at once.
        model.setRenameAllowed(false);
        QVERIFY(!(model.flags(entry) & Qt::ItemIsEditable));
    }

    void setData_handsNameToHandler_andNameChangesOnlyThroughTree_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<bool>("handlerCalled");
        QTest::addColumn<QString>("layout");
        QTest::newRow("accepted") << true << int(Qt::EditRole) << true << true
                                  << u"A: a0, 新名, a2; B: b0, b1; C: "_qs;
        QTest::newRow("refused by handler") << true << int(Qt::EditRole) << false << true << startLayout;
        // The handler would accept here, yet it must not even be asked, so the permission is
        // checked before the name is handed over.
        QTest::newRow("rename not allowed") << false << int(Qt::EditRole) << true << false << startLayout;
        QTest::newRow("not the edit role") << true << int(Qt::DisplayRole) << true << false << startLayout;
    }

    void setData_handsNameToHandler_andNameChangesOnlyThroughTree()
    {
        QFETCH(bool, allowed);
        QFETCH(int, role);
        QFETCH(bool, accepts);
        QFETCH(bool, handlerCalled);
        QFETCH(QString, layout);

        AccountTree tree;
        fill(tree, startLayout);
        AccountTreeModel model(tree, fakeImage);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<std::pair<TreeNode *, QString>> calls;
        // Plays the window's part: it decides, and it alone renames through the tree. The model
        // passes the name on and shows the new one after the tree reports the change.
        model.setRenameHandler([&](TreeNode &node, const QString &name) {
            calls.append({&node, name});
            if (accepts)
                tree.rename(node, name);
            return accepts;
        });
        model.setRenameAllowed(allowed);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        TreeNode *a1 = find(tree, u"a1"_qs);

        // setData() succeeds only if the handler was reached and agreed. For the display role the
        // first two flags are true, but the handler isn't called, so false is expected.
        QCOMPARE(model.setData(model.indexOf(a1), u"新名"_qs, role), allowed && accepts && handlerCalled);

        QCOMPARE(calls.size(), handlerCalled ? 1 : 0);
        if (handlerCalled)
            QCOMPARE(calls[0], std::pair(a1, u"新名"_qs));
        QCOMPARE(describe(model), layout);
        // Exactly one dataChanged, the one that follows the tree's rename. A second from setData()
        // itself would fail here.
        QCOMPARE(changed.size(), layout == startLayout ? 0 : 1);
    }

    void dropAcceptance_followsNodeLevels_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("accepted");
        const int move = Qt::MoveAction;
        // A row of -1 means the drop is on the target itself; 0 or more means a gap between the
        // target's children. An empty target name gives an invalid parent, which is the view's
        // empty space.
        QTest::newRow("entry on its own group") << "a0"
                                                << "A" << -1 << move << true;
        QTest::newRow("entry on another group") << "a0"
                                                << "C" << -1 << move << true;
        QTest::newRow("entry on entry of its group") << "a2"
                                                     << "a0" << -1 << move << true;
        QTest::newRow("entry on entry of another group") << "a0"
                                                         << "b1" << -1 << move << true;
        // A group may be dropped on another group but not on an entry, not even one of its own;
        // entries may go on either level.
        QTest::newRow("group on group") << "C"
                                        << "A" << -1 << move << true;
        QTest::newRow("group on entry") << "A"
                                        << "b0" << -1 << move << false;
        QTest::newRow("group on its own entry") << "A"
                                                << "a1" << -1 << move << false;
        QTest::newRow("entry on empty space") << "a0"
                                              << "" << -1 << move << false;
        QTest::newRow("group on empty space") << "B"
                                              << "" << -1 << move << false;
        // Gaps between rows are refused although the same target would take the entry directly.
        QTest::newRow("entry between entries") << "a0"
                                               << "B" << 1 << move << false;
        QTest::newRow("group between groups") << "C"
                                              << "" << 1 << move << false;
        QTest::newRow("copy instead of move") << "a0"
                                              << "B" << -1 << int(Qt::CopyAction) << false;
    }

    void dropAcceptance_followsNodeLevels()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(int, row);
        QFETCH(int, action);
        QFETCH(bool, accepted);

        AccountTree tree;
        fill(tree, startLayout);
        AccountTreeModel model(tree, fakeImage);
        TreeNode *draggedNode = find(tree, dragged);
        // mimeData() hands a new object to its caller, so each test must own and delete it.
        std::unique_ptr<QMimeData> data(model.mimeData({model.indexOf(draggedNode)}));
        QVERIFY(data);
        QCOMPARE(model.draggedNode(data.get()), draggedNode);
        const QModelIndex parent = model.indexOf(find(tree, target));

        QCOMPARE(model.canDropMimeData(data.get(), Qt::DropAction(action), row, -1, parent), accepted);
    }

    void draggedNode_isFoundOnlyWhileNoNodeHasLeftTheTree()
    {
        AccountTree tree;
        fill(tree, startLayout);
        AccountTreeModel model(tree, fakeImage);
        const QModelIndex target = model.indexOf(find(tree, u"B"_qs));

        // Three kinds of data that hold no node of this tree: text that merely looks like a node's
        // name, the right type with content too short to be an entry, and a drag from another
        // model whose tree has the same names.
        QMimeData foreign;
        foreign.setText(u"a0"_qs);
        QVERIFY(!model.canDropMimeData(&foreign, Qt::MoveAction, -1, -1, target));
        QMimeData garbled;
        garbled.setData(AccountTreeModel::nodeMimeType(), "\x01");
        QVERIFY(!model.canDropMimeData(&garbled, Qt::MoveAction, -1, -1, target));
        AccountTree otherTree;
        fill(otherTree, startLayout);
        AccountTreeModel otherModel(otherTree, fakeImage);
        std::unique_ptr<QMimeData> fromOtherModel(
            otherModel.mimeData({otherModel.indexOf(find(otherTree, u"a0"_qs))}));
        QVERIFY(!model.canDropMimeData(fromOtherModel.get(), Qt::MoveAction, -1, -1, target));

        // A node that moved is still the same node.
        TreeNode *a0 = find(tree, u"a0"_qs);
        std::unique_ptr<QMimeData> moved(model.mimeData({model.indexOf(a0)}));
        // Moving keeps the node object, so data taken before the move still finds it in its new
        // group.
        tree.move(*a0, find(tree, u"C"_qs), 0);
        QCOMPARE(model.draggedNode(moved.get()), a0);

        // A removed node is refused even when a new one takes its place.
        std::unique_ptr<QMimeData> removed(model.mimeData({model.indexOf(find(tree, u"b1"_qs))}));
        tree.remove(*find(tree, u"b1"_qs));
        // The new b1 has the same name and place, and may even get the freed address, so neither
        // name nor pointer would be enough to recognise the old drag as stale.
        tree.appendEntry(*find(tree, u"B"_qs), u"b1"_qs, imageOf(EntryType::Site));
        QCOMPARE(model.draggedNode(removed.get()), nullptr);
        // a0 is still in the tree, but its data was taken before the removal. Once a node has
        // left, earlier drags are refused as a whole, not just those of the removed node.
        QCOMPARE(model.draggedNode(moved.get()), nullptr);

        // Taken after the removal, so it is valid until the rebuild; the null result is due to the
        // rebuild alone.
        std::unique_ptr<QMimeData> rebuilt(model.mimeData({model.indexOf(find(tree, u"a1"_qs))}));
        fill(tree, startLayout);
        QCOMPARE(model.draggedNode(rebuilt.get()), nullptr);
        QVERIFY(!model.canDropMimeData(rebuilt.get(), Qt::MoveAction, -1, -1,
                                       model.indexOf(find(tree, u"B"_qs))));
    }

    void drop_runsHandlerWithDraggedNodeAndTarget_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("layout");
        // The target's level decides the place: on a group an entry goes last, while on another
        // entry it goes before it.
        QTest::newRow("entry on group becomes its last entry") << "a0"
                                                               << "B" << u"A: a1, a2; B: b0, b1, a0; C: "_qs;
        QTest::newRow("entry on entry goes before it") << "a2"
                                                       << "a0" << u"A: a2, a0, a1; B: b0, b1; C: "_qs;
        QTest::newRow("entry on entry of another group") << "b1"
                                                         << "a1" << u"A: a0, b1, a1, a2; B: b0; C: "_qs;
        QTest::newRow("group on group goes before it") << "C"
                                                       << "A" << u"C: ; A: a0, a1, a2; B: b0, b1"_qs;
        // Going before B is where A already stands, so the handler runs but nothing moves and no
        // signal may fire.
        QTest::newRow("group on the group after it stays") << "A"
                                                           << "B" << startLayout;
        QTest::newRow("group on entry is refused") << "B"
                                                   << "a0" << startLayout;
    }

    void drop_runsHandlerWithDraggedNodeAndTarget()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QString, layout);

        // Declared first so that the directory lasts until the catalogue and the editor using it
        // are gone; it is deleted when the test ends.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Catalogue catalogue(dir.path());
        AccountTree tree;
        fill(tree, startLayout);
        TreeEditor editor(catalogue, tree);
        AccountTreeModel model(tree, fakeImage);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<std::pair<TreeNode *, TreeNode *>> calls;
        // The drop goes through the model to the real editor, so this test covers both together:
        // which nodes are handed over, and where the editor then puts them.
        model.setDropHandler([&](TreeNode &moved, TreeNode *onto) {
            calls.append(std::pair(&moved, onto));
            editor.TreeV1DragDrop(moved, onto);
        });
        TreeNode *draggedNode = find(tree, dragged);
        TreeNode *targetNode = find(tree, target);
        // The expected answer comes from the editor's own rule, which keeps the model's acceptance
        // in step with it. Ask before the drop, while the nodes are still in their old places, and
        // mind the order: target first here, moved node first in TreeV1DragDrop().
        const bool accepted = TreeEditor::TreeV1DragOver(targetNode, draggedNode);
        std::unique_ptr<QMimeData> data(model.mimeData({model.indexOf(draggedNode)}));
        SignalCounter counter(&model);

        // False is expected even when the node has moved. To Qt, true would mean that the data was
        // taken over, and a view could then remove the source row of a move that the tree has
        // already made.
        QVERIFY(!model.dropMimeData(data.get(), Qt::MoveAction, -1, -1, model.indexOf(targetNode)));

        QCOMPARE(calls.size(), accepted ? 1 : 0);
        if (accepted)
            QCOMPARE(calls[0], std::pair(draggedNode, targetNode));
        QCOMPARE(describe(model), layout);
        QCOMPARE(counter.fired(), layout == startLayout ? QString() : u"rowsMoved x1"_qs);
    }

    void dropOnView_movesNodeOnceAndLeavesNothingForTheViewToRemove()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Catalogue catalogue(dir.path());
        AccountTree tree;
        fill(tree, startLayout);
        TreeEditor editor(catalogue, tree);
        AccountTreeModel model(tree, fakeImage);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        int drops = 0;
        model.setDropHandler([&](TreeNode &moved, TreeNode *onto) {
            ++drops;
            editor.TreeV1DragDrop(moved, onto);
        });
        QTreeView view;
        view.setModel(&model);
        // General drag and drop with move as the default, so the events below pass through the
        // view's own handling and not straight to the model.
        view.setDragDropMode(QAbstractItemView::DragDrop);
        view.setDefaultDropAction(Qt::MoveAction);
        // In overwrite mode a drop within an item's rectangle counts as on that item. Otherwise a
        // point near its edge could count as a gap between rows, which the model refuses.
        view.setDragDropOverwriteMode(true);
        view.resize(300, 300);
        view.show();
        // Opens the groups so that the entries are laid out as well and the target's rectangle is
        // the one a user would see.
        view.expandAll();

        const QModelIndex target = model.indexOf(find(tree, u"B"_qs));
        std::unique_ptr<QMimeData> data(model.mimeData({model.indexOf(find(tree, u"a1"_qs))}));
        SignalCounter counter(&model);
        // Qt delivers a drop to the widget that accepted the drag's entry.
        const QPoint onTarget = view.visualRect(target).center();
        QDragEnterEvent enter(onTarget, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        // The view accepts the entering drag on the strength of the data it carries; without that
        // the drop would prove nothing.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(onTarget, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &drop);

        QCOMPARE(drops, 1);
        QCOMPARE(describe(model), u"A: a0, a2; B: b0, b1, a1; C: "_qs);
        // One move and nothing else: a view that also inserted or removed rows would add its own
        // signal to this text.
        QCOMPARE(counter.fired(), u"rowsMoved x1"_qs);
        // An unaccepted drop ends the drag as no move, so the view removes no source row; nor
        // would the model let it.
        QVERIFY(!drop.isAccepted());
        QVERIFY(!model.removeRows(0, 1, model.indexOf(find(tree, u"B"_qs))));
        QCOMPARE(describe(model), u"A: a0, a2; B: b0, b1, a1; C: "_qs);
    }

    void rebuildOfThousandGroups_showsEveryRowInView()
    {
        AccountTree tree;
        // The view first shows and expands a small tree, so the rebuild has to replace rows and
        // expansion state already in use.
        fill(tree, startLayout);
        AccountTreeModel model(tree, fakeImage);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTreeView view;
        view.setModel(&model);
        // Spares the view from measuring thousands of rows one by one.
        view.setUniformRowHeights(true);
        view.resize(300, 400);
        view.show();
        view.expandAll();

        tree.rebuild([](AccountTree &t) {
            for (int g = 0; g < 1000; ++g) {
                TreeNode *group = t.appendGroup(u"组%1"_qs.arg(g));
                for (int e = 0; e < 10; ++e)
                    t.appendEntry(*group, u"项%1-%2"_qs.arg(g).arg(e), imageOf(EntryType::Site));
            }
        });
        // The reset drops the view's expansion state, so the new groups start closed and have to
        // be opened again.
        view.expandAll();

        QCOMPARE(model.rowCount(), 1000);
        int shownRows = 0;
        QModelIndex last;
        // Walks down through the view's visible rows rather than the model's, so entries of a
        // group left closed would be missing from the count.
        for (QModelIndex row = view.model()->index(0, 0); row.isValid(); row = view.indexBelow(row)) {
            ++shownRows;
            last = row;
        }
        // Each group takes 11 rows, its own and those of its ten entries, which makes 11000.
        QCOMPARE(shownRows, 1000 * 11);
        QCOMPARE(last.data().toString(), u"项999-9"_qs);
        view.scrollToBottom();
        QVERIFY(view.viewport()->rect().contains(view.visualRect(last)));
        // The round trip from index to rectangle and back shows that the view's layout agrees with
        // the model right down to the last row.
        QCOMPARE(view.indexAt(view.visualRect(last).center()), last);
    }
};

QTEST_MAIN(TestAccountTreeModel)
#include "tst_account_tree_model.moc"
