// The screen locking locks the window: the screen saver's ActiveChanged(true), at either path the
// desktops use, and logind's Lock of this login session, sent on a bus of the test's own (which
// stands for the system bus too, with a logind of the test's). ActiveChanged(false), and any
// signal without a master passphrase, change nothing.
#include "account_tree_model.h"
#include "lock_fixture.h"
#include "screen_lock_watch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>

using namespace vantrel;
using namespace vantrel::test;

namespace {

const QString screenSaverPath = u"/org/freedesktop/ScreenSaver"_qs;

// Answers a call on the window's own connection: once it has, every signal sent before the call
// from the same sender has reached the window.
class Probe final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vantrel.test.Probe")

public slots:
    void ping() {}
};

// logind's manager, as much of it as the window asks: this process's session.
class Login1Manager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    static inline const QString sessionPath = u"/org/freedesktop/login1/session/_34"_qs;
    QStringList asked;

public slots:
    QDBusObjectPath GetSession(const QString &id)
    {
        asked << u"GetSession "_qs + id;
        return QDBusObjectPath(sessionPath);
    }
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        asked << u"GetSessionByPID "_qs + QString::number(pid);
        return QDBusObjectPath(sessionPath);
    }
};

} // namespace

class TestScreenLock : public QObject
{
    Q_OBJECT

    std::unique_ptr<LockFixture> m_fixture;
    // The desktop and logind: a connection of their own to the test's bus, made in initTestCase.
    QDBusConnection m_desktop{QString()};
    Probe m_probe;
    Login1Manager m_login1;

    LockFixture &f() { return *m_fixture; }

    void sendActiveChanged(const QString &path, bool active)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(path, u"org.freedesktop.ScreenSaver"_qs, u"ActiveChanged"_qs);
        signal << active;
        QVERIFY(m_desktop.send(signal));
    }

    // Until the watch of the window listens, which it asks the bus for without waiting, signals are
    // sent again; another watch made with the window's tells when they arrive.
    void sendUntilHeard(const QSignalSpy &heard, const QString &path)
    {
        for (int tries = 0; tries < 100 && heard.isEmpty(); ++tries) {
            sendActiveChanged(path, true);
            QTest::qWait(50);
        }
        QVERIFY(!heard.isEmpty());
        QVERIFY(roundTrip());
    }

    bool roundTrip()
    {
        const QDBusMessage call =
            QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(), u"/probe"_qs,
                                           u"org.vantrel.test.Probe"_qs, u"ping"_qs);
        QDBusPendingCallWatcher reply(m_desktop.asyncCall(call));
        return QTest::qWaitFor([&] { return reply.isFinished(); }) && !reply.isError();
    }

private slots:
    void initTestCase()
    {
        // The system bus is the test's bus too; set before the first connection to any bus, when
        // libdbus reads the addresses once for the process.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
        m_desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"desktop"_qs);
        QVERIFY2(m_desktop.isConnected(), "no session bus: run under with_session_bus.sh");
        QVERIFY(m_desktop.registerService(u"org.freedesktop.login1"_qs));
        QVERIFY(m_desktop.registerObject(u"/org/freedesktop/login1"_qs, &m_login1,
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(QDBusConnection::sessionBus().registerObject(u"/probe"_qs, &m_probe,
                                                             QDBusConnection::ExportAllSlots));
    }

    void init() { m_fixture = std::make_unique<LockFixture>(); }

    void cleanup()
    {
        QVERIFY(f().prompter().unanswered().isEmpty());
        m_fixture.reset();
    }

    void screenSaverActive_locks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("freedesktop path") << screenSaverPath;
        QTest::newRow("short path") << u"/ScreenSaver"_qs;
    }

    void screenSaverActive_locks()
    {
        QFETCH(QString, path);
        f().writeData(true);
        f().startWindow();
        f().unlockWith(masterPassphrase);
        QVERIFY(!f().isLocked());
        ScreenLockWatch witness;
        QSignalSpy heard(&witness, &ScreenLockWatch::screenLocked);
        sendUntilHeard(heard, path);
        QVERIFY(f().isLocked());
        QVERIFY(!f().ring().isUnlocked());
        QCOMPARE(f().window().treeModel().rowCount(), 0);

        // The screen saver going away leaves it locked; once opened, it stays open.
        f().unlockWith(masterPassphrase);
        sendActiveChanged(path, false);
        QVERIFY(roundTrip());
        QVERIFY(!f().isLocked());
    }

    // logind's session is found by XDG_SESSION_ID where the login sets it, else by this process.
    void loginSessionLock_locks_data()
    {
        QTest::addColumn<QByteArray>("sessionId");
        QTest::addColumn<QString>("asked");
        QTest::newRow("session id") << QByteArray("34") << u"GetSession 34"_qs;
        QTest::newRow("no session id")
            << QByteArray() << u"GetSessionByPID "_qs + QString::number(QCoreApplication::applicationPid());
    }

    void loginSessionLock_locks()
    {
        QFETCH(QByteArray, sessionId);
        QFETCH(QString, asked);
        qputenv("XDG_SESSION_ID", sessionId);
        m_login1.asked.clear();
        f().writeData(true);
        f().startWindow();
        f().unlockWith(masterPassphrase);
        QVERIFY(!f().isLocked());
        // The watch asks for the session without waiting, and listens once it has the answer.
        const QDBusMessage lock = QDBusMessage::createSignal(
            Login1Manager::sessionPath, u"org.freedesktop.login1.Session"_qs, u"Lock"_qs);
        for (int tries = 0; tries < 100 && !f().isLocked(); ++tries) {
            QVERIFY(m_desktop.send(lock));
            QTest::qWait(50);
        }
        QVERIFY(f().isLocked());
        QVERIFY(!f().ring().isUnlocked());
        QCOMPARE(m_login1.asked, QStringList{asked});
        qunsetenv("XDG_SESSION_ID");
    }

    void screenSaverActive_withoutPassphrase_changesNothing()
    {
        f().writeData(false);
        f().startWindow();
        ScreenLockWatch witness;
        QSignalSpy heard(&witness, &ScreenLockWatch::screenLocked);
        sendUntilHeard(heard, screenSaverPath);
        QVERIFY(!f().isLocked());
        QCOMPARE(f().window().treeModel().rowCount(), 1);
    }
};

QTEST_MAIN(TestScreenLock)
#include "tst_screen_lock.moc"
