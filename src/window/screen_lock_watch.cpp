/*
 * Merges two D-Bus sources into the one signal screenLocked: the screen saver's ActiveChanged on
 * the session bus and the login session's Lock on the system bus. The constructor subscribes to
 * both, and a bus that is not connected merely leaves its source out. The login session's object
 * path has to be asked for first, so that subscription is made later, when the reply arrives. One
 * locking can reach both sources, so receivers must cope with a repeated signal.
 */
#include "screen_lock_watch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vantrel {

namespace {

const QString screenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString login1Service = QStringLiteral("org.freedesktop.login1");

} // namespace

ScreenLockWatch::ScreenLockWatch(QObject *parent) : QObject(parent)
{
    watchScreenSaver();
    watchLoginSession();
}

void ScreenLockWatch::watchScreenSaver()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // KDE and GNOME publish it at the first path, some others at the second; any sender will do.
    for (const QString &path :
         {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")})
        bus.connect(QString(), path, screenSaverInterface, QStringLiteral("ActiveChanged"), this,
                    SLOT(screenSaverActiveChanged(bool)));
}

// This process's login session, asked for without waiting: a system bus that does not answer must
// not hold up the window.
void ScreenLockWatch::watchLoginSession()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
    const QString managerPath = QStringLiteral("/org/freedesktop/login1");
    const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage call;
    // Without a session id in the environment, login1 is asked for the session that this process
    // belongs to. The cast matters, as the method takes an unsigned 32-bit number.
    if (sessionId.isEmpty()) {
        call = QDBusMessage::createMethodCall(login1Service, managerPath, manager,
                                              QStringLiteral("GetSessionByPID"));
        call << quint32(QCoreApplication::applicationPid());
    } else {
        call =
            QDBusMessage::createMethodCall(login1Service, managerPath, manager, QStringLiteral("GetSession"));
        call << sessionId;
    }
    // As a child of this object the watcher goes with it, so no reply is handled after its
    // destruction.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        // Deleted later because the watcher is still emitting the signal being handled here.
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> session = *finished;
        // Without a session, the screen saver remains the only source.
        if (session.isError())
            return;
        // Bound to this session's path, so the locking of other sessions is not picked up.
        QDBusConnection::systemBus().connect(login1Service, session.value().path(),
                                             QStringLiteral("org.freedesktop.login1.Session"),
                                             QStringLiteral("Lock"), this, SLOT(sessionLocked()));
    });
}

// ActiveChanged also arrives with false when the screen saver ends, which is no locking.
void ScreenLockWatch::screenSaverActiveChanged(bool active)
{
    if (active)
        emit screenLocked();
}

void ScreenLockWatch::sessionLocked()
{
    emit screenLocked();
}

} // namespace vantrel
