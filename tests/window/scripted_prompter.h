// A Prompter for tests: answers come from queues, every call is recorded, and nothing ever blocks.
#pragma once

#include "prompter.h"

#include <QList>
#include <QQueue>
#include <QTest>

namespace vantrel::test {

class ScriptedPrompter final : public Prompter
{
public:
    enum class Kind
    {
        InputBox,
        Confirm,
        YesNoCancel,
        Notice,
        Error,
        OpenFileName,
        SaveFileName,
        ChooseItem,
        YesNo,
        Password,
        NewPassword,
        GeneratePassword,
    };

    // text is the prompt or message; detail is the initial text of an input box or a file filter.
    struct Call
    {
        Kind kind = Kind::Notice;
        QString caption;
        QString text;
        QString detail;

        bool operator==(const Call &) const = default;
    };

    ScriptedPrompter() = default;

    // The next answers, one queue per kind of question.
    void answerInput(const QString &text) { m_inputs.enqueue({text, true}); }
    void cancelInput() { m_inputs.enqueue({QString(), false}); }
    void answerConfirm(bool ok) { m_confirms.enqueue(ok); }
    void answerYesNoCancel(int answer) { m_yesNoCancels.enqueue(answer); }
    void answerYesNo(bool yes) { m_yesNos.enqueue(yes); }
    void answerPassword(const QString &text) { m_passwords.enqueue({text, true}); }
    void cancelPassword() { m_passwords.enqueue({QString(), false}); }
    // The passphrase a new file's dialog gives, or an empty one for a cancelled dialog.
    void answerNewPassphrase(const QString &text) { m_newPassphrases.enqueue(text); }
    // An empty name stands for a cancelled dialog.
    void answerOpenFileName(const QString &path) { m_openNames.enqueue(path); }
    void answerSaveFileName(const QString &path) { m_saveNames.enqueue(path); }
    // The index of the item chosen; -1 stands for a cancelled choice.
    void answerChoice(int index) { m_choices.enqueue(index); }
    // The password the generator dialog gives; an empty one stands for a cancelled dialog.
    void answerGeneratedPassword(const QString &password) { m_generated.enqueue(password); }

    const QList<Call> &calls() const { return m_calls; }
    QList<Kind> kinds() const
    {
        QList<Kind> kinds;
        for (const Call &call : m_calls)
            kinds << call.kind;
        return kinds;
    }
    // Questions asked with no answer queued; each has also failed the running test.
    const QStringList &unanswered() const { return m_unanswered; }
    int pendingAnswers() const
    {
        return int(m_inputs.size() + m_confirms.size() + m_yesNoCancels.size() + m_openNames.size() +
                   m_saveNames.size() + m_choices.size() + m_yesNos.size() + m_passwords.size() +
                   m_newPassphrases.size() + m_generated.size());
    }

    QString inputBox(const QString &caption, const QString &prompt, const QString &initial,
                     bool *accepted = nullptr) override
    {
        m_calls << Call{Kind::InputBox, caption, prompt, initial};
        const Input input = next(m_inputs, Input{QString(), false}, prompt);
        if (accepted)
            *accepted = input.accepted;
        return input.text;
    }

    bool confirm(const QString &text) override
    {
        m_calls << Call{Kind::Confirm, noticeCaption.toString(), text, {}};
        return next(m_confirms, false, text);
    }

    int askYesNoCancel(const QString &text) override
    {
        m_calls << Call{Kind::YesNoCancel, applicationTitle.toString(), text, {}};
        return next(m_yesNoCancels, int(Cancel), text);
    }

    bool askYesNo(const QString &text) override
    {
        m_calls << Call{Kind::YesNo, noticeCaption.toString(), text, {}};
        return next(m_yesNos, false, text);
    }

    QString passwordBox(const QString &caption, const QString &prompt, bool *accepted = nullptr) override
    {
        m_calls << Call{Kind::Password, caption, prompt, {}};
        const Input input = next(m_passwords, Input{QString(), false}, prompt);
        if (accepted)
            *accepted = input.accepted;
        return input.text;
    }

    QString newPassphrase(const QString &caption, const QString &prompt) override
    {
        m_calls << Call{Kind::NewPassword, caption, prompt, {}};
        return next(m_newPassphrases, QString(), prompt);
    }

    void notice(const QString &text) override
    {
        m_calls << Call{Kind::Notice, noticeCaption.toString(), text, {}};
    }

    void error(const QString &text) override
    {
        m_calls << Call{Kind::Error, applicationTitle.toString(), text, {}};
    }

    QString openFileName(const QString &caption, const QString &filter) override
    {
        m_calls << Call{Kind::OpenFileName, caption, {}, filter};
        return next(m_openNames, QString(), caption);
    }

    // The call's detail is the filter and, after a "|", the default suffix.
    QString saveFileName(const QString &caption, const QString &filter,
                         const QString &defaultSuffix = QString()) override
    {
        m_calls << Call{Kind::SaveFileName,
                        caption,
                        {},
                        defaultSuffix.isEmpty() ? filter : filter + u'|' + defaultSuffix};
        return next(m_saveNames, QString(), caption);
    }

    // detail is the items, one a line.
    int chooseItem(const QString &caption, const QString &prompt, const QStringList &items) override
    {
        m_calls << Call{Kind::ChooseItem, caption, prompt, items.join(u'\n')};
        return next(m_choices, -1, prompt);
    }

    QString generatePassword() override
    {
        m_calls << Call{Kind::GeneratePassword, u"生成密码"_qs, {}, {}};
        return next(m_generated, QString(), u"生成密码"_qs);
    }

private:
    struct Input
    {
        QString text;
        bool accepted = false;
    };

    // An unexpected question fails the running test and gets the cautious answer (Cancel, no, nothing).
    template <typename T> T next(QQueue<T> &answers, const T &cautious, const QString &question)
    {
        if (!answers.isEmpty())
            return answers.dequeue();
        const QString message = QStringLiteral("ScriptedPrompter: no answer queued for \"%1\"").arg(question);
        m_unanswered << message;
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        return cautious;
    }

    Q_DISABLE_COPY_MOVE(ScriptedPrompter)
    QQueue<Input> m_inputs;
    QQueue<bool> m_confirms;
    QQueue<int> m_yesNoCancels;
    QQueue<bool> m_yesNos;
    QQueue<Input> m_passwords;
    QQueue<QString> m_newPassphrases;
    QQueue<QString> m_openNames;
    QQueue<QString> m_saveNames;
    QQueue<int> m_choices;
    QQueue<QString> m_generated;
    QList<Call> m_calls;
    QStringList m_unanswered;
};

inline char *toString(ScriptedPrompter::Kind kind)
{
    static const char *const names[] = {"InputBox", "Confirm",      "YesNoCancel",  "Notice",
                                        "Error",    "OpenFileName", "SaveFileName", "ChooseItem",
                                        "YesNo",    "Password",     "NewPassword",  "GeneratePassword"};
    return qstrdup(names[int(kind)]);
}

inline char *toString(const ScriptedPrompter::Call &call)
{
    char *kind = toString(call.kind);
    const QString text =
        QStringLiteral("%1(%2, %3, %4)").arg(QString::fromLatin1(kind), call.caption, call.text, call.detail);
    delete[] kind;
    return QTest::toString(text);
}

} // namespace vantrel::test
