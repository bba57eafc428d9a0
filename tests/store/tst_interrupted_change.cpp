// A change of many files with one commit point: a record of its steps finishes it at the next
// start wherever it was cut off, and what staging and cut-off writes leave behind is removed.
#include "change_journal.h"
#include "folder_lock.h"
#include "interrupted_change.h"
#include "store_error.h"
#include "test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

using Kind = ChangeStep::Kind;

// Every file below folder with its content, and every folder, by relative path.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keyed by path and sorted, so two snapshots compare equal only when the same names hold the
    // same bytes, whatever order the walk took.
    QMap<QString, QByteArray> files;
    // Hidden is needed because staging folders, aside folders and records have names that begin
    // with a dot; without it a leftover of theirs would go unnoticed.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        // Folders get a marker in place of content, so one that is empty, or missing, still makes
        // a difference in a comparison.
        files.insert(QDir(folder).relativeFilePath(path),
                     QFileInfo(path).isDir() ? "<folder>" : readBytes(path));
    }
    return files;
}

// The steps of a restore: the present files aside, the staged ones in their place, the aside
// folder under its final name.
const QList<ChangeStep> restoreSteps = {
    {Kind::Rename, "Config.ini", "Backup/.aside/Config.ini"},
    {Kind::Rename, "Config", "Backup/.aside/Config"},
    {Kind::Rename, ".stage/Config.ini", "Config.ini"},
    {Kind::Rename, ".stage/Config", "Config"},
    {Kind::Rename, "Backup/.aside", "Backup/kept"},
};

// Lays out the state just before the first of restoreSteps. The present and the staged files
// differ in content, and the lists in name too (1001 and 1002), so a snapshot shows which of them
// ended up where.
void prepareRestore(const QString &folder)
{
    writeBytes(folder + "/Config.ini", "present");
    QVERIFY(QDir(folder).mkpath("Config"));
    writeBytes(folder + "/Config/1001.ini", "present list");
    QVERIFY(QDir(folder).mkpath(".stage/Config"));
    writeBytes(folder + "/.stage/Config.ini", "restored");
    writeBytes(folder + "/.stage/Config/1002.ini", "restored list");
    // Made beforehand because a rename does not create the parent folder of its target.
    QVERIFY(QDir(folder).mkpath("Backup/.aside"));
}

// The emptied .stage folder remains, but no .stage/intent is listed: comparing with this map also
// proves that finishing removed the record.
const QMap<QString, QByteArray> afterRestore = {
    {"Config.ini", "restored"},
    {"Config", "<folder>"},
    {"Config/1002.ini", "restored list"},
    {"Backup", "<folder>"},
    {"Backup/kept", "<folder>"},
    {"Backup/kept/Config.ini", "present"},
    {"Backup/kept/Config", "<folder>"},
    {"Backup/kept/Config/1001.ini", "present list"},
    {".stage", "<folder>"},
};

// Does one step by hand, as the process did before it was cut off. The leading :: picks the C
// library's function, not this one.
void rename(const QString &folder, const ChangeStep &step)
{
    QCOMPARE(::rename(QFile::encodeName(folder + "/" + step.from).constData(),
                      QFile::encodeName(folder + "/" + step.to).constData()),
             0);
}

} // namespace

class TestInterruptedChange : public QObject
{
    Q_OBJECT

private slots:
    void finishChange_endsAsTheWholeChangeWhereverItWasCut_data()
    {
        QTest::addColumn<int>("stepsDone");
        // The bounds are inclusive, which gives six rows for five steps: 0 is a cut right after
        // the record was written, 5 a cut when all was moved but the record was still there.
        for (int done = 0; done <= restoreSteps.size(); ++done)
            QTest::addRow("after %d steps", done) << done;
    }

    void finishChange_endsAsTheWholeChangeWhereverItWasCut()
    {
        QFETCH(int, stepsDone);
        QTemporaryDir dir;
        prepareRestore(dir.path());
        const QString record = dir.filePath(".stage/intent");
        writeBytes(record, changeRecord(restoreSteps));
        // What is done can't be told from a step's own two paths. After 5 steps Config.ini is
        // present and Backup/.aside/Config.ini is not, just as after 0; the difference is that
        // .stage/Config.ini is gone. Running the first step again there would move the restored
        // file away.
        for (int i = 0; i < stepsDone; ++i)
            rename(dir.path(), restoreSteps[i]);

        QVERIFY(finishChange(record, dir.path()));
        QCOMPARE(snapshot(dir.path()), afterRestore);
        // A missing record gives false and no exception, unlike an empty one, which counts as
        // damaged.
        QVERIFY(!finishChange(record, dir.path())); // nothing is left to do
    }

    void finishChange_makesTheLinksNotYetMade_data()
    {
        QTest::addColumn<int>("linksDone");
        QTest::newRow("none") << 0;
        QTest::newRow("one of two") << 1;
        QTest::newRow("both") << 2;
    }

    void finishChange_makesTheLinksNotYetMade()
    {
        QFETCH(int, linksDone);
        QTemporaryDir dir;
        // A link leaves its source name in place, so here the target shows whether a step was
        // done. Making a link whose target exists fails, so the rows with links already made need
        // those steps passed over.
        const QList<ChangeStep> links = {{Kind::Link, ".a-1", "a"}, {Kind::Link, ".b-1", "b"}};
        writeBytes(dir.filePath(".a-1"), "key a");
        writeBytes(dir.filePath(".b-1"), "key b");
        for (int i = 0; i < linksDone; ++i)
            QCOMPARE(::link(QFile::encodeName(dir.filePath(links[i].from)).constData(),
                            QFile::encodeName(dir.filePath(links[i].to)).constData()),
                     0);
        writeBytes(dir.filePath(".record"), changeRecord(links));
        QVERIFY(finishChange(dir.filePath(".record"), dir.path()));
        QCOMPARE(readBytes(dir.filePath("a")), "key a");
        QCOMPARE(readBytes(dir.filePath("b")), "key b");
        QVERIFY(!QFile::exists(dir.filePath(".record")));
    }

    void commitChange_undoesItsStepsWhenOneFails()
    {
        QTemporaryDir dir;
        prepareRestore(dir.path());
        const QMap<QString, QByteArray> before = snapshot(dir.path());
        QList<ChangeStep> steps = restoreSteps;
        // The list is a copy, so restoreSteps keeps its own target. Three renames come before this
        // step, and undoing them has an order: the new Config.ini must go back to .stage before
        // the present one returns from the aside folder, or it would be overwritten.
        steps[3].to = "missing/Config"; // its folder is not there
        const QString record = dir.filePath("intent");
        QVERIFY_THROWS_EXCEPTION(StoreError, commitChange(record, dir.path(), steps));
        // The record's path lies inside the folder and is not in the earlier snapshot, so equality
        // also means that no record stays behind to be finished later.
        QCOMPARE(snapshot(dir.path()), before);
    }

    void damagedRecords_areRefusedAndMoveNothing_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("empty") << QByteArray();
        // All three fields are there, but without the closing newline Backup/x could be the start
        // of a longer path.
        QTest::newRow("cut in a line") << QByteArray("rename\tConfig.ini\tBackup/x");
        QTest::newRow("unknown step") << QByteArray("copy\tConfig.ini\tx\n");
        QTest::newRow("a field missing") << QByteArray("rename\tConfig.ini\n");
        QTest::newRow("out of the folder") << QByteArray("rename\tConfig.ini\t../stolen\n");
        QTest::newRow("absolute") << QByteArray("rename\t/etc/hostname\tx\n");
        QTest::newRow("empty part") << QByteArray("rename\tConfig.ini\tBackup//x\n");
        // The byte 0xff occurs nowhere in valid UTF-8.
        QTest::newRow("not UTF-8") << QByteArray("rename\tConfig.ini\t\xff\n");
    }

    void damagedRecords_areRefusedAndMoveNothing()
    {
        QFETCH(QByteArray, record);
        QTemporaryDir dir;
        writeBytes(dir.filePath("Config.ini"), "present");
        writeBytes(dir.filePath(".record"), record);
        // Taken with the record in place, so the refused record must itself stay as it was.
        const QMap<QString, QByteArray> before = snapshot(dir.path());
        try {
            finishChange(dir.filePath(".record"), dir.path());
            // Reached whether finishChange returned true or false; only an exception passes.
            QFAIL("a damaged record was run");
        } catch (const StoreError &error) {
            // The text is checked so that a StoreError from some other failure, such as a rename
            // that could not be done, does not pass for a refusal.
            QVERIFY2(error.message().contains("is damaged"), qPrintable(error.message()));
        }
        QCOMPARE(snapshot(dir.path()), before);
    }

    void resolve_removesWhatCutOffWritesLeft()
    {
        QTemporaryDir dir;
        writeBytes(dir.filePath("Config.ini"), "catalogue");
        QVERIFY(QDir(dir.path()).mkpath("Config"));
        QVERIFY(QDir(dir.path()).mkpath("Backup/.2026-12-15.incomplete/Config"));
        QVERIFY(QDir(dir.path()).mkpath("Backup/.2026-12-16-093000-2.incomplete"));
        QVERIFY(QDir(dir.path()).mkpath("Backup/2026-12-14/Config"));
        QVERIFY(QDir(dir.path()).mkpath(".vantrel-change/Config"));
        // Each has a suffix of six letters or digits. That alone does not decide: notes.txt.abcdef
        // in the top folder stays, while Config/1002.TXT.abcdef goes, though no Config/1002.TXT
        // exists beside it.
        const QStringList leftovers = {"Config.ini.aB3dE9", "Config/1001.ini.Zz09xy",
                                       "Config/1002.TXT.abcdef"};
        // Names of the user's that only look alike stay.
        const QStringList kept = {"Config.ini.bak",  "Config.ini.abc",       "notes.txt.abcdef",
                                  "Config/1001.ini", "Config/1003.ini.orig", "Backup/notes.incomplete"};
        for (const QString &name : leftovers + kept)
            writeBytes(dir.filePath(name), "x");

        QCOMPARE(resolveInterruptedChange(dir.path()), QStringList()); // not without the lock
        QVERIFY(QFile::exists(dir.filePath("Config.ini.aB3dE9")));

        // Must live until the calls below are over, since the same call without a lock has just
        // done nothing.
        const FolderLock lock(dir.path());
        QVERIFY(lock.isLocked());
        const QStringList resolved = resolveInterruptedChange(dir.path());
        // Three files, the two hidden .incomplete folders in Backup and .vantrel-change, each
        // folder reported once and not per entry.
        QCOMPARE(resolved.size(), 6);
        for (const QString &line : resolved)
            QVERIFY2(line.startsWith("removed ") && line.endsWith("left by an interrupted write"),
                     qPrintable(line));
        QStringList remaining = snapshot(dir.path()).keys();
        // The lock is still held, so its file is in the snapshot.
        remaining.removeAll(".vantrel.lock");
        // In the order of the map's keys: a dot sorts before a slash, which puts Config.ini.bak
        // ahead of Config/1001.ini.
        QCOMPARE(remaining, QStringList({"Backup", "Backup/2026-12-14", "Backup/2026-12-14/Config",
                                         "Backup/notes.incomplete", "Config", "Config.ini", "Config.ini.abc",
                                         "Config.ini.bak", "Config/1001.ini", "Config/1003.ini.orig",
                                         "notes.txt.abcdef"}));
    }

    void resolve_finishesACommittedChangeAndSaysSo()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(".vantrel-change/Config"));
        writeBytes(dir.filePath(".vantrel-change/Config/1001.ini"), "restored list");
        // This record is what separates a committed change from mere staging: in the test above, a
        // .vantrel-change folder without one is removed. Its paths start from the data folder, not
        // from the folder the record is in.
        writeBytes(dir.filePath(".vantrel-change/intent"),
                   changeRecord({{Kind::Rename, ".vantrel-change/Config", "Config"}}));
        const FolderLock lock(dir.path());
        const QStringList resolved = resolveInterruptedChange(dir.path());
        QCOMPARE(resolved.size(), 2);
        // Finishing has to come before the clean-up, because the list to be moved into place is
        // still inside the folder that gets removed.
        QVERIFY2(resolved[0].startsWith("finished "), qPrintable(resolved[0]));
        QCOMPARE(readBytes(dir.filePath("Config/1001.ini")), "restored list");
        QVERIFY(!QFileInfo::exists(dir.filePath(".vantrel-change")));
    }
};

QTEST_GUILESS_MAIN(TestInterruptedChange)
#include "tst_interrupted_change.moc"
