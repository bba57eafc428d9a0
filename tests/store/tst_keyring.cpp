// The key ring against a real Secret Service (see with_keyring.sh): the thread that waits for it
// goes on handling its events, a wait that runs out or a keyring that stays locked leaves a ring
// that writes nothing, and the window's kind of ring still reads its files then. A ring sealed with
// a master passphrase is one item of its own there, and one sealed in a file moves into it.
#include "store_error.h"
#include "test_files.h"
#include "user_key.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;

namespace {

qint64 keyringDaemon()
{
    QProcess process;
    process.start("dbus-send",
                  {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                   "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.freedesktop.secrets"});
    process.waitForFinished(30000);
    return process.readAllStandardOutput().trimmed().split(' ').last().toLongLong();
}

// The daemon stopped, as one that hangs, until the end of the scope.
class StoppedKeyring final
{
public:
    StoppedKeyring() : m_daemon(pid_t(keyringDaemon())) { ::kill(m_daemon, SIGSTOP); }
    ~StoppedKeyring() { ::kill(m_daemon, SIGCONT); }
    Q_DISABLE_COPY_MOVE(StoppedKeyring)
    bool stopped() const { return m_daemon > 0; }

private:
    pid_t m_daemon;
};

QByteArray secretTool(const QStringList &attributes)
{
    QProcess process;
    process.start("secret-tool", QStringList{"lookup"} + attributes);
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

// The key the test's Secret Service holds in an item of its own under the id.
QByteArray keyringKey(const QString &id)
{
    return secretTool({"application", "vantrel", "key-id", id});
}

QByteArray sealedRingInKeyring()
{
    return secretTool({"xdg:schema", "org.vantrel.SealedRing", "application", "vantrel"});
}

UserKey::Member fileKey(const QString &folder)
{
    UserKey files(folder, UserKey::Place::Files);
    files.allowNewKey();
    const QString id = files.keyId();
    return files.members().front().id == id ? files.members().front() : UserKey::Member{};
}

} // namespace

class TestKeyring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("VANTREL_KDF_LIMITS", "min"); }
    // The keyring is the whole test's: each test starts without this program's items (secret-tool
    // fails when there are none).
    void init() { QProcess::execute("secret-tool", {"clear", "application", "vantrel"}); }

    void sealedRing_isOneItemOfItsOwnInTheKeyring_data()
    {
        QTest::addColumn<bool>("sealedInFileFirst"); // where no Secret Service was asked
        QTest::newRow("sealed in the keyring") << false;
        QTest::newRow("moved from the file") << true;
    }
    void sealedRing_isOneItemOfItsOwnInTheKeyring()
    {
        QFETCH(bool, sealedInFileFirst);
        QTemporaryDir home;
        const QString folder = home.filePath("vantrel");
        QStringList ids;
        {
            UserKey ring(folder, sealedInFileFirst ? UserKey::Place::Files : UserKey::Place::Auto);
            ring.allowNewKey();
            ids << ring.keyId();
            ring.setPassphrase("master");
        }
        QCOMPARE(keyringKey(ids.first()), QByteArray());
        QCOMPARE(QFileInfo::exists(folder + "/ring.sealed"), sealedInFileFirst);

        UserKey ring(folder, UserKey::Place::Auto);
        QVERIFY(ring.isSealed());
        QVERIFY(!ring.isUnlocked());
        QVERIFY(ring.keptInKeyring());
        QVERIFY(!QFileInfo::exists(folder + "/ring.sealed"));
        QVERIFY(!sealedRingInKeyring().isEmpty());
        if (sealedInFileFirst)
            QVERIFY2(ring.resolved().join("\n").contains("moved the sealed key ring"),
                     qPrintable(ring.resolved().join("\n")));
        QVERIFY_THROWS_EXCEPTION(StoreError, ring.ids());
        QVERIFY(!ring.unlock("other"));
        QVERIFY(ring.unlock("master"));
        QCOMPARE(ring.ids(), ids);
        QVERIFY(ring.placeOf(ids.first()).contains("sealed"));

        // A key made now joins the sealed item; no item of its own appears.
        UserKey::Member imported = fileKey(home.filePath("elsewhere"));
        QVERIFY(ring.add(imported));
        QCOMPARE(keyringKey(imported.id), QByteArray());

        ring.removePassphrase();
        QCOMPARE(sealedRingInKeyring(), QByteArray());
        for (const QString &id : ring.ids())
            QCOMPARE(keyringKey(id).size(), UserKey::Size);
        UserKey reread(folder, UserKey::Place::Auto);
        QVERIFY(!reread.isSealed());
        QVERIFY(reread.ids().contains(imported.id));
        QVERIFY(reread.keptInKeyring());
    }

    void waiting_keepsTheEventsGoingAndIsBounded()
    {
        QTemporaryDir home;
        const StoppedKeyring stopped;
        QVERIFY(stopped.stopped());
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(50);
        UserKey ring(home.filePath("vantrel"), UserKey::Place::Auto, 1s);
        QVERIFY_THROWS_EXCEPTION(StoreError, ring.isEmpty());
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(ring.keyringFailure()->contains("did not answer within 1 seconds"));
    }

    void aFailedKeyring_leavesTheFilesReadableAndWritesNothing_data()
    {
        QTest::addColumn<bool>("locked"); // or not answering
        QTest::newRow("does not answer") << false;
        QTest::newRow("stays locked") << true; // for the rest of the session
    }
    void aFailedKeyring_leavesTheFilesReadableAndWritesNothing()
    {
        QFETCH(bool, locked);
        QTemporaryDir home;
        const QString folder = home.filePath("vantrel");
        const UserKey::Member inFile = fileKey(folder);
        QVERIFY(!inFile.id.isEmpty());
        std::optional<StoppedKeyring> stopped;
        if (locked)
            QCOMPARE(QProcess::execute("dbus-send",
                                       {"--session", "--print-reply", "--dest=org.freedesktop.secrets",
                                        "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                                        "array:objpath:/org/freedesktop/secrets/collection/login"}),
                     0);
        else
            stopped.emplace();

        // As the window has it: the files still read, the keyring's failure is told, no key is made.
        UserKey ring(folder, UserKey::Place::Auto, 1s);
        ring.readWithoutFailedKeyring();
        QCOMPARE(ring.ids(), QStringList{inFile.id});
        QVERIFY(ring.keyringFailure());
        QVERIFY(!ring.keptInKeyring());
        QCOMPARE(ring.placeOf(inFile.id), QDir::toNativeSeparators(folder + "/" + inFile.id + ".key"));
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        ring.allowNewKey();
        QCOMPARE(ring.keyId(), inFile.id); // its own key in the file still writes
        UserKey::Member other = inFile;
        other.bytes = QByteArray(UserKey::Size, 'k');
        other.id = UserKey::idOf(other.bytes);
        QVERIFY_THROWS_EXCEPTION(StoreError, ring.add(other));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    }
};

QTEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
