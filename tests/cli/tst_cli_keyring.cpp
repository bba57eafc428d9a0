// The key ring in a real Secret Service (gnome-keyring-daemon on a session bus of this test's own,
// see with_keyring.sh): new keys and key files go into it and leave no key on the disk, a move that
// fails keeps the file, a keyring that stays locked changes nothing, users keep apart, and backups
// cross between a keyring user and a file user both ways.
#include "cli_run.h"
#include "entry_content.h"
#include "test_files.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Runs the command line program as a separate process against temporary program and data folders,
// then compares what it prints with what outside tools and the disk show. A typical case builds a
// program folder with newProgram, stores a password through setPassword and reads it back through
// password, while keyringKey, keyFiles and filesHolding find where the key went without asking the
// program. Where keys are kept is steered by environment variables, so the scope of an Environment
// object decides which runs it affects. The cases share one Secret Service, and keys put there
// outlive the case that made them. Qt Test runs the slots in declaration order, which is why the
// case that locks the keyring stands last.
const QByteArray passphrase = "keyring test passphrase\n";

// Sets an environment variable for the processes a test starts, until the end of the scope.
class Environment final
{
public:
    // The old value is read in the initialisers, before the body overwrites it.
    Environment(const char *name, const QByteArray &value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    // Objects in one scope are destroyed in reverse order, so a nested one for the same variable
    // hands back the outer value first.
    ~Environment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would put the old value back a second time, possibly over a newer one.
    Q_DISABLE_COPY_MOVE(Environment)

private:
    // Kept as a pointer and used again in the destructor, so the name must outlive the object;
    // string literals do.
    const char *m_name;
    QByteArray m_old;
    // qgetenv gives an empty array both for an unset variable and for an empty one. This flag
    // tells them apart, so that an unset variable is removed again and not left empty.
    bool m_had;
};

// Returns standard output alone. A program that cannot start, or that prints its error elsewhere,
// yields an empty array, so callers have to treat empty as "nothing found".
QByteArray output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

// The key the test's Secret Service holds under the id, as secret-tool gives it.
QByteArray keyringKey(const QString &id)
{
    // The bytes are returned untrimmed, because a raw key may begin or end with a byte that counts
    // as white space. An id the service does not know gives an empty array.
    return output("secret-tool", {"lookup", "application", "vantrel", "key-id", id});
}

// A data folder without a vantrel subfolder gives an empty list too. Hidden files are included so
// that a key under a dot name is also counted.
QStringList keyFiles(const QTemporaryDir &data)
{
    return QDir(data.filePath("vantrel")).entryList({"*.key"}, QDir::Files | QDir::Hidden);
}

// Any file under folder that holds the key: its bytes, or the bytes in hex or base64.
QStringList filesHolding(const QString &folder, const QByteArray &key)
{
    // The key must not be empty: every byte array contains the empty one, so every file would be
    // reported. Callers compare its size with UserKey::Size first.
    const QList<QByteArray> forms{
        key, key.toHex(), key.toBase64(),
        key.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)};
    QStringList holding;
    // Hidden and system entries are not skipped by default rules here, so a key left under a dot
    // name deep in the tree is still found.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QByteArray bytes = readBytes(path);
        if (std::any_of(forms.begin(), forms.end(),
                        [&](const QByteArray &form) { return bytes.contains(form); }))
            holding.append(path);
    }
    return holding;
}

// The process id of the test's Secret Service, asked of the bus.
qint64 keyringDaemon()
{
    const QByteArray reply = output("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                                  "/", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                                                  "string:org.freedesktop.secrets"});
    // The reply ends in a line such as "uint32 1234", whose last word is the process id. Without a
    // reply the split still yields one empty element, which converts to 0. The caller must reject
    // 0, since kill with process id 0 signals the caller's own process group.
    return reply.trimmed().split(' ').last().toLongLong();
}

// Relies on the list opening with the id of its first key. With no keys the result is just the
// start of the summary line, so check the list's contents as well.
QString firstKeyId(const Run &list)
{
    return QString::fromLatin1(list.out.left(UserKey::IdLength));
}

} // namespace

class TestCliKeyring : public QObject
{
    Q_OBJECT

    // A program folder with one site entry and no password yet.
    static std::unique_ptr<QTemporaryDir> newProgram()
    {
        // The folder is deleted with this object, so callers hold the pointer for as long as they
        // run the program on it.
        auto program = std::make_unique<QTemporaryDir>();
        // The catalogue has to be on disk before LoadConfig reads it. Its single group is the one
        // tree.groups()[0] picks below.
        writeCatalogue(program->path(), u"[GroupBy]\n0=服务器\n[Global]\nsign=0\n"_qs);
        Catalogue catalogue(program->path());
        AccountTree tree;
        LoadConfig(catalogue, tree);
        // The entry saved here carries no password, so the protection is pointed at a path of its
        // own, away from the data folders whose keys the tests count.
        ProtectedValues protection(program->filePath("no keys"));
        EntryStore store(catalogue, protection);
        SiteFields site(13);
        site[0] = "203.0.113.10";
        store.SaveEntry(tree,
                        *tree.appendEntry(*tree.groups()[0], u"官网"_qs, imageOf(EntryType::Site), false),
                        EntryType::Site, {site, {}, {}});
        return program;
    }

    static Run setPassword(const QTemporaryDir &program, const QTemporaryDir &data,
                           const QByteArray &password)
    {
        // The password travels on standard input, not among the arguments. In a data folder
        // without a key, this call is also what makes one.
        return runCli(program.path(), data.path(), {"set", u"官网"_qs, "3389Pas"}, password);
    }

    static QJsonValue password(const QTemporaryDir &program, const QTemporaryDir &data,
                               const QStringList &wrapper = {})
    {
        // Gives the raw JSON value, so a caller can tell null, a password that cannot be read,
        // from text. The exit code is not checked here, but a failed run has no such string and
        // fails a comparison with the expected text.
        return runCli(program.path(), data.path(), {"show", u"官网"_qs, "--show-protected"}, {}, wrapper)
            .json()["fields"]
            .toObject()["3389Pas"];
    }

    // Makes a key as a file user would, and returns its id and bytes.
    static std::pair<QString, QByteArray> fileKey(const QTemporaryDir &program, const QTemporaryDir &data)
    {
        // Covers the one run below and ends with this function, so the caller's next run goes back
        // to the surrounding setting and may move the file into the keyring.
        const Environment files("VANTREL_KEY_STORE", "file");
        const Run set = setPassword(program, data, "in a file");
        // The data folder must hold no key file beforehand, or the new one could not be told
        // apart. An empty pair reports failure, which the callers' later checks on the key or file
        // turn into a failed test.
        if (set.exitCode != 0 || keyFiles(data).size() != 1)
            return {};
        const QString name = keyFiles(data).first();
        // Drops the four characters of ".key", so "ab12.key" gives the id "ab12".
        return {name.chopped(4), readBytes(data.filePath("vantrel/" + name))};
    }

private slots:
    void aFirstKey_goesIntoTheKeyringAndNoFile()
    {
        const auto program = newProgram();
        QTemporaryDir data;
        const Run set = setPassword(*program, data, "s3cret");
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QCOMPARE(keyFiles(data), QStringList());

        const Run list = runCli(program->path(), data.path(), {"key", "list"});
        QCOMPARE(list.exitCode, 0);
        const QString id = firstKeyId(list);
        QVERIFY2(list.out.contains(id.toLatin1() + "  made ") &&
                     list.out.contains("kept in the system keyring\n"),
                 list.out.constData());
        QVERIFY(list.out.endsWith("1 key(s)\nkeys are kept in the system keyring\n"));
        // Asks the service directly, then works the id out again from the bytes. Together these
        // prove that the listed id belongs to the key really stored, whatever the program claims.
        const QByteArray key = keyringKey(id);
        QCOMPARE(key.size(), UserKey::Size);
        QCOMPARE(UserKey::idOf(key), id);
        QVERIFY(output("secret-tool", {"search", "--all", "application", "vantrel"})
                    .contains("label = Vantrel key " + id.toLatin1()));
        QCOMPARE(password(*program, data).toString(), "s3cret");

        const Run check = runCli(program->path(), data.path(), {"check"});
        QCOMPARE(check.out,
                 "key " + id.toLatin1() +
                     ": in the key ring, kept in the system keyring\nkeys are kept in the system keyring\n");
        // No key material anywhere in the homes: the test's own (where the keyring keeps its
        // encrypted file) or the user's data folder.
        QCOMPARE(filesHolding(data.path(), key), QStringList());
        QCOMPARE(filesHolding(QDir::homePath(), key), QStringList());
        QCOMPARE(filesHolding(qEnvironmentVariable("XDG_DATA_HOME"), key), QStringList());
    }

    void aKeyFile_movesInAndGoesOnlyOnceItReadsBack_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("named by its id") << QString();
        // This name does not carry the id, yet the checks below still expect the right id in the
        // message and in the keyring.
        QTest::newRow("the name from before the ring") << "user.key";
    }
    void aKeyFile_movesInAndGoesOnlyOnceItReadsBack()
    {
        QFETCH(QString, fileName);
        const auto program = newProgram();
        QTemporaryDir data;
        const auto [id, key] = fileKey(*program, data);
        QCOMPARE(key.size(), UserKey::Size);
        if (!fileName.isEmpty())
            QVERIFY(
                QFile::rename(data.filePath("vantrel/" + id + ".key"), data.filePath("vantrel/" + fileName)));
        // Shows that the key is not in the keyring yet, so finding it later can only be the work
        // of the check command.
        QCOMPARE(keyringKey(id), QByteArray());

        const Run check = runCli(program->path(), data.path(), {"check"});
        QCOMPARE(check.exitCode, 1); // it reports the move
        QVERIFY2(check.out.contains("moved the key " + id.toLatin1() + " from the file "),
                 check.out.constData());
        QCOMPARE(keyringKey(id), key);
        // Wider than keyFiles: filter matches ".key" anywhere in the name, so a leftover such as
        // "ab12.key.tmp" fails the test too.
        QCOMPARE(QDir(data.filePath("vantrel")).entryList(QDir::Files | QDir::Hidden).filter(".key"),
                 QStringList());
        // The password was encrypted while the key was in a file, so reading it proves the moved
        // key is the same one.
        QCOMPARE(password(*program, data).toString(), "in a file");
        QCOMPARE(filesHolding(data.path(), key), QStringList());
    }

    // Cut off between the keyring and the removal of the file, or with a keyring that stops
    // answering: the file stays whole, and says why.
    void aFailedMove_keepsTheFile()
    {
        const auto program = newProgram();
        QTemporaryDir data;
        const auto [id, key] = fileKey(*program, data);
        const QString file = data.filePath("vantrel/" + id + ".key");

        // strace makes renameat fail with EIO in the program and its children, which stops the
        // removal of the file at its rename. The trace goes to /dev/null to keep it out of the
        // output being checked.
        const Run cutOff = runCli(program->path(), data.path(), {"check"}, {},
                                  {"strace", "-f", "-o", "/dev/null", "-e", "inject=renameat:error=EIO"});
        QVERIFY2(cutOff.out.contains("the key " + id.toLatin1() + " stays in the file " + file.toUtf8() +
                                     ", not in the system keyring: Cannot remove the key file"),
                 cutOff.out.constData());
        QCOMPARE(readBytes(file), key);
        QCOMPARE(fileMode(file), 0600);
        QCOMPARE(password(*program, data).toString(), "in a file"); // the next start moves it
        // The password run above had no strace and so completed the move. It must come before
        // these two checks, and it has to cope with a key the interrupted run may already have
        // stored.
        QVERIFY(!QFile::exists(file));
        QCOMPARE(keyringKey(id), key);

        // Reusing the data folder works because the first key file is gone by now. The temporary
        // program folder may vanish after this statement, as only the key is needed.
        const auto [otherId, otherKey] = fileKey(*newProgram(), data);
        const QString otherFile = data.filePath("vantrel/" + otherId + ".key");
        const qint64 daemon = keyringDaemon();
        QVERIFY(daemon > 0);
        const Environment shortWait("VANTREL_KEYRING_TIMEOUT", "1");
        ::kill(pid_t(daemon), SIGSTOP);
        // A stopped daemon keeps its name on the bus, so requests wait for an answer instead of
        // failing at once. It is continued before any check, because a failing check returns from
        // the function and would leave it stopped for the cases that follow.
        const Run stalled = runCli(program->path(), data.path(), {"key", "list"});
        ::kill(pid_t(daemon), SIGCONT);
        QVERIFY2(stalled.exitCode == 2, qPrintable(stalled.err));
        QVERIFY2(stalled.err.contains("The system keyring did not answer within 1 seconds"),
                 qPrintable(stalled.err));
        QCOMPARE(readBytes(otherFile), otherKey);
    }

    // Without a bus to ask, the keys stay in files and the user is told why. With no address, no
    // display and no socket, nothing is asked at all; anything that may lead to a bus is tried.
    void noSessionBus_keepsFilesAndSaysSo_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("socketInRuntimeFolder");
        QTest::addColumn<bool>("triedTheBus");
        QTest::newRow("an address where no bus listens")
            << QByteArray("unix:path=/nonexistent/bus") << false << true;
        QTest::newRow("no address, display or socket") << QByteArray() << false << false;
        QTest::newRow("a socket in the runtime folder") << QByteArray() << true << true;
    }
    void noSessionBus_keepsFilesAndSaysSo()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, socketInRuntimeFolder);
        QFETCH(bool, triedTheBus);
        const auto program = newProgram();
        QTemporaryDir data, runtime;
        // A plain file with the usual name of the session bus socket is enough to make the program
        // try the bus, and the attempt then fails.
        if (socketInRuntimeFolder)
            writeBytes(runtime.filePath("bus"), "not a socket");
        const Environment automatic("VANTREL_KEY_STORE", "auto");
        const Environment bus("DBUS_SESSION_BUS_ADDRESS", address);
        // An X display can lead a D-Bus client to a session bus as well, so it is emptied in all
        // three rows.
        const Environment noDisplay("DISPLAY", "");
        const Environment runtimeFolder("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QCOMPARE(setPassword(*program, data, "no bus").exitCode, 0);
        QCOMPARE(keyFiles(data).size(), 1);
        const Run list = runCli(program->path(), data.path(), {"key", "list"});
        QCOMPARE(list.exitCode, 0);
        QVERIFY2(list.out.contains("kept in " +
                                   QFile::encodeName(data.filePath("vantrel/" + keyFiles(data).first()))),
                 list.out.constData());
        QVERIFY2(list.out.contains("keys are kept in files in " +
                                   QFile::encodeName(data.filePath("vantrel")) +
                                   ", since no Secret Service answers"),
                 list.out.constData());
        // The message must appear exactly when nothing was tried: the second row requires it, and
        // the other two require its absence.
        QCOMPARE(list.out.contains("there is no session bus"), !triedTheBus);
        QCOMPARE(password(*program, data).toString(), "no bus");
    }

    void aChoiceThatCannotBeMet_changesNothing_data()
    {
        QTest::addColumn<QByteArray>("keyStore");
        QTest::addColumn<bool>("bus");
        QTest::addColumn<QString>("error");
        QTest::newRow("misspelt") << QByteArray("files") << true
                                  << "VANTREL_KEY_STORE is \"files\"; it may be file, keyring or auto";
        QTest::newRow("keyring without a Secret Service")
            << QByteArray("keyring") << false
            << "VANTREL_KEY_STORE is keyring, but no Secret Service answers";
    }
    void aChoiceThatCannotBeMet_changesNothing()
    {
        QFETCH(QByteArray, keyStore);
        QFETCH(bool, bus);
        QFETCH(QString, error);
        const auto program = newProgram();
        // Taken before the failing run, so that the comparison below covers the whole file byte
        // for byte.
        const QByteArray catalogue = readBytes(program->filePath("Config.ini"));
        QTemporaryDir data;
        const Environment store("VANTREL_KEY_STORE", keyStore);
        // The misspelt row keeps the working bus, so its error can come only from the value. The
        // other row names a socket path that does not exist.
        const Environment noBus("DBUS_SESSION_BUS_ADDRESS",
                                bus ? qgetenv("DBUS_SESSION_BUS_ADDRESS")
                                    : "unix:path=" + QFile::encodeName(data.filePath("no-bus")));
        const Run set = setPassword(*program, data, "nowhere");
        QCOMPARE(set.exitCode, 2);
        QVERIFY2(set.err.contains(error), qPrintable(set.err));
        QCOMPARE(readBytes(program->filePath("Config.ini")), catalogue);
        // Not even the folder is made, so the choice is rejected before anything is written.
        QVERIFY(!QFile::exists(data.filePath("vantrel")));
    }

    void twoUsers_cannotReadEachOthersKeys()
    {
        const auto program = newProgram();
        QTemporaryDir alice, bob;
        QCOMPARE(setPassword(*program, alice, "alice's").exitCode, 0);
        // Bob has a session and a Secret Service of his own.
        const QStringList bobsSession{"sh", WITH_KEYRING};
        // Bob opens the same program folder as Alice, but with his own data folder and inside a
        // session started by the wrapper script.
        const Run shown =
            runCli(program->path(), bob.path(), {"show", u"官网"_qs, "--show-protected"}, {}, bobsSession);
        QCOMPARE(shown.exitCode, 0);
        // A password whose key is missing is shown as null and the command still succeeds; it is
        // not treated as an error.
        QVERIFY(shown.json()["fields"].toObject()["3389Pas"].isNull());
        const Run bobsKeys = runCli(program->path(), bob.path(), {"key", "list"}, {}, bobsSession);
        QCOMPARE(bobsKeys.out, "0 key(s)\nkeys are kept in the system keyring\n");
        // Confirms that Bob's keyring was really created in his own folder, so the empty key list
        // does not come from a session without a keyring.
        QVERIFY(QFile::exists(bob.filePath("keyrings/login.keyring")));
        QCOMPARE(password(*program, alice).toString(), "alice's");
    }

    void backups_crossBetweenKeyringAndFiles_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // "auto" stands for the keyring here, because this session has a Secret Service that
        // answers.
        QTest::newRow("keyring to files") << QByteArray("auto") << QByteArray("file");
        QTest::newRow("files to keyring") << QByteArray("file") << QByteArray("auto");
    }
    void backups_crossBetweenKeyringAndFiles()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const auto program = newProgram();
        QTemporaryDir source, target;
        const QString archive = source.filePath("data.archive");
        {
            // The inner scope ends before the target's setting begins, so the two choices never
            // overlap.
            const Environment store("VANTREL_KEY_STORE", from);
            QCOMPARE(setPassword(*program, source, "carried").exitCode, 0);
            const Run backup = runCli(program->path(), source.path(), {"backup", archive}, passphrase);
            QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
        }
        const Environment store("VANTREL_KEY_STORE", to);
        const QString restored = target.filePath("program");
        const Run restore =
            runCli(program->path(), target.path(), {"restore", archive, restored}, passphrase);
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
        // The target cannot reach the source's key by itself: it either uses files and the key is
        // in the keyring, or the key lies in the source's folder. The password is readable only if
        // the archive carried the key.
        const Run shown = runCli(restored, target.path(), {"show", u"官网"_qs, "--show-protected"});
        QCOMPARE(shown.json()["fields"].toObject()["3389Pas"].toString(), "carried");
        const Run list = runCli(restored, target.path(), {"key", "list"});
        // Restoring to files leaves one key file, and restoring to the keyring leaves none.
        QCOMPARE(keyFiles(target).size(), to == "file" ? 1 : 0);
        QVERIFY2(list.out.contains(to == "file" ? "keys are kept in files in "
                                                : "keys are kept in the system keyring"),
                 list.out.constData());
    }

    // Last: the keyring stays locked for the rest of this session.
    void aLockedKeyring_changesNothing()
    {
        const auto program = newProgram();
        QTemporaryDir data;
        // Done while the keyring is open, so that there is a stored key the later runs need and a
        // catalogue to compare.
        QCOMPARE(setPassword(*program, data, "before").exitCode, 0);
        const QByteArray catalogue = readBytes(program->filePath("Config.ini"));
        QCOMPARE(
            QProcess::execute("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.secrets",
                                            "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                                            "array:objpath:/org/freedesktop/secrets/collection/login"}),
            0);
        // Without a desktop the service's prompt to unlock fails at once, as a cancelled one does.
        const Run set = setPassword(*program, data, "after");
        QCOMPARE(set.exitCode, 2);
        QVERIFY2(set.err.contains("The system keyring stays locked"), qPrintable(set.err));
        QCOMPARE(readBytes(program->filePath("Config.ini")), catalogue);
        // A locked keyring must not make the program fall back to a key file.
        QCOMPARE(keyFiles(data), QStringList());
        // Reading fails as well, with exit code 2. A locked keyring is an error, unlike the
        // missing key in twoUsers_cannotReadEachOthersKeys, which gives null and exit code 0.
        QCOMPARE(runCli(program->path(), data.path(), {"show", u"官网"_qs, "--show-protected"}).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliKeyring)
#include "tst_cli_keyring.moc"
