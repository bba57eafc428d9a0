// Test helper: saves entries and reorders the tree in a loop until it is killed, so that a test
// can check what a kill at any moment leaves on disk. Usage: crash_worker DIR SEED
#include "entry_content.h"
#include "tree_editor.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

using namespace vantrel;

// The content of every version of an entry: all of a file comes from one version.
QList<EntryRecord> recordsOf(int version)
{
    QList<EntryRecord> records;
    for (int i = 0; i < 200; ++i)
        records.append(
            {QString("r%1").arg(i), 3, {QString("v%1").arg(version), "", "pin", "", "", "", "", ""}});
    return records;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 3)
        return 2;
    const QString folder = app.arguments()[1];
    QRandomGenerator random(app.arguments()[2].toUInt());
    Catalogue catalogue(folder);
    ProtectedValues protection(folder + "/key");
    protection.userKey().allowNewKey();
    EntryStore store(catalogue, protection);
    AccountTree tree;
    LoadConfig(catalogue, tree);
    TreeEditor editor(catalogue, tree);
    std::vector<TreeNode *> entries;
    tree.forEachNode([&](const TreeNode &node) {
        if (node.level() == 1)
            entries.push_back(const_cast<TreeNode *>(&node));
    });

    for (int version = int(random.bounded(1000));; ++version) {
        TreeNode &entry = *entries[random.bounded(int(entries.size()))];
        store.SaveEntry(tree, entry, EntryType::Bank,
                        {{}, recordsOf(version), QString("memo v%1 ").arg(version) + QString(4000, u'x')});
        TreeNode &moved = *entries[random.bounded(int(entries.size()))];
        TreeNode *target = entries[random.bounded(int(entries.size()))];
        if (random.bounded(3) == 0)
            target = target->parent();
        editor.TreeV1DragDrop(moved, target);
        std::fputs(".", stdout);
        std::fflush(stdout);
    }
}
