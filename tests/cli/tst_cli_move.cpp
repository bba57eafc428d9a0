// Moving the data to another user: backup as one user, restore as another, and every password of
// every entry type reads the same; key export and import; archives that are wrong in any way.
#include "cli_run.h"
#include "entry_content.h"
#include "test_files.h"

#include <QDir>
#include <QJsonArray>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Site, General, Bank and Trade, in this order. initTestCase() and the restore test pick entries
// by index, so the order must not change.
const QStringList entries{u"官网"_qs, "QQ", u"工行"_qs, u"淘宝"_qs};
// The line break belongs to it: the whole value goes to standard input as the passphrase's line.
const QByteArray passphrase = "pass phrase 1\n";

// The soft and hard limit of the core file size of a running process.
QStringList coreLimits(qint64 pid)
{
    // Linux lists the limits of a running process here. A process that has already ended has no
    // such file, and the result is then empty.
    QFile limits(u"/proc/%1/limits"_qs.arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : limits.readAll().split('\n')) {
        // The label is 18 characters long, so mid(18) leaves the values. "Max core file size 0
        // unlimited bytes" gives {"0", "unlimited"}, with the unit cut off by mid(0, 2).
        if (line.startsWith("Max core file size"))
            return QString::fromLatin1(line.mid(18)).split(u' ', Qt::SkipEmptyParts).mid(0, 2);
    }
    return {};
}

} // namespace

// initTestCase() saves one entry of each of four types as Alice and backs them up. The other tests
// share that program folder and archive, and most bring a user of their own, whose temporary
// folder serves as home, so that no key is there but what the test puts there. The shared folder
// must keep its entries as saved, since later tests compare against them.
class TestCliMove : public QObject
{
    Q_OBJECT

    QTemporaryDir m_program, m_alice, m_bob;
    // Written once by initTestCase() and only read after that. It lies in Alice's home, so it
    // lives as long as m_alice does.
    QString m_archive;

private slots:
    void initTestCase()
    {
        qputenv("VANTREL_KDF_LIMITS", "min"); // inherited by every vantrel-cli run
        writeCatalogue(m_program.path(), u"[GroupBy]\n0=G\n[Global]\nsign=0\n"_qs);
        Catalogue catalogue(m_program.path());
        AccountTree tree;
        LoadConfig(catalogue, tree);
        // The same folder that a run with m_alice as home takes its keys from, so the passwords
        // saved here can be read by the commands.
        ProtectedValues alice(m_alice.path() + "/vantrel");
        alice.userKey().allowNewKey();
        EntryStore store(catalogue, alice);
        TreeNode &group = *tree.groups()[0];
        // A site has its passwords in fixed slots of this list, and each of the four gets a
        // different value, so that mixed-up slots would show. Slot 11 comes out as "SqlPas" in the
        // restore test. One password is not ASCII, to catch a loss of encoding.
        SiteFields site(13);
        site[2] = "rdp-pw";
        site[5] = u"域密码"_qs;
        site[8] = "ftp-pw";
        site[11] = "sql-pw";
        store.SaveEntry(tree, *tree.appendEntry(group, entries[0], imageOf(EntryType::Site), false),
                        EntryType::Site, {site, {}, u"备注"_qs});
        // Two records with different numbers of passwords set apart the records themselves: the
        // tests below look for "mail-pw" in the second one.
        store.SaveEntry(
            tree, *tree.appendEntry(group, entries[1], imageOf(EntryType::General), false),
            EntryType::General,
            {{}, {{u"QQ号"_qs, 5, {"10001", "qq-pw", ""}}, {"mail", 4, {"a@b", "mail-pw", "x"}}}, {}});
        // Three different passwords in one record, with empty fields between them, so that a shift
        // by one field would be noticed.
        store.SaveEntry(
            tree, *tree.appendEntry(group, entries[2], imageOf(EntryType::Bank), false), EntryType::Bank,
            {{}, {{u"工行"_qs, 3, {"6222", "", "card-pw", "net", "login-pw", "pay-pw", "", ""}}}, {}});
        store.SaveEntry(
            tree, *tree.appendEntry(group, entries[3], imageOf(EntryType::Trade), false), EntryType::Trade,
            {{}, {{u"淘宝"_qs, 15, {"me", "tb-pw", "pay", "pay-login", "pay-pw", "", "", ""}}}, {}});

        m_archive = m_alice.filePath("data.archive");
        const Run backup = runCli(m_program.path(), m_alice.path(), {"backup", m_archive}, passphrase);
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
        // The archive is for its owner alone to read and write.
        QCOMPARE(fileMode(m_archive), 0600);
    }

    void restoredData_readsTheSameForAnotherUser()
    {
        const QString restored = m_bob.filePath("program");
        // The program folder of the run is still Alice's. Where the data goes is decided by the
        // last argument of restore.
        const Run restore =
            runCli(m_program.path(), m_bob.path(), {"restore", m_archive, restored}, passphrase);
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
        // Alice reads the original folder with her own keys, Bob the restored one with what
        // restore put into his home. Equal JSON means that names, accounts, notes and passwords
        // all came through. Bob's error output must be empty too, so that a warning does not pass
        // unseen.
        for (const QString &entry : entries) {
            const Run asAlice = runCli(m_program.path(), m_alice.path(), {"show", entry, "--show-protected"});
            const Run asBob = runCli(restored, m_bob.path(), {"show", entry, "--show-protected"});
            QCOMPARE(asAlice.exitCode, 0);
            QCOMPARE(asBob.err, QString());
            QCOMPARE(asBob.json(), asAlice.json());
        }
        // What was compared is the passwords, not their stored forms.
        const QJsonObject site =
            runCli(restored, m_bob.path(), {"show", entries[0], "--show-protected"}).json();
        QCOMPARE(site["fields"]["SqlPas"].toString(), "sql-pw");
        const QJsonObject bank =
            runCli(restored, m_bob.path(), {"show", entries[2], "--show-protected"}).json();
        QCOMPARE(bank["records"][0]["fields"]["支密"].toString(), "pay-pw");
    }

    // Unlike a restore, this moves the keys alone: Carol reads the very folder that Alice uses.
    void keyImport_letsAnotherUserReadTheFolder()
    {
        QTemporaryDir carol;
        const QString keys = m_alice.filePath("keys.backup");
        QCOMPARE(runCli(m_program.path(), m_alice.path(), {"key", "export", keys}, passphrase).exitCode, 0);
        QCOMPARE(runCli(m_program.path(), carol.path(), {"check"}).exitCode, 1); // the key is missing
        const Run import = runCli(m_program.path(), carol.path(), {"key", "import", keys}, passphrase);
        QVERIFY2(import.exitCode == 0, qPrintable(import.err));
        // Each key's line tells what became of it, and "added" shows that the key was new to Carol
        // and not already there.
        QVERIFY(import.out.endsWith(": added\n"));
        const Run show = runCli(m_program.path(), carol.path(), {"show", "QQ", "--show-protected"});
        QCOMPARE(show.json()["records"][1]["fields"]["密码"].toString(), "mail-pw");
        // The same check gave 1 before the import, so the imported key is what made the
        // difference.
        QCOMPARE(runCli(m_program.path(), carol.path(), {"check"}).exitCode, 0);
    }

    void wrongArchives_areRefusedAndWriteNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        const QByteArray archive = readBytes(m_archive);
        QByteArray damaged = archive;
        // Flips a single bit in the middle of the file, leaving its start and its length as they
        // were. The file is still recognised as an archive, and the damage has to be found further
        // in.
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x40);
        QTest::newRow("wrong passphrase")
            << archive << QByteArray("not it\n") << "The passphrase does not open this Vantrel data archive";
        QTest::newRow("damaged") << damaged << passphrase << "or the file is damaged";
        // The blank after \x01 ends the hex escape. Letters such as "a" right behind it would be
        // read as further hex digits.
        QTest::newRow("a key backup") << QByteArray("VANTREL-KEYS\n\x01 and more") << passphrase
                                      << "This is not a Vantrel data archive";
        QTest::newRow("no passphrase") << archive << QByteArray() << "the passphrase is empty";
    }
    void wrongArchives_areRefusedAndWriteNothing()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        QTemporaryDir dave;
        const QString path = dave.filePath("given");
        writeBytes(path, file);
        const QString target = dave.filePath("program");
        const Run run = runCli(m_program.path(), dave.path(), {"restore", path, target}, input);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Dave's folder is both the home and the parent of the target, so one listing shows a
        // program folder, a key folder or a hidden temporary file that should not be there.
        QCOMPARE(QDir(dave.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"given"});
    }

    // Its memory holds decrypted passwords: like the window program, it leaves no core dump. Seen
    // while it waits for the passphrase, which it reads after the start of its work.
    void noCoreDumpWhileItWorks()
    {
        // A child inherits the limits of this process. With a hard limit of 0 it would show "0",
        // "0" whether or not it did anything itself.
        rlimit own{};
        QCOMPARE(getrlimit(RLIMIT_CORE, &own), 0);
        if (own.rlim_max == 0)
            QSKIP("Core dumps are off for good here already: the test could not tell.");
        QProcess cli;
        // No passphrase is written, so the command stays at its prompt for as long as the test
        // needs to look at it.
        startCli(cli, m_program.path(), m_alice.path(), {"backup", m_alice.filePath("waiting.archive")});
        QVERIFY(cli.waitForStarted());
        // A failing check returns from the test at once. The guard then ends the waiting process,
        // which would otherwise still be running when its QProcess is destroyed.
        const auto stop = qScopeGuard([&cli] {
            cli.kill();
            cli.waitForFinished();
        });
        // Asked again and again for up to 20 seconds, because a process that has just started may
        // not have lowered its limits yet.
        QTRY_COMPARE_WITH_TIMEOUT(coreLimits(cli.processId()), QStringList({"0", "0"}), 20000);
        // End of input releases the command from its wait. It gets no passphrase, so only its
        // ending is checked and not its exit code.
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished(60000));
    }

    // A list that cannot be read may hold passwords: an archive without their keys would not open
    // them anywhere, so none is written.
    void backup_refusesDataItCannotRead()
    {
        QTemporaryDir program;
        // The list's path is one from Windows. The error is expected to name Config/1001.ini in
        // the program folder, so the file is looked for there and not at the old place.
        writeCatalogue(program.path(),
                       "[GroupBy]\n0=G\n[G]\n0=QQ\n[QQ]\nImg=4\nList=C:\\old\\Config\\1001.ini\n");
        QVERIFY(QDir(program.path()).mkpath("Config/1001.ini")); // a folder where the list should be
        const QString archive = program.filePath("out.archive");
        const Run run = runCli(program.path(), m_alice.path(), {"backup", archive}, passphrase);
        QCOMPARE(run.exitCode, 2);
        // The message must name both the entry and the file, for the user to find what is in the
        // way.
        QVERIFY2(run.err.startsWith("vantrel-cli: The data was not archived: entry \"QQ\"") &&
                     run.err.contains(program.filePath("Config/1001.ini")),
                 qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(archive));
    }

    // A restore that fails halfway leaves the folder without data, so that it can be tried again.
    void restore_failedHalfway_leavesNoDataAndMayBeTriedAgain()
    {
        const QString strace = QStandardPaths::findExecutable("strace");
        if (strace.isEmpty() || QProcess::execute(strace, {"-qq", "-o", "/dev/null", "true"}) != 0)
            QSKIP("strace cannot trace here");
        QTemporaryDir frank;
        const QString target = frank.filePath("program");
        // The target exists beforehand and is empty, which restore accepts, so the listing after
        // the failure can be compared with an empty one.
        QVERIFY(QDir().mkpath(target));
        // when=2 lets the first rename through and fails the second with EIO. By then something is
        // already in place, which the restore has to take back.
        const Run failed = runCli(m_program.path(), frank.path(), {"restore", m_archive, target}, passphrase,
                                  {strace, "-f", "-qq", "-o", "/dev/null", "-e",
                                   "inject=rename,renameat,renameat2:error=EIO:when=2"});
        QCOMPARE(failed.exitCode, 2);
        QVERIFY2(failed.err.startsWith("vantrel-cli: Cannot create file") &&
                     failed.err.endsWith("Input/output error"),
                 qPrintable(failed.err));
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        // The keys must not stay behind either.
        QVERIFY(!QFileInfo::exists(frank.filePath("vantrel")));

        // The same command without strace. As a folder that is not empty is refused, success here
        // also shows that nothing was left in the target.
        const Run retried =
            runCli(m_program.path(), frank.path(), {"restore", m_archive, target}, passphrase);
        QVERIFY2(retried.exitCode == 0, qPrintable(retried.err));
        const Run show = runCli(target, frank.path(), {"show", "QQ", "--show-protected"});
        QCOMPARE(show.json()["records"][1]["fields"]["密码"].toString(), "mail-pw");
    }

    // A key folder that cannot be read is no missing key: the user is told what is wrong with it.
    void unreadableKeyFolder_isReportedAsSuch()
    {
        QTemporaryDir grace;
        const QString keys = grace.filePath("vantrel");
        QVERIFY(QDir().mkpath(keys));
        // The number is hexadecimal, one digit each for owner, user, group and others in Qt's
        // flags. 0x7777 gives all of them full access, which is mode 0777 on disk.
        QVERIFY(QFile::setPermissions(keys, QFile::Permissions(0x7777)));
        const Run run = runCli(m_program.path(), grace.path(), {"add-record", "QQ"}, R"({"帐号": "1"})");
        QCOMPARE(run.exitCode, 2);
        // Compares the whole text, so an added line about a missing key would fail the test as
        // well.
        QCOMPARE(run.err, "vantrel-cli: The key folder " + keys + " is not private to this user");
    }

    void restore_refusesAFolderThatIsNotEmpty()
    {
        QTemporaryDir erin;
        // The target is the home folder itself, and this file alone makes it not empty.
        writeBytes(erin.filePath("notes.txt"), "mine");
        const Run run =
            runCli(m_program.path(), erin.path(), {"restore", m_archive, erin.path()}, passphrase);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("is not empty"), qPrintable(run.err));
        // The refusal has to come before the first write, or the data would be mixed with the
        // user's own files.
        QVERIFY(!QFileInfo::exists(erin.filePath("Config.ini")));
    }
};

QTEST_GUILESS_MAIN(TestCliMove)
#include "tst_cli_move.moc"
