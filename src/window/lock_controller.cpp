/*
 * Locks the window behind the master passphrase and opens it again. The lock command, the idle
 * timer and the screen lock all enter through requestLock(), which waits while another command
 * runs; lock() then settles unsaved changes, empties the window, locks the ring and puts the lock
 * panel in the central place. The panel's passphrase goes to unlock(), which either restores the
 * client area and emits unlocked() with the names of the entry shown before, or imposes a growing
 * wait. m_sealed says whether there is a master passphrase, m_locked whether the panel is up, and
 * updateActions() has to follow a change of either.
 */
#include "lock_controller.h"

#include "account_store.h"
#include "entry_edit_session.h"
#include "find_controller.h"
#include "idle_watch.h"
#include "lock_panel.h"
#include "panel_stack.h"
#include "password_health_controller.h"
#include "prompter.h"
#include "screen_lock_watch.h"
#include "secret_clipboard.h"
#include "store_error.h"
#include "window_services.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

const QString passphraseCaption = u"设置主密码"_qs;

// Each wrong passphrase doubles the wait before the next try, up to half a minute.
std::chrono::milliseconds waitAfterFailures(int failures)
{
    constexpr std::chrono::milliseconds first{1000};
    constexpr std::chrono::milliseconds longest{30000};
    // Needs at least one failure. The waits run 1, 2, 4, 8 and 16 seconds; the sixth would be 32
    // and is cut to 30. Holding the shift at 5 keeps the number from overflowing after many
    // failures.
    return std::min(longest, first * (1 << std::min(failures - 1, 5)));
}

// How often a lock that has to wait for a running command looks again.
constexpr std::chrono::milliseconds retryDelay{100};

} // namespace

LockController::LockController(const Window &window, AccountStore &store, WindowServices &services,
                               LockSettings settings, QObject *parent)
    : QObject(parent), m_parts(window), m_store(store), m_services(services), m_settings(std::move(settings)),
      m_idle(new IdleWatch(this)), m_screenLock(new ScreenLockWatch(this))
{
    m_idle->setDelay(m_settings.idleDelay());
    // Idle time and a locked screen count alike as the user being away, which lock() treats
    // differently from the menu command.
    const auto lockWhenAway = [this] { requestLock(Trigger::Away); };
    connect(m_idle, &IdleWatch::idle, this, lockWhenAway);
    connect(m_screenLock, &ScreenLockWatch::screenLocked, this, lockWhenAway);
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryDelay);
    connect(&m_retry, &QTimer::timeout, this, [this] { requestLock(m_retryTrigger); });
    m_unlockWait.setSingleShot(true);
    connect(&m_unlockWait, &QTimer::timeout, this, [this] {
        if (m_panel)
            m_panel->setWaiting(false);
    });
    updateActions();
}

LockController::~LockController() = default;

UserKey &LockController::ring() const
{
    return m_store.protection().userKey();
}

bool LockController::lockAtStart()
{
    try {
        m_sealed = ring().isSealed();
    } catch (const StoreError &) {
        // A ring that cannot be read opens nothing either; the first use of a key says why.
        m_sealed = false;
    }
    updateActions();
    // A ring without a master passphrase, or one that is already open, needs no panel at the
    // start.
    if (!m_sealed || ring().isUnlocked())
        return false;
    m_shownBefore.clear();
    showLockPanel();
    return true;
}

void LockController::LockClick()
{
    requestLock(Trigger::Command);
}

void LockController::requestLock(Trigger trigger)
{
    // m_locking covers the time in which lock() asks about unsaved changes. As it is tested before
    // the busy branch, an idle signal during that question does not close it.
    if (!m_sealed || m_locked || m_locking)
        return;
    if (m_services.isBusy()) {
        // A question left open would keep the window open; closing it answers it as cancelled.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        // While a retry is pending, Away replaces Command but Command does not replace Away, so
        // the stricter handling of an absent user is kept.
        if (!m_retry.isActive() || trigger == Trigger::Away)
            m_retryTrigger = trigger;
        // The timer is single-shot: each retry comes back through requestLock() and starts it
        // again for as long as a command is running.
        m_retry.start();
        return;
    }
    m_services.run([&] { lock(trigger); });
}

bool LockController::lock(Trigger trigger)
{
    if (!m_sealed || m_locked || m_locking)
        return false;
    // The flag is reset on every way out, a cancelled question and an exception included.
    const QScopedValueRollback locking(m_locking, true);
    EntryEditSession &session = m_parts.session;
    // The user is away: the question about unsaved changes waits with nothing shown behind it.
    QWidget *central = m_parts.window.centralWidget();
    const bool hideWhileAsking = trigger == Trigger::Away && session.hasPending();
    if (hideWhileAsking)
        central->hide();
    int answer = Prompter::Cancel;
    {
        // Runs at the end of the inner block, also when the question throws, so the client area is
        // visible again before a cancelled lock returns or the stack takes it over.
        const auto showAgain = qScopeGuard([&] {
            if (hideWhileAsking)
                central->show();
        });
        answer = session.CheckFileSave();
    }
    // Up to here nothing has been cleared and the ring has not been locked, so giving up leaves
    // the window as it was.
    if (answer == Prompter::Cancel)
        return false;
    const TreeNode *shown = session.shownEntry();
    // The names are copied now because clearWindow() empties the tree, after which the node can no
    // longer be asked.
    m_shownBefore = shown ? QStringList{shown->parent()->name(), shown->name()} : QStringList{};
    clearWindow();
    ring().lock();
    showLockPanel();
    return true;
}

// Whatever showed or held what the ring opened: the entry and its editors, the lists, the memo, the
// find dialog and its index, the password check, the clipboard's password and the tree itself.
void LockController::clearWindow()
{
    m_parts.session.forget();
    m_parts.panels.clearAll();
    m_parts.find.forget();
    m_parts.health.forget();
    m_services.clipboard().clearIfOurs();
    // The function adds no nodes. The session is told to forget beforehand, since its shownEntry()
    // points to a node of this tree.
    m_store.tree().rebuild([](AccountTree &) {});
    m_services.SetBarText(u"已锁定。"_qs);
}

void LockController::showLockPanel()
{
    // The stack and the panel are built at the first lock and reused later, so the unlock signal
    // is connected only once.
    if (!m_panel) {
        // The panel and the window's own client area take turns in the central place.
        m_stack = new QStackedWidget(&m_parts.window);
        m_stack->setObjectName(u"LockStack"_qs);
        // Taking the widget out hands it over undeleted; setCentralWidget() alone would delete the
        // old one.
        m_client = m_parts.window.takeCentralWidget();
        m_stack->addWidget(m_client);
        m_panel = new LockPanel(m_stack);
        m_stack->addWidget(m_panel);
        m_parts.window.setCentralWidget(m_stack);
        // A layout shows a new child of a shown window only later, from the event loop.
        m_stack->show();
        connect(m_panel, &LockPanel::unlockRequested, this,
                [this](const QString &passphrase) { m_services.run([&] { unlock(passphrase); }); });
    }
    m_locked = true;
    m_stack->setCurrentWidget(m_panel);
    m_panel->reset();
    // A wait still running from earlier wrong tries goes on after the reset.
    m_panel->setWaiting(m_unlockWait.isActive());
    updateActions();
}

void LockController::unlock(const QString &passphrase)
{
    if (!m_locked || passphrase.isEmpty())
        return;
    if (!ring().unlock(passphrase)) {
        refuseUnlock();
        return;
    }
    m_failedUnlocks = 0;
    m_locked = false;
    m_panel->reset();
    m_stack->setCurrentWidget(m_client);
    updateActions();
    m_services.SetBarText(QString());
    // The list is emptied before the signal goes out. It holds the group's name and then the
    // entry's; when no entry was shown, value() gives two empty strings.
    const QStringList shown = std::exchange(m_shownBefore, {});
    // Comes last, so receivers find the client area in place and the actions enabled.
    emit unlocked(shown.value(0), shown.value(1));
}

void LockController::refuseUnlock()
{
    ++m_failedUnlocks;
    m_unlockDelay = waitAfterFailures(m_failedUnlocks);
    m_panel->showProblem(u"主密码不正确，请稍候再试。"_qs);
    m_panel->setWaiting(true);
    // When this timer ends, its handler from the constructor lets the panel take input again.
    m_unlockWait.start(m_unlockDelay);
}

void LockController::updateActions()
{
    for (QAction *action : std::as_const(m_parts.lockedOut))
        action->setEnabled(!m_locked);
    // Without a master passphrase the lock could not be undone by one, so the action is off until
    // it is set.
    m_parts.lockAction->setEnabled(m_sealed && !m_locked);
}

void LockController::MasterPassphraseClick()
{
    Prompter &prompter = m_services.prompter();
    // Asked anew, because lockAtStart() also records false for a ring it could not read.
    m_sealed = ring().isSealed();
    if (!m_sealed) {
        const QString passphrase = prompter.newPassphrase(passphraseCaption, u"主密码："_qs);
        if (passphrase.isEmpty())
            return;
        ring().setPassphrase(passphrase);
        m_sealed = true;
        updateActions();
        m_services.Msg(u"主密码已设置。此后程序启动时、锁定（Ctrl+L）后、%1分钟无操作后和屏幕锁定时，"
                       u"须输入主密码才能看到资料。\r\n\r\n"
                       u"忘记主密码就无法找回密码，只能用密钥备份恢复：请现在用 主菜单 > “密钥备份…” "
                       u"做一份备份。"_qs.arg(QLocale().toString(m_settings.idleMinutes())));
        return;
    }
    const int choice = prompter.chooseItem(passphraseCaption, u"已设置主密码。请选择："_qs,
                                           {u"更改主密码"_qs, u"取消主密码"_qs});
    // Any other answer leaves the passphrase as it is.
    if (choice == 0)
        changePassphrase();
    else if (choice == 1)
        removePassphrase();
}

void LockController::changePassphrase()
{
    // Asked although the ring is already open, so that sitting at an unlocked window is not enough
    // to change the passphrase.
    if (!currentPassphraseGiven(passphraseCaption))
        return;
    const QString passphrase = m_services.prompter().newPassphrase(passphraseCaption, u"新的主密码："_qs);
    if (passphrase.isEmpty())
        return;
    ring().setPassphrase(passphrase);
    m_services.Msg(u"主密码已更改。"_qs);
}

void LockController::removePassphrase()
{
    if (!m_services.prompter().askYesNo(u"取消主密码后，密钥不再由主密码封存，程序不再锁定，"
                                        u"能读取密钥的人都能看到全部密码。\r\n\r\n确定取消主密码吗？"_qs))
        return;
    if (!currentPassphraseGiven(passphraseCaption))
        return;
    ring().removePassphrase();
    m_sealed = false;
    updateActions();
    m_services.Msg(u"主密码已取消。"_qs);
}

bool LockController::currentPassphraseGiven(const QString &caption)
{
    const QString current = m_services.prompter().passwordBox(caption, u"当前的主密码："_qs);
    if (current.isEmpty())
        return false;
    // unlock() serves as the check here: false means that the passphrase does not fit.
    if (ring().unlock(current))
        return true;
    m_services.Msg(u"主密码不正确。"_qs);
    return false;
}

void LockController::IdleLockClick()
{
    bool accepted = false;
    // The value is shown and read back in the C locale, so 1.5 has a point in every language; only
    // the messages use the user's own format.
    const QString text = m_services.prompter().inputBox(
        u"自动锁定"_qs, u"无操作多少分钟后自动锁定（0 表示从不；须先设置主密码）："_qs,
        QLocale::c().toString(m_settings.idleMinutes()), &accepted);
    if (!accepted)
        return;
    bool number = false;
    const double minutes = QLocale::c().toDouble(text.trimmed(), &number);
    if (!number || !std::isfinite(minutes) || minutes < 0) {
        m_services.Msg(u"请输入不小于 0 的分钟数。"_qs);
        return;
    }
    // When the settings cannot be written, the running idle timer keeps its old delay.
    if (!m_settings.setIdleMinutes(minutes)) {
        m_services.Msg(u"无法写入设置文件：\r\n"_qs + QDir::toNativeSeparators(m_settings.path()));
        return;
    }
    m_idle->setDelay(m_settings.idleDelay());
    m_services.SetBarText(minutes > 0 ? u"%1分钟无操作后自动锁定。"_qs.arg(QLocale().toString(minutes))
                                      : u"不再自动锁定。"_qs);
}

} // namespace vantrel
