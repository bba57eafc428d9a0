/*
 * Passes the window's shared actions on to the objects behind them and runs commands one at a
 * time. run drops a command that arrives while the busy mark is set; otherwise it holds the mark
 * while the handler runs under runGuarded. openAddress and copyPassword report their outcome
 * through SetBarText.
 */
#include "window_services.h"

#include "error_guard.h"
#include "prompter.h"
#include "secret_clipboard.h"
#include "status_messages.h"
#include "undecryptable_text.h"
#include "web_address.h"

#include <QCoreApplication>

namespace vantrel {

void WindowServices::PM() const
{
    QCoreApplication::processEvents();
}

void WindowServices::Msg(const QString &text) const
{
    m_prompter.notice(text);
}

void WindowServices::SetBarText(const QString &text) const
{
    m_status.setBarText(text);
}

void WindowServices::openAddress(const QString &text, QStringView emptyText) const
{
    switch (openWebAddress(m_launcher, text)) {
    case OpenResult::Opened:
        break;
    case OpenResult::Empty:
        SetBarText(emptyText.toString());
        break;
    case OpenResult::Refused:
        SetBarText(refusedAddressText.toString());
        break;
    }
}

void WindowServices::copyPassword(const QString &password, bool undecryptable) const
{
    if (undecryptable) {
        SetBarText(undecryptableCopyText.toString());
        return;
    }
    // Returning before copySecret leaves the clipboard and a pending clearing as they are.
    if (password.isEmpty())
        return;
    m_clipboard.copySecret(password);
    // The 10 seconds are SecretClipboard::defaultClearDelay written out; change both together.
    SetBarText(QStringLiteral("密码已复制，10秒后清除。"));
}

void WindowServices::run(const std::function<void()> &handler)
{
    // PM lets waiting input run inside a handler; a second command must not start meanwhile.
    if (m_busy.isBusy())
        return;
    const WindowBusy::Scope busy(m_busy);
    runGuarded(m_prompter, handler);
}

} // namespace vantrel
