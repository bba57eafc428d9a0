// Listens for the desktop locking the screen: the screen saver's ActiveChanged(true) on the session
// bus (desktops publish it at different paths), and logind's Lock of this login session on the
// system bus. Where a bus or logind is missing it listens to what there is and says nothing.
#pragma once

#include <QObject>

namespace vantrel {

class ScreenLockWatch final : public QObject
{
    Q_OBJECT

public:
    explicit ScreenLockWatch(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(ScreenLockWatch)

signals:
    void screenLocked();

private slots:
    void screenSaverActiveChanged(bool active);
    void sessionLocked();

private:
    void watchScreenSaver();
    void watchLoginSession();
};

} // namespace vantrel
