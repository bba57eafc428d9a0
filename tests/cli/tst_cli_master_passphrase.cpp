// The master passphrase from the command line: a sealed ring takes it from standard input before
// the command's own input, a wrong one exits 2 and changes nothing, key passphrase sets, changes
// and removes it with every password still readable, and a kill at any rename, link or unlink of
// that leaves the old ring or the new one, never none.
#include "cli_run.h"
#include "entry_content.h"
#include "test_files.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The one list serves twice: joined with commas it is strace's filter in the first, whole run, and
// it tells tracedCalls() what to pick from the log. A call that is not named here is neither
// logged nor killed at.
const QStringList watchedCalls = {"rename", "renameat", "renameat2", "link", "linkat", "unlink", "unlinkat"};

using Snapshot = QMap<QString, QByteArray>;

// Every file below root with its bytes, but the lock file, which is nobody's data.
Snapshot snapshotOf(const QString &root)
{
    Snapshot files;
    // Hidden and System are needed because QDir::Files alone passes over dot files, and a
    // temporary file left behind may well be one.
    QDirIterator walk(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        // The key is the path relative to root, so comparing two snapshots finds a file that was
        // added, removed or renamed as well as one whose bytes changed. Empty folders leave no
        // trace in it.
        const QString path = walk.next();
        if (!path.endsWith("/.vantrel.lock"))
            files.insert(QDir(root).relativeFilePath(path), readBytes(path));
    }
    return files;
}

// A program folder and a home, in one folder: "program" holds the entries QQ and Mail, with a
// password each, one under the ring's own key and one under a key from elsewhere; the ring is in
// "home/vantrel".
class Workspace
{
public:
    // Builds the data through the library, not through vantrel-cli, so that a test starts from an
    // unsealed ring with two keys before the first command runs.
    Workspace()
    {
        QVERIFY(m_dir.isValid() && QDir().mkpath(program()));
        writeCatalogue(program(), u"[GroupBy]\n0=A\n[A]\n0=QQ\n1=Mail\n[QQ]\nImg=4\n[Mail]\nImg=4\n"_qs);
        Catalogue catalogue(program());
        AccountTree tree;
        LoadConfig(catalogue, tree);
        // The children stand in the order of section [A], so entries[0] is QQ and entries[1] is
        // Mail.
        const auto &entries = tree.groups()[0]->children();
        // keys() is the "vantrel" folder inside home(), where the runs made by cli() find their
        // ring. A key made here is therefore the one that the commands read QQ with.
        ProtectedValues own(keys());
        own.userKey().allowNewKey();
        EntryStore(catalogue, own)
            .SaveEntry(tree, *entries[0], EntryType::General, {{}, {{"a", 4, {"1", "own-pw", ""}}}, {}});
        // This key is made outside home(), so at this point no command could read Mail's password.
        ProtectedValues other(m_dir.filePath("elsewhere"));
        other.userKey().allowNewKey();
        EntryStore(catalogue, other)
            .SaveEntry(tree, *entries[1], EntryType::General, {{}, {{"b", 4, {"2", "other-pw", ""}}}, {}});
        // Copies the foreign key into the ring. The size of 1 shows that exactly one key was new
        // to it, which makes two in all, the number that the tests expect from "key list" and from
        // the *.key files.
        QCOMPARE(own.userKey().addAll(other.userKey().members()).size(), 1);
    }
    QString home() const { return m_dir.filePath("home"); }
    QString keys() const { return m_dir.filePath("home/vantrel"); }
    // Every call is a new process, so nothing carries over from one command to the next but what
    // is on disk. The wrapper is for a program such as strace that runs vantrel-cli under itself.
    Run cli(const QStringList &arguments, const QByteArray &input = {}, const QStringList &wrapper = {}) const
    {
        return runCli(m_dir.filePath("program"), home(), arguments, input, wrapper);
    }
    // The passwords of QQ and Mail, with input given to each show; empty when one fails.
    QStringList passwords(const QByteArray &input = {}) const
    {
        // The list follows the order QQ, Mail and, within each, the order of the records. A failed
        // show throws away what was found before it, so a ring that opens only one of the entries
        // never looks like half a success.
        QStringList found;
        for (const QString entry : {"QQ", "Mail"}) {
            const Run show = cli({"show", entry, "--show-protected"}, input);
            if (show.exitCode != 0)
                return {};
            for (const QJsonValue &record : show.json().value("records").toArray())
                found << record.toObject().value("fields").toObject().value(u"密码"_qs).toString();
        }
        return found;
    }
    // Takes in the program folder, the home with its ring and the "elsewhere" keys, so a stray
    // file in any of them shows up in a comparison.
    Snapshot everything() const { return snapshotOf(m_dir.path()); }

private:
    QString program() const { return m_dir.filePath("program"); }
    QTemporaryDir m_dir;
};

// In the order in which passwords() collects them, QQ before Mail, since the lists are compared
// element by element.
const QStringList bothPasswords{"own-pw", "other-pw"};

} // namespace

// Each case makes its own Workspace, so sealing or killing in one cannot affect the next. The
// input follows one pattern: a sealed ring's passphrase is the first line, then come the lines of
// the command itself, which for "key passphrase" are the new passphrase twice. Success is judged
// mostly by passwords(), which shows that the ring opens and still holds both keys.
class TestCliMasterPassphrase : public QObject
{
    Q_OBJECT

    QString m_strace;

private slots:
    void initTestCase()
    {
        qputenv("VANTREL_KDF_LIMITS", "min"); // inherited by every vantrel-cli run
        // Stays empty where strace is not installed, and the kill test then skips itself.
        m_strace = QStandardPaths::findExecutable("strace");
    }

    void aSealedRing_takesThePassphraseFromTheFirstLineOfStandardInput()
    {
        Workspace work;
        QCOMPARE(work.passwords(), bothPasswords);
        // The ring is not sealed yet, so there is no old passphrase to give: both lines are the
        // new one and its repetition.
        const Run set = work.cli({"key", "passphrase"}, "master\nmaster\n");
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        // Once sealed, the ring must leave no key file in the clear.
        QCOMPARE(QDir(work.keys()).entryList({"*.key"}, QDir::Files), QStringList());

        QCOMPARE(work.passwords("master\n"), bothPasswords);
        // The command's own input follows the passphrase's line.
        const Run added =
            work.cli({"add-record", "QQ"},
                     u"master\n{\"名称\": \"c\", \"帐号\": \"3\", \"密码\": \"new-pw\"}"_qs.toUtf8());
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        // The new record stands after QQ's first one and before Mail's, hence the middle place of
        // "new-pw".
        QCOMPARE(work.passwords("master\n"), (QStringList{"own-pw", "new-pw", "other-pw"}));
        const Run list = work.cli({"key", "list"}, "master\n");
        QCOMPARE(list.exitCode, 0);
        QVERIFY(list.out.contains("2 key(s)"));
        QVERIFY(list.out.contains("sealed with a master passphrase"));

        // What uses no key asks for nothing.
        QCOMPARE(work.cli({"tree"}).exitCode, 0);
        QCOMPARE(work.cli({"add-group", "B"}).exitCode, 0);
        // A plain check reports the seal and succeeds without a passphrase. With --passwords it
        // needs one, which the "check --passwords" row of the next test relies on.
        const Run check = work.cli({"check"});
        QVERIFY2(check.exitCode == 0, check.out.constData());
        QVERIFY(check.out.contains("the key ring is sealed"));
    }

    void aWrongPassphrase_exits2AndChangesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("show") << QStringList{"show", "QQ", "--show-protected"} << QByteArray("wrong\n");
        // Standard input ends at once, which must count as a wrong passphrase and not leave the
        // command waiting.
        QTest::newRow("none given") << QStringList{"show", "QQ"} << QByteArray();
        QTest::newRow("add-record") << QStringList{"add-record", "QQ"}
                                    << u"wrong\n{\"名称\": \"c\", \"密码\": \"x\"}"_qs.toUtf8();
        QTest::newRow("check --passwords") << QStringList{"check", "--passwords"} << QByteArray("wrong\n");
        QTest::newRow("key list") << QStringList{"key", "list"} << QByteArray("wrong\n");
        // Only the first line is wrong. The two that follow agree, so the refusal can come from
        // nothing but the current passphrase.
        QTest::newRow("key passphrase")
            << QStringList{"key", "passphrase"} << QByteArray("wrong\nnew\nnew\n");
        QTest::newRow("key passphrase --remove")
            << QStringList{"key", "passphrase", "--remove"} << QByteArray("wrong\n");
        // Here the current passphrase is right and the new one is not repeated correctly. This is
        // the row that the check for "differ" in the error text allows for.
        QTest::newRow("new ones differ")
            << QStringList{"key", "passphrase"} << QByteArray("master\nn1\nn2\n");
    }
    void aWrongPassphrase_exits2AndChangesNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        Workspace work;
        QCOMPARE(work.cli({"key", "passphrase"}, "master\nmaster\n").exitCode, 0);
        // Taken after sealing, so that the only command between the two snapshots is the one under
        // test.
        const Snapshot before = work.everything();
        const Run run = work.cli(arguments, input);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("master passphrase") || run.err.contains("differ"), qPrintable(run.err));
        QCOMPARE(work.everything(), before);
        // Equal bytes already imply this. It also shows that the ring in the snapshot was one that
        // "master" opens.
        QCOMPARE(work.passwords("master\n"), bothPasswords);
    }

    void keyPassphrase_setsChangesAndRemovesIt()
    {
        Workspace work;
        QCOMPARE(work.cli({"key", "passphrase", "--remove"}).exitCode, 2); // none is set
        QCOMPARE(work.cli({"key", "passphrase"}, "first\nfirst\n").exitCode, 0);
        // A change takes three lines: the current passphrase, then the new one twice.
        QCOMPARE(work.cli({"key", "passphrase"}, "first\nsecond\nsecond\n").exitCode, 0);
        // The old passphrase must stop working, not merely be joined by the new one.
        QCOMPARE(work.cli({"show", "QQ"}, "first\n").exitCode, 2);
        QCOMPARE(work.passwords("second\n"), bothPasswords);
        const Run removed = work.cli({"key", "passphrase", "--remove"}, "second\n");
        QVERIFY2(removed.exitCode == 0, qPrintable(removed.err));
        // Removal has to undo both halves of sealing: the sealed file goes and the two key files
        // come back.
        QVERIFY(!QFileInfo::exists(work.keys() + "/ring.sealed"));
        QCOMPARE(QDir(work.keys()).entryList({"*.key"}, QDir::Files).size(), 2);
        QCOMPARE(work.passwords(), bothPasswords);
        const Run list = work.cli({"key", "list"});
        QVERIFY(!list.out.contains("sealed"));
    }

    void killedAtEachRenameLinkOrUnlink_leavesTheOldRingOrTheNew_data()
    {
        QTest::addColumn<QString>("oldPassphrase"); // empty: none
        QTest::addColumn<QString>("newPassphrase");
        QTest::newRow("set") << QString() << "new";
        QTest::newRow("change") << "old"
                                << "new";
        QTest::newRow("remove") << "old" << QString();
    }
    // Works in two passes. The first lets the command finish under strace and notes each watched
    // call; the second repeats it once per noted call, on a new Workspace prepared in the same
    // way, and kills it there. That the calls come in the same order each time is what makes the
    // noted numbers usable.
    void killedAtEachRenameLinkOrUnlink_leavesTheOldRingOrTheNew()
    {
        QFETCH(QString, oldPassphrase);
        QFETCH(QString, newPassphrase);
        // An installed strace may still be forbidden to trace, as in some containers, so it is
        // tried on "true" first.
        if (m_strace.isEmpty() || QProcess::execute(m_strace, {"-qq", "-o", "/dev/null", "true"}) != 0)
            QSKIP("strace cannot trace here");
        // Brings a Workspace to the state before the command: sealed with the old passphrase, or
        // left unsealed for the "set" row.
        const auto prepare = [&](const Workspace &work) {
            if (!oldPassphrase.isEmpty())
                QCOMPARE(
                    work.cli({"key", "passphrase"}, (oldPassphrase + "\n" + oldPassphrase + "\n").toUtf8())
                        .exitCode,
                    0);
        };
        QStringList arguments{"key", "passphrase"};
        // Results by row: "set" gives "new\nnew\n", "change" gives "old\nnew\nnew\n", and "remove"
        // gives "old\n" together with --remove.
        QByteArray input = oldPassphrase.isEmpty() ? QByteArray() : (oldPassphrase + "\n").toUtf8();
        if (newPassphrase.isEmpty())
            arguments << "--remove";
        else
            input += (newPassphrase + "\n" + newPassphrase + "\n").toUtf8();

        QList<TracedCall> calls;
        {
            Workspace work;
            prepare(work);
            // Lies beside the home folder, not in it, so the log is no part of the data that
            // vantrel-cli works on.
            const QString log = work.home() + ".strace.log";
            const Run run =
                work.cli(arguments, input,
                         {m_strace, "-f", "-qq", "-o", log, "-e", "trace=" + watchedCalls.join(u',')});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            calls = tracedCalls(readBytes(log), watchedCalls);
        }
        // With no calls the loop below would not run once, and the test would pass without having
        // killed anything.
        QVERIFY(!calls.isEmpty());
        QStringList names;
        for (const TracedCall &call : std::as_const(calls))
            names << call.name;
        qInfo("killed at each of %s", qPrintable(names.join(u' ')));

        for (const auto &[name, occurrence] : std::as_const(calls)) {
            const QString where = QString("killed at %1 #%2").arg(name).arg(occurrence);
            Workspace work;
            prepare(work);
            // For the second rename this reads "inject=rename:signal=KILL:when=2".
            const QString kill = QString("inject=%1:signal=KILL:when=%2").arg(name).arg(occurrence);
            const Run killed =
                work.cli(arguments, input, {m_strace, "-f", "-qq", "-o", "/dev/null", "-e", kill});
            // Exit code 0 would mean that the command ran to its end and the kill never came.
            QVERIFY2(killed.exitCode != 0, qPrintable(where));

            // The ring is whole, unsealed or sealed with the old passphrase or the new one, and
            // holds both keys.
            const bool sealed = work.cli({"check"}).out.contains("sealed");
            QStringList opened;
            for (const QString &candidate : {oldPassphrase, newPassphrase}) {
                // Skips the candidate that cannot fit: the empty one when the ring is sealed, the
                // real ones when it is not. After "set", a sealed ring is tried with "new" alone
                // and an unsealed one with none. After "change", an unsealed ring skips both, so
                // the count below stays 0 and fails.
                if (candidate.isEmpty() == sealed)
                    continue;
                const QStringList found = work.passwords((candidate + "\n").toUtf8());
                if (!found.isEmpty()) {
                    QCOMPARE(found, bothPasswords);
                    opened << (candidate.isEmpty() ? "none" : candidate);
                }
            }
            // None would mean that the ring is lost, two that old and new passphrase both open it.
            QVERIFY2(opened.size() == 1, qPrintable(where + ": opened by " + opened.join(", ")));
            // Once opened, no key is left unsealed beside a sealed ring.
            if (sealed)
                QCOMPARE(QDir(work.keys()).entryList({"*.key"}, QDir::Files | QDir::Hidden), QStringList());
        }
    }
};

QTEST_GUILESS_MAIN(TestCliMasterPassphrase)
#include "tst_cli_master_passphrase.moc"
