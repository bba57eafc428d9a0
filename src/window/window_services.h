// What every part of the window uses: the prompts, the launcher, the status bar's message pane and
// the clipboard (PM, Msg, SetBarText, OpenURL), and the running of commands one at a time.
#pragma once

#include "window_busy.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <functional>

namespace vantrel {

class Launcher;
class Prompter;
class SecretClipboard;
class StatusMessages;

class WindowServices final
{
public:
    WindowServices(Prompter &prompter, Launcher &launcher, StatusMessages &status, SecretClipboard &clipboard)
        : m_prompter(prompter), m_launcher(launcher), m_status(status), m_clipboard(clipboard)
    {
    }
    Q_DISABLE_COPY_MOVE(WindowServices)

    Prompter &prompter() const { return m_prompter; }
    Launcher &launcher() const { return m_launcher; }
    StatusMessages &status() const { return m_status; }
    SecretClipboard &clipboard() const { return m_clipboard; }

    // Lets waiting events run, painting included; a command started meanwhile waits (run).
    void PM() const;
    void Msg(const QString &text) const;
    void SetBarText(const QString &text) const;
    // Opens the web address in text, or says in the status bar why not: emptyText when there is none.
    void openAddress(const QString &text, QStringView emptyText) const;
    // Puts a password on the clipboard, marked for clipboard managers and cleared a little later,
    // and says so; one this user cannot decrypt is refused with the reason.
    void copyPassword(const QString &password, bool undecryptable) const;

    // Whether a command's handler is running (it may be waiting for an answer).
    bool isBusy() const { return m_busy.isBusy(); }
    // The busy mark, for a wait longer than one handler: the start's read of the tree.
    WindowBusy &busy() { return m_busy; }
    // Runs a command's handler unless another is running, and shows an error it lets escape.
    void run(const std::function<void()> &handler);
    // Runs handler as a command whenever sender emits signal, while context lives.
    template <typename Sender, typename Signal>
    void bind(Sender *sender, Signal signal, QObject *context, std::function<void()> handler)
    {
        QObject::connect(sender, signal, context, [this, handler = std::move(handler)] { run(handler); });
    }

private:
    Prompter &m_prompter;
    Launcher &m_launcher;
    StatusMessages &m_status;
    SecretClipboard &m_clipboard;
    WindowBusy m_busy;
};

} // namespace vantrel
