// Locking the window: with a master passphrase set, the window starts locked, locks on 锁定, after a
// time without input and when the screen locks, and opens again with the passphrase. Locked, it
// shows only the lock panel, holds no password, no entry and no tree, and the ring's keys are
// forgotten. 设置主密码… sets, changes or removes the passphrase, 自动锁定… the time without input.
// Without a master passphrase nothing here changes what the window does.
#pragma once

#include "lock_settings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <chrono>

class QAction;
class QMainWindow;
class QStackedWidget;

namespace vantrel {

class AccountStore;
class EntryEditSession;
class FindController;
class IdleWatch;
class LockPanel;
class PanelStack;
class PasswordHealthController;
class ScreenLockWatch;
class UserKey;
class WindowServices;

class LockController final : public QObject
{
    Q_OBJECT

public:
    // What locking clears, closes or hides.
    struct Window
    {
        QMainWindow &window;
        EntryEditSession &session;
        PanelStack &panels;
        FindController &find;
        PasswordHealthController &health;
        // 锁定, usable while unlocked with a passphrase set.
        QAction *lockAction;
        // The commands of the main menu that are of no use while locked.
        QList<QAction *> lockedOut;
    };

    LockController(const Window &window, AccountStore &store, WindowServices &services, LockSettings settings,
                   QObject *parent);
    ~LockController() override;
    Q_DISABLE_COPY_MOVE(LockController)

    bool isLocked() const { return m_locked; }
    // Made at the first lock; none before.
    LockPanel *panel() const { return m_panel; }
    // How long the 解锁 button waits after the last wrong passphrase.
    std::chrono::milliseconds unlockDelay() const { return m_unlockDelay; }

    // At the first show: a ring sealed with a master passphrase starts locked, before the tree is
    // read. True when it did; the window shows its tree at unlocked() then.
    bool lockAtStart();
    // 锁定: after the unsaved-change guard (Cancel keeps the window open), locks. Not a command
    // run as the others: from the tray menu it may come while a question is open, which it closes.
    void LockClick();
    void MasterPassphraseClick();
    void IdleLockClick();

signals:
    // The passphrase opened the ring: the tree may be read, and the entry that was shown before
    // the lock, if any, shown again (group and entry; empty after a lock at start).
    void unlocked(const QString &group, const QString &entry);

private:
    enum class Trigger
    {
        Command,
        Away, // the idle time or the screen lock
    };

    UserKey &ring() const;
    // A question open meanwhile is closed, as if cancelled, and the lock comes once the command
    // that asked it has ended.
    void requestLock(Trigger trigger);
    // The guard, then locking; false when the guard was cancelled.
    bool lock(Trigger trigger);
    void clearWindow();
    void showLockPanel();
    void unlock(const QString &passphrase);
    void refuseUnlock();
    void changePassphrase();
    void removePassphrase();
    // Asks for the master passphrase in use; false, saying so, when it is not the one.
    bool currentPassphraseGiven(const QString &caption);
    void updateActions();

    Window m_parts;
    AccountStore &m_store;
    WindowServices &m_services;
    LockSettings m_settings;
    IdleWatch *m_idle;
    ScreenLockWatch *m_screenLock;
    QStackedWidget *m_stack = nullptr;
    QPointer<QWidget> m_client;
    LockPanel *m_panel = nullptr;
    QTimer m_retry;
    Trigger m_retryTrigger = Trigger::Command;
    QTimer m_unlockWait;
    std::chrono::milliseconds m_unlockDelay{0};
    int m_failedUnlocks = 0;
    bool m_sealed = false;
    bool m_locked = false;
    bool m_locking = false;
    QStringList m_shownBefore; // group and entry shown when the lock came
};

} // namespace vantrel
