// The prompts as real Qt dialogs, owned by the window that asks.
#pragma once

#include "prompter.h"

#include <QPointer>
#include <QWidget>

namespace vantrel {

class QtPrompter final : public Prompter
{
public:
    explicit QtPrompter(QWidget *owner) : m_owner(owner) {}

    QString inputBox(const QString &caption, const QString &prompt, const QString &initial,
                     bool *accepted = nullptr) override;
    bool confirm(const QString &text) override;
    int askYesNoCancel(const QString &text) override;
    bool askYesNo(const QString &text) override;
    QString passwordBox(const QString &caption, const QString &prompt, bool *accepted = nullptr) override;
    QString newPassphrase(const QString &caption, const QString &prompt) override;
    void notice(const QString &text) override;
    void error(const QString &text) override;
    QString openFileName(const QString &caption, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &filter,
                         const QString &defaultSuffix = QString()) override;
    int chooseItem(const QString &caption, const QString &prompt, const QStringList &items) override;
    QString generatePassword() override;

private:
    // A prompt asked while the window is being torn down still shows, just without an owner.
    QPointer<QWidget> m_owner;
};

} // namespace vantrel
