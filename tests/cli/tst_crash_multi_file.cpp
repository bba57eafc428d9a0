// Every change of many files, killed at each rename, link and unlink it makes: the next commands
// find every folder as it was before or as it is after the change, and the change then succeeds.
// The system calls are listed by strace from a whole run, then each one in turn kills the command.
#include "cli_run.h"
#include "data_archive.h"
#include "entry_content.h"
#include "key_backup.h"
#include "test_files.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

const QByteArray passphrase = "pass phrase\n";
const QString catalogueText =
    u"[GroupBy]\n0=A\n[A]\n0=QQ\n1=Mail\n[QQ]\nImg=4\nList=C:\\old\\Config\\1001.ini\n[Mail]\nImg=4\n"_qs;
const QByteArray listText = u"[0]\r\n名称=QQ号\r\n帐号=10001\r\n"_qs.toUtf8();

// What a kill may stop at.
const QStringList watchedCalls = {"rename", "renameat", "renameat2", "link", "linkat", "unlink", "unlinkat"};

using Snapshot = QMap<QString, QByteArray>;

// Every file and folder below root but those left out, with the contents of files, root itself in
// them as ROOT. The names a restore gives the present state carry the time, and the lock file is
// nobody's data.
Snapshot snapshotOf(const QString &root, const QStringList &leftOut)
{
    static const QRegularExpression moment(QStringLiteral("\\d{4}-\\d{2}-\\d{2}-\\d{6}(-\\d+)?"));
    Snapshot files;
    QDirIterator walk(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        QString relative = QDir(root).relativeFilePath(path);
        if (relative == u".vantrel.lock" || leftOut.contains(relative.section(u'/', 0, 0)))
            continue;
        relative.replace(moment, QStringLiteral("MOMENT"));
        // A new data file is named in the catalogue by its full path, which differs by copy.
        files.insert(relative, QFileInfo(path).isDir()
                                   ? QByteArray("<folder>")
                                   : readBytes(path).replace(QFile::encodeName(root), "ROOT"));
    }
    return files;
}

// A folder that a change leaves as before or as after, as a whole.
struct Watched
{
    QString folder; // below the work folder
    QStringList leftOut = {};
};

// A command and the folders it changes.
struct Scenario
{
    QStringList arguments;
    QByteArray input;
    QList<Watched> watched = {{"program"}, {"home/vantrel"}};
};

class Workspace
{
public:
    explicit Workspace(const QString &from)
    {
        QVERIFY(m_dir.isValid());
        QCOMPARE(QProcess::execute("cp", {"-a", from + "/.", m_dir.path()}), 0);
    }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    Run cli(const QStringList &arguments, const QByteArray &input = {}, const QStringList &wrapper = {}) const
    {
        QStringList inWork = arguments;
        inWork.replaceInStrings(QStringLiteral("PROGRAM"), path("program"));
        return runCli(path("program"), path("home"), inWork, input, wrapper);
    }
    QList<Snapshot> snapshots(const Scenario &scenario) const
    {
        QList<Snapshot> all;
        for (const Watched &watched : scenario.watched)
            all.append(snapshotOf(path(watched.folder), watched.leftOut));
        return all;
    }

private:
    QTemporaryDir m_dir;
};

UserKey::Member randomKey(qint64 madeAtMs)
{
    QByteArray bytes(UserKey::Size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), UserKey::Size / 4);
    return {UserKey::idOf(bytes), bytes, QDateTime::fromMSecsSinceEpoch(madeAtMs, Qt::UTC)};
}

// A program folder whose two lists hold passwords under two keys, with the day's backup made.
// The program folder of a command is "PROGRAM" in its arguments.
void writeFolderWithTwoKeys(const QString &program, const QString &keyFolder)
{
    writeCatalogue(program, catalogueText);
    QVERIFY(QDir(program).mkpath("Config"));
    writeBytes(program + "/Config/1001.ini", listText);
    Catalogue catalogue(program);
    AccountTree tree;
    LoadConfig(catalogue, tree);
    // The ring's own key protects one entry; a key brought in from elsewhere (it only reads) the
    // other.
    ProtectedValues protection(keyFolder);
    protection.userKey().allowNewKey();
    EntryStore store(catalogue, protection);
    const auto &entries = tree.groups()[0]->children();
    store.SaveEntry(tree, *entries[0], EntryType::General, {{}, {{"QQ", 5, {"1", "older-pw", ""}}}, {}});
    QTemporaryDir elsewhere;
    ProtectedValues other(elsewhere.filePath("keys"));
    other.userKey().allowNewKey();
    EntryStore otherStore(catalogue, other);
    otherStore.SaveEntry(tree, *entries[1], EntryType::General,
                         {{}, {{"mail", 4, {"a@b", "newer-pw", ""}}}, {}});
    QCOMPARE(protection.userKey().addAll(other.userKey().members()).size(), 1);
}

} // namespace

class TestCrashMultiFile : public QObject
{
    Q_OBJECT

    QString m_strace;
    QTemporaryDir m_sources; // archives and key backups the commands read

    // The rename, link and unlink calls of a whole run, in order.
    void listCalls(const Workspace &work, const Scenario &scenario, QList<TracedCall> &calls)
    {
        const QString log = work.path("strace.log");
        const Run run =
            work.cli(scenario.arguments, scenario.input,
                     {m_strace, "-f", "-qq", "-o", log, "-e", "trace=" + watchedCalls.join(u',')});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        calls = tracedCalls(readBytes(log), watchedCalls);
        QFile::remove(log);
    }

    // The template of one scenario: a work folder with "program" and "home" in it.
    void prepare(const QString &name, const QString &work, Scenario &scenario)
    {
        const QString program = work + "/program";
        const QString home = work + "/home";
        QVERIFY(QDir().mkpath(program) && QDir().mkpath(home));
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        if (name == "the day's first write" || name == "restore DATE")
            writeFolderWithTwoKeys(program, home + "/vantrel");
        if (name == "the day's first write") {
            QVERIFY(QDir(program + "/Backup").removeRecursively());
            scenario.arguments = {"add-group", "B"};
            // The backup is made whole before the write: a kill between the two leaves the data
            // as before and the backup as after.
            scenario.watched = {{"program", {"Backup"}}, {"program/Backup"}, {"home/vantrel"}};
        } else if (name == "a list save") {
            // Without passwords: a password is encrypted with a new nonce at every save, and the
            // files compared must come out the same.
            writeCatalogue(program, catalogueText);
            QVERIFY(QDir(program).mkpath("Config"));
            writeBytes(program + "/Config/1001.ini", listText);
            QCOMPARE(runCli(program, home, {"add-group", "B"}).exitCode, 0); // the day's backup
            scenario.arguments = {"add-record", "QQ"};
            scenario.input = u"{\"名称\": \"QQ号\", \"帐号\": \"2\"}"_qs.toUtf8();
        } else if (name == "import-csv") {
            // Without passwords, as for a list save: the new lists must come out the same.
            writeCatalogue(program, catalogueText);
            QCOMPARE(runCli(program, home, {"add-group", "B"}).exitCode, 0); // the day's backup
            const QString csv = m_sources.filePath("chrome.csv");
            writeBytes(csv, "name,url,username,password,note\r\na,https://a.example,u1,,\"two\r\nlines\"\r\n"
                            "b,https://b.example,u2,,\r\n");
            scenario.arguments = {"import-csv", csv, "--group", "A"};
        } else if (name == "restore DATE") {
            QCOMPARE(runCli(program, home, {"add-group", "B"}).exitCode, 0);
            QCOMPARE(runCli(program, home, {"rm", "QQ"}).exitCode, 0);
            scenario.arguments = {"restore", today};
        } else if (name == "restore FILE DIR") {
            QTemporaryDir source;
            writeFolderWithTwoKeys(source.path(), source.filePath("keys"));
            Catalogue catalogue(source.path(), Catalogue::Use::ReadOnly);
            const ProtectedValues protection(source.filePath("keys"));
            const QString archive = m_sources.filePath("data.archive");
            QCOMPARE(writeDataArchive(catalogue, protection, archive, "pass phrase").keyIds.size(), 2);
            scenario.arguments = {"restore", archive, "PROGRAM"};
            scenario.input = passphrase;
        } else if (name == "key import") {
            UserKey ring(m_sources.filePath("ring"));
            QVERIFY(ring.add(randomKey(1'700'000'000'000)));
            QVERIFY(ring.add(randomKey(1'700'000'000'001)));
            const QString backup = m_sources.filePath("keys.backup");
            exportKeys(ring, backup, "pass phrase");
            scenario.arguments = {"key", "import", backup};
            scenario.input = passphrase;
        }
    }

private slots:
    void initTestCase()
    {
        qputenv("VANTREL_KDF_LIMITS", "min"); // inherited by every vantrel-cli run
        m_strace = QStandardPaths::findExecutable("strace");
        if (m_strace.isEmpty() || QProcess::execute(m_strace, {"-qq", "-o", "/dev/null", "true"}) != 0)
            QSKIP("strace cannot trace here");
    }

    void killedAtEachRenameLinkOrUnlink_endsBeforeOrAfter_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"the day's first write", "a list save", "import-csv", "restore DATE",
                                 "restore FILE DIR", "key import"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }

    void killedAtEachRenameLinkOrUnlink_endsBeforeOrAfter()
    {
        QFETCH(QString, name);
        QTemporaryDir templateDir;
        Scenario scenario;
        prepare(name, templateDir.path(), scenario);

        const Workspace whole(templateDir.path());
        const QList<Snapshot> before = whole.snapshots(scenario);
        QList<TracedCall> calls;
        listCalls(whole, scenario, calls);
        const QList<Snapshot> after = whole.snapshots(scenario);
        QVERIFY(before != after);
        QVERIFY(!calls.isEmpty());
        QStringList names;
        for (const TracedCall &call : std::as_const(calls))
            names << call.name;
        qInfo("%s: killed at each of %s", qPrintable(name), qPrintable(names.join(u' ')));

        for (const TracedCall &call : calls) {
            const QString where = QString("killed at %1 #%2").arg(call.name).arg(call.occurrence);
            const Workspace work(templateDir.path());
            const QString kill = QString("inject=%1:signal=KILL:when=%2").arg(call.name).arg(call.occurrence);
            const Run killed = work.cli(scenario.arguments, scenario.input,
                                        {m_strace, "-f", "-qq", "-o", "/dev/null", "-e", kill});
            QVERIFY2(killed.exitCode != 0, qPrintable(where));

            // The next commands resolve what the kill left: the data folder's and the key ring's.
            const Run tree = work.cli({"tree"});
            QVERIFY2(tree.exitCode == 0, qPrintable(where + ": " + tree.err));
            const Run keys = work.cli({"key", "list"});
            QVERIFY2(keys.exitCode == 0, qPrintable(where + ": " + keys.err));
            const QList<Snapshot> found = work.snapshots(scenario);
            bool unfinished = false;
            for (qsizetype i = 0; i < found.size(); ++i) {
                if (found[i] != after[i]) {
                    QVERIFY2(found[i] == before[i], qPrintable(where + ": " + scenario.watched[i].folder +
                                                               " is neither as before nor as after: " +
                                                               QStringList(found[i].keys()).join(", ")));
                    unfinished = true;
                }
            }
            if (unfinished) {
                const Run again = work.cli(scenario.arguments, scenario.input);
                QVERIFY2(again.exitCode == 0, qPrintable(where + ", then again: " + again.err));
                QVERIFY2(work.snapshots(scenario) == after, qPrintable(where + ", then again"));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashMultiFile)
#include "tst_crash_multi_file.moc"
