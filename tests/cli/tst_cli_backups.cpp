// vantrel-cli's backups and restore: the day's backup made by a write command, listed, and
// restored in place of the store's files under the folder lock.
#include "cli_run.h"
#include "folder_lock.h"
#include "store_error.h"
#include "test_files.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace vantrel;
using namespace vantrel::test;

class TestCliBackups : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;

    Run cli(const QTemporaryDir &program, const QStringList &arguments) const
    {
        return runCli(program.path(), m_data.path(), arguments);
    }

    // strace with the options, in front of vantrel-cli; skips the test where it cannot trace.
    static QStringList strace(const QStringList &options)
    {
        const QString program = QStandardPaths::findExecutable("strace");
        if (program.isEmpty() || QProcess::execute(program, {"-qq", "-o", "/dev/null", "true"}) != 0)
            return {};
        return QStringList{program, "-f", "-qq", "-o", "/dev/null"} + options;
    }

    static QStringList groupNames(const Run &tree)
    {
        QStringList names;
        for (const QJsonValue &group : tree.json()["groups"].toArray())
            names << group.toObject()["name"].toString();
        return names;
    }

private slots:
    void aWriteIsBackedUpAndRestoredByDate()
    {
        QTemporaryDir program;
        writeCatalogue(program.path(), "[GroupBy]\n0=A\n1=B\n[A]\n0=a1\n[a1]\nImg=2\n");
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");

        QCOMPARE(cli(program, {"backups"}).out, QByteArray());
        QCOMPARE(cli(program, {"rm", "A"}).exitCode, 0);
        QCOMPARE(groupNames(cli(program, {"tree"})), QStringList{"B"});
        QCOMPARE(cli(program, {"backups"}).out, (today + "\t1\n").toUtf8());

        const Run restored = cli(program, {"restore", today});
        QCOMPARE(restored.exitCode, 0);
        QCOMPARE(restored.err, QString());
        QCOMPARE(groupNames(cli(program, {"tree"})), QStringList({"A", "B"}));
        const QList<QByteArray> lines = cli(program, {"backups"}).out.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith((today + "-").toUtf8()));
        QVERIFY(lines[0].endsWith("\t0"));
        QCOMPARE(lines[1], (today + "\t1").toUtf8());
    }

    // A folder whose listing fails must not pass for an empty one: the day's backup would lack
    // the list files, and a restore would bring an empty data folder.
    void unlistableFolder_failsTheBackupAndTheRestore_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder"); // whose listing fails
        QTest::newRow("the day's backup of a write") << QStringList{"rm", "A"} << "Config";
        QTest::newRow("restore DATE") << QStringList{"restore", "2020-01-01"} << "Backup/2020-01-01/Config";
    }

    void unlistableFolder_failsTheBackupAndTheRestore()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        QTemporaryDir program;
        writeCatalogue(program.path(), "[GroupBy]\n0=A\n[A]\n0=a1\n[a1]\nImg=2\nList=1001.ini\n");
        QVERIFY(QDir(program.path()).mkpath("Config"));
        writeBytes(program.filePath("Config/1001.ini"), "[0]\r\n帐号=10001\r\n");
        QVERIFY(QDir(program.path()).mkpath("Backup/2020-01-01/Config"));
        writeBytes(program.filePath("Backup/2020-01-01/Config.ini"), "[GroupBy]\r\n0=Old\r\n");
        writeBytes(program.filePath("Backup/2020-01-01/Config/1001.ini"), "old list");
        const QStringList tracer =
            strace({"-P", program.filePath(folder), "-e", "inject=getdents64:error=EIO"});
        if (tracer.isEmpty())
            QSKIP("strace cannot trace here");
        const QByteArray catalogue = readBytes(program.filePath("Config.ini"));

        const Run run = runCli(program.path(), m_data.path(), arguments, {}, tracer);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err,
                 "vantrel-cli: Cannot open file \"" + program.filePath(folder) + "\". Input/output error");
        QCOMPARE(readBytes(program.filePath("Config.ini")), catalogue);
        QCOMPARE(QDir(program.filePath("Config")).entryList(QDir::Files), QStringList{"1001.ini"});
        QCOMPARE(QDir(program.filePath("Backup"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"2020-01-01"});
    }

    // When the lock file cannot be made, another program may be writing: the write is refused
    // with the reason. A folder that cannot be written at all needs no lock.
    void lockFileThatCannotBeMade_refusesTheWrite()
    {
        QTemporaryDir program;
        writeCatalogue(program.path(), "[GroupBy]\n0=A\n");
        const QString lockFile = program.filePath(".vantrel.lock");
        const QStringList tracer = strace({"-P", lockFile, "-e", "inject=openat:error=ENOSPC"});
        if (tracer.isEmpty())
            QSKIP("strace cannot trace here");
        const QByteArray catalogue = readBytes(program.filePath("Config.ini"));
        const Run run = runCli(program.path(), m_data.path(), {"add-group", "B"}, {}, tracer);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, "vantrel-cli: Cannot create file \"" + lockFile + "\". No space left on device");
        QCOMPARE(readBytes(program.filePath("Config.ini")), catalogue);
        QCOMPARE(runCli(program.path(), m_data.path(), {"tree"}, {}, tracer).exitCode,
                 0); // reading needs no lock
    }

    // A backup or restore cut off leaves its staging folder, a write cut off between the link and
    // the rename of its temporary file leaves that file: the next command removes them under the
    // lock, and check says what it removed.
    void leftoversOfCutOffWrites_areRemovedAndNamedByCheck()
    {
        QTemporaryDir program;
        writeCatalogue(program.path(), "[GroupBy]\n0=A\n");
        QVERIFY(QDir(program.path()).mkpath("Config"));
        QVERIFY(QDir(program.path()).mkpath("Backup/.2026-12-15.incomplete/Config"));
        writeBytes(program.filePath("Backup/.2026-12-15.incomplete/Config.ini"), "half a backup");
        writeBytes(program.filePath("Config.ini.Qx7Tz2"), "a catalogue never renamed into place");
        // The copy of a key staged by a key install that was killed: it would outlive the key.
        QTemporaryDir data;
        const QString keys = data.filePath("vantrel");
        QVERIFY(QDir().mkpath(keys));
        QVERIFY(QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        writeBytes(keys + "/.0a1b2c3d.key-00112233445566ff", QByteArray(32, 'k'));

        const Run check = runCli(program.path(), data.path(), {"check"});
        QCOMPARE(check.exitCode, 1);
        const QString expected = "removed %1, left by an interrupted write";
        QCOMPARE(check.out,
                 (expected.arg(program.filePath("Config.ini.Qx7Tz2")) + "\n" +
                  expected.arg(program.filePath("Backup/.2026-12-15.incomplete")) + "\n" + "removed " + keys +
                  "/.0a1b2c3d.key-00112233445566ff, left by an interrupted key install\n" +
                  "keys are kept in files in " + keys + ", as VANTREL_KEY_STORE=file asks\n")
                     .toUtf8());
        QCOMPARE(QDir(keys).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(!QFileInfo::exists(program.filePath("Config.ini.Qx7Tz2")));
        QCOMPARE(QDir(program.filePath("Backup"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(cli(program, {"check"}).exitCode, 0);
    }

    void restoreRefusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("folderHeld");
        QTest::addColumn<QString>("error");
        QTest::newRow("no such backup") << QStringList{"restore", "2020-01-01"} << false
                                        << "vantrel-cli: There is no backup \"2020-01-01\".";
        QTest::newRow("folder held by the window")
            << QStringList{"restore", "TODAY"} << true
            << u"vantrel-cli: The data files are in use by another program."_qs;
    }

    void restoreRefusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, folderHeld);
        QFETCH(QString, error);
        QTemporaryDir program;
        writeCatalogue(program.path(), "[GroupBy]\n0=A\n");
        QCOMPARE(cli(program, {"add-group", "B"}).exitCode, 0);
        arguments.replaceInStrings("TODAY", QDate::currentDate().toString("yyyy-MM-dd"));
        const QByteArray before = readBytes(program.path() + "/Config.ini");
        std::optional<FolderLock> lock;
        if (folderHeld)
            lock.emplace(program.path());
        const Run run = cli(program, arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, error);
        QCOMPARE(readBytes(program.path() + "/Config.ini"), before);
    }
};

QTEST_GUILESS_MAIN(TestCliBackups)
#include "tst_cli_backups.moc"
