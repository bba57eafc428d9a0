// The screen locking locks the window: the screen saver's ActiveChanged(true), at either path the
// desktops use, sent on a session bus of the test's own. ActiveChanged(false), and any signal
// without a master passphrase, change nothing.
#include "account_tree_model.h"
#include "lock_fixture.h"
#include "screen_lock_watch.h"

#include <QDBusConnection>
#include <QDBusMessage>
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

} // namespace

class TestScreenLock : public QObject
{
    Q_OBJECT

    std::unique_ptr<LockFixture> m_fixture;
    // The desktop: a connection of its own to the test's session bus.
    QDBusConnection m_desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"desktop"_qs);
    Probe m_probe;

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
        QVERIFY2(m_desktop.isConnected(), "no session bus: run under with_session_bus.sh");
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
