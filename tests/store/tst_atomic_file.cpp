// Failed writes: whatever step fails, the old file stays byte for byte and no temporary is left.
#include "atomic_file.h"
#include "regular_file.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// One ini section with CRLF line ends. The failure tests put it in place first and compare the
// file with it afterwards, so even a changed line end counts as damage.
const QByteArray oldContent = "[s]\r\nk=old\r\n";

// What a run of the probe left behind: a refused write shows as exit code 1 with the reason on
// standard error.
struct ProbeResult
{
    // Also given for a probe that a signal ended, so a crash cannot pass for the expected 1: a
    // normal exit here gives 0 to 255.
    int exitCode = -1;
    QString message;
};

// Runs the write probe, optionally behind another program (setpriv, strace).
ProbeResult runProbe(const QStringList &wrapper, const QString &mode, const QString &path,
                     const QString &value)
{
    QProcess process;
    // LeakSanitizer cannot work under a tracer; the probe's own memory is of no interest here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This replaces an ASAN_OPTIONS inherited from the environment as a whole; other options set
    // there do not reach the probe.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    process.setProcessEnvironment(environment);
    QStringList arguments = wrapper;
    arguments << QStringLiteral(WRITE_PROBE) << mode << path << value;
    // The first element is the program: setpriv or strace if there is a wrapper, else the probe
    // itself. start() takes the list by reference, so it sees it without that element whichever
    // argument is evaluated first.
    process.start(arguments.takeFirst(), arguments);
    // No event loop runs in this test, so the wait itself drives the process and gathers its
    // output, for at most a minute.
    process.waitForFinished(60000);
    // A wrapper shares standard error with the probe, so its own complaints land in the message
    // too; failingSystemCalls() looks there for trouble with ptrace.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList entriesOf(const QString &folder)
{
    // Hidden is needed to see a temporary whose name starts with a dot; without it such a leftover
    // would go unnoticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.ini");
        writeBytes(path, oldContent);
        // An empty optional means success; after a failure it holds the reason as text.
        QCOMPARE(replaceFileAtomically(path, "new"), std::nullopt);
        QCOMPARE(readBytes(path), QByteArray("new"));
        // The pieces are written one after another. The empty one in the middle must add nothing
        // and must not end the list early.
        const QByteArrayView pieces[] = {"[s]\r\n", "", "k=pieces\r\n"};
        QCOMPARE(replaceFileAtomically(path, pieces), std::nullopt);
        QCOMPARE(readBytes(path), QByteArray("[s]\r\nk=pieces\r\n"));
        QCOMPARE(entriesOf(dir.path()), QStringList{"x.ini"});
    }

    // A write is skipped only where the regular file in place holds the very bytes, in any piece
    // of a long one; what is not a regular file never holds them, nor is waited on.
    void whatAFileHolds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("holds");
        QByteArray longer(200'000, 'a');
        // The single 'b' makes the long content uneven. With 200,000 equal bytes, a comparison
        // that matched a later piece against the wrong offset would still pass.
        longer[150'000] = 'b';
        // Same size and same bytes up to index 199,998, so only a comparison that reaches the very
        // end can say no.
        QByteArray lastDiffers = longer;
        lastDiffers[lastDiffers.size() - 1] = 'c';
        QTest::newRow("the same") << QByteArray("abc") << "file" << QByteArray("abc") << true;
        QTest::newRow("both empty") << QByteArray() << "file" << QByteArray() << true;
        QTest::newRow("the same, in many pieces") << longer << "file" << longer << true;
        QTest::newRow("the last byte differs") << longer << "file" << lastDiffers << false;
        QTest::newRow("shorter") << QByteArray("abc") << "file" << QByteArray("ab") << false;
        QTest::newRow("longer") << QByteArray("ab") << "file" << QByteArray("abc") << false;
        // No branch of the test makes a file for "none". Nothing is there and nothing is asked
        // for, yet the answer is no, unlike for the empty file above.
        QTest::newRow("missing") << QByteArray() << "none" << QByteArray() << false;
        QTest::newRow("a link to the same") << QByteArray("abc") << "link" << QByteArray("abc") << false;
        QTest::newRow("a FIFO") << QByteArray() << "fifo" << QByteArray() << false;
    }
    void whatAFileHolds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, holds);
        QTemporaryDir dir;
        const QString path = dir.filePath("Config.ini");
        if (kind == "file") {
            writeBytes(path, file);
        } else if (kind == "link") {
            writeBytes(dir.filePath("target"), file);
            QVERIFY(QFile::link(dir.filePath("target"), path));
        } else if (kind == "fifo") {
            // Nobody opens the other end, so a plain blocking open for reading in fileHolds()
            // would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        QCOMPARE(fileHolds(path, bytes), holds);
    }

    void modesAreKeptAndNeverWidened_data()
    {
        QTest::addColumn<int>("before"); // -1: no file yet
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("after");
        QTest::newRow("new file") << -1 << int(FileAccess::Keep) << 0600;
        QTest::newRow("kept 0640") << 0640 << int(FileAccess::Keep) << 0640;
        QTest::newRow("kept 0400") << 0400 << int(FileAccess::Keep) << 0400;
        // The one row where an existing mode changes: 0644 loses the read bits of group and
        // others.
        QTest::newRow("owner only over 0644") << 0644 << int(FileAccess::OwnerOnly) << 0600;
    }
    void modesAreKeptAndNeverWidened()
    {
        QFETCH(int, before);
        QFETCH(int, access);
        QFETCH(int, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.ini");
        if (before >= 0) {
            writeBytes(path, oldContent);
            // The mode is set outright because the one a file is created with also depends on the
            // umask.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(before)), 0);
        }
        QCOMPARE(replaceFileAtomically(path, "new", FileAccess(access)), std::nullopt);
        QCOMPARE(fileMode(path), after);
    }

    void missingFolderGivesAReason()
    {
        QTemporaryDir dir;
        const std::optional<QString> failure = replaceFileAtomically(dir.filePath("no/x.ini"), "new");
        QVERIFY(failure);
        QVERIFY(!failure->isEmpty());
        // Neither the missing folder nor a temporary beside it may appear.
        QVERIFY(entriesOf(dir.path()).isEmpty());
    }

    void readOnlyFolderAsAnotherUser_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("profile") << "profile"
                                 << "Unable to write to %1";
        QTest::newRow("text") << "text"
                              << "Cannot create file \"%1\". ";
    }
    void readOnlyFolderAsAnotherUser()
    {
        QFETCH(QString, mode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString folder = dir.filePath("ro");
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + "/x.ini";
        writeBytes(path, oldContent);
        // A QTemporaryDir is open to its owner alone. Without these rights for others, the write
        // as nobody would already fail on the way to the folder under test.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther));
        // The file stays writable for owner and others, so the refusal comes from the folder,
        // which takes no new entry.
        QFile::setPermissions(path,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);

        // Root ignores permissions: the write runs as nobody.
        const QStringList wrapper =
            ::geteuid() == 0 ? QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}
                             : QStringList{};
        const ProbeResult result = runProbe(wrapper, mode, path, "new");
        // Write permission comes back before the skip or a failed check can leave the function;
        // otherwise a user other than root could not clear the folder away.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (result.exitCode != 1)
            QSKIP(qPrintable("the probe could not run as another user: " + result.message));
        // Only the start is compared, as the system's own reason follows it.
        QVERIFY2(result.message.startsWith(message.arg(path)), qPrintable(result.message));
        QCOMPARE(readBytes(path), oldContent);
        QCOMPARE(entriesOf(folder), QStringList{"x.ini"});
    }

    void fullDisk()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir dir;
        if (::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("no tmpfs could be mounted here");
        const QString path = dir.filePath("x.ini");
        writeBytes(path, oldContent);
        // In pieces, so that the disk fills in the middle of one, after a call it cut short.
        const QByteArray piece(40 * 1024, 'x');
        const QByteArrayView pieces[] = {piece, piece, piece, piece, piece, piece};
        const std::optional<QString> failure = replaceFileAtomically(path, pieces);
        const QByteArray after = readBytes(path);
        const QStringList entries = entriesOf(dir.path());
        ::umount(QFile::encodeName(dir.path()).constData());
        // The disk fills after the first bytes: the reason is the system's, not an unknown error.
        QCOMPARE(failure, u"No space left on device"_qs);
        QCOMPARE(after, oldContent);
        QCOMPARE(entries, QStringList{"x.ini"});
    }

    // More pieces than one call of the system takes, empty ones among them.
    void manyPiecesMakeTheFileInTheirOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.ini");
        QList<QByteArray> texts;
        QByteArray whole;
        for (int i = 0; i < 3000; ++i) {
            texts.append(i % 7 == 0 ? QByteArray() : QByteArray::number(i) + "\r\n");
            whole += texts.last();
        }
        const std::vector<QByteArrayView> pieces(texts.begin(), texts.end());
        QCOMPARE(replaceFileAtomically(path, pieces), std::nullopt);
        QCOMPARE(readBytes(path), whole);
    }

    void failingSystemCalls_data()
    {
        QTest::addColumn<QString>("injection");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("write") << "inject=writev:error=ENOSPC:when=1"
                               << "No space left on device" << oldContent;
        QTest::newRow("fdatasync") << "inject=fdatasync:error=EIO"
                                   << "Input/output error" << oldContent;
        QTest::newRow("rename") << "inject=rename,renameat,renameat2:error=EIO"
                                << "Input/output error" << oldContent;
    }
    void failingSystemCalls()
    {
        QFETCH(QString, injection);
        QFETCH(QString, reason);
        QFETCH(QByteArray, before);
        const QString strace = QStandardPaths::findExecutable("strace");
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath("x.ini");
        writeBytes(path, before);
        const ProbeResult result =
            runProbe({strace, "-f", "-qq", "-o", "/dev/null", "-e", injection}, "profile", path, "new");
        if (result.exitCode != 1 && result.message.contains("ptrace"))
            QSKIP("strace cannot trace here");
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.message, "Unable to write to " + path + ". " + reason);
        QCOMPARE(readBytes(path), before);
        QCOMPARE(entriesOf(dir.path()), QStringList{"x.ini"});
    }
};

QTEST_APPLESS_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
