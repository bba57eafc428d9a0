// A process killed at any moment while it saves entries and reorders the tree leaves every file
// whole: the old content or the new, never a mixture or a cut.
#include "entry_content.h"
#include "test_files.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace vantrel;
using namespace vantrel::test;

namespace {

const QStringList groups = {"G0", "G1", "G2"};
const QStringList entryNames = {"e0", "e1", "e2", "e3", "e4", "e5"};

void prepare(const QString &folder)
{
    QString text = "[GroupBy]\n0=G0\n1=G1\n2=G2\n";
    for (int g = 0; g < 3; ++g)
        text += QString("[G%1]\n0=e%2\n1=e%3\n").arg(g).arg(2 * g).arg(2 * g + 1);
    for (const QString &entry : entryNames)
        text += "[" + entry + "]\nImg=3\n";
    writeCatalogue(folder, text);
}

// Everything on disk is a state some operation completed.
void verifyWhole(const QString &folder)
{
    Catalogue catalogue(folder);
    AccountTree tree;
    QVERIFY(LoadConfig(catalogue, tree));
    QStringList seenGroups, seenEntries;
    tree.forEachNode([&](const TreeNode &node) {
        (node.level() == 0 ? seenGroups : seenEntries) << node.name();
        if (node.level() == 1)
            QCOMPARE(node.entryType(), EntryType::Bank);
    });
    seenGroups.sort();
    seenEntries.sort();
    QCOMPARE(seenGroups, groups);
    QCOMPARE(seenEntries, entryNames);

    ProtectedValues protection(folder + "/key");
    EntryStore store(catalogue, protection);
    for (const QString &entry : entryNames) {
        const EntryContent content = store.LoadEntry(entry, EntryType::Bank);
        if (content.records.isEmpty())
            continue; // never saved, or its first list file not yet in the catalogue
        QCOMPARE(content.records.size(), 200);
        const QString version = content.records.first().SubItems.first();
        for (const EntryRecord &record : content.records) {
            QCOMPARE(record.SubItems.first(), version);
            QCOMPARE(record.SubItems[2], "pin");
        }
        QVERIFY(content.memo);
        QVERIFY(content.memo->startsWith("memo v"));
        QCOMPARE(content.memo->size(), content.memo->lastIndexOf(' ') + 1 + 4000);
    }
}

} // namespace

class TestCrashConsistency : public QObject
{
    Q_OBJECT

private slots:
    void killedAtAnyMomentLeavesWholeFiles()
    {
        QTemporaryDir dir;
        prepare(dir.path());
        QRandomGenerator random(20121);
        int killedWhileBusy = 0;
        for (int round = 0; round < 300; ++round) {
            QProcess worker;
            worker.start(CRASH_WORKER, {dir.path(), QString::number(round)});
            QVERIFY(worker.waitForStarted());
            QVERIFY(worker.waitForReadyRead(30000)); // at least one save and drop done
            QTest::qSleep(int(random.bounded(40)));
            ::kill(pid_t(worker.processId()), SIGKILL);
            worker.waitForFinished();
            QCOMPARE(worker.exitStatus(), QProcess::CrashExit);
            killedWhileBusy += worker.readAllStandardError().isEmpty() ? 1 : 0;
            verifyWhole(dir.path());
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QString("after kill %1").arg(round)));
        }
        QCOMPARE(killedWhileBusy, 300); // the worker never failed by itself
    }
};

QTEST_APPLESS_MAIN(TestCrashConsistency)
#include "tst_crash_consistency.moc"
