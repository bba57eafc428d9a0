// What the window asks of the user: input, confirmations, questions, notices, errors and file names.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace vantrel {

// Caption of every notice and of the OK/Cancel confirmations.
inline constexpr QStringView noticeCaption = u"Vantrel V1.1 提醒您";
// The application title: caption of the error box and of the yes/no/cancel question.
inline constexpr QStringView applicationTitle = u"Vantrel2012";

// The window talks to the user only through this, so tests can answer without a real dialog.
class Prompter
{
public:
    // askYesNoCancel answers with the numbers of the Windows message box (IDYES, IDNO, IDCANCEL).
    static constexpr int Yes = 6;
    static constexpr int No = 7;
    static constexpr int Cancel = 2;

    Prompter() = default;
    virtual ~Prompter() = default;

    // Cancel gives an empty text; *accepted, when given, tells OK from Cancel.
    virtual QString inputBox(const QString &caption, const QString &prompt, const QString &initial,
                             bool *accepted = nullptr) = 0;
    // OK/Cancel with the notice caption, Cancel the default; true for OK.
    virtual bool confirm(const QString &text) = 0;
    // Yes/No/Cancel with the application title; closing the box counts as Cancel.
    virtual int askYesNoCancel(const QString &text) = 0;
    // Yes/No with the notice caption, No the default; true for Yes. For a decision that cannot be
    // taken back.
    virtual bool askYesNo(const QString &text) = 0;
    // The passphrase of a file, its text not shown; the dialog itself refuses an empty one. Cancel
    // gives an empty text.
    virtual QString passwordBox(const QString &caption, const QString &prompt, bool *accepted = nullptr) = 0;
    // A passphrase for a new file, typed twice in one dialog, which says so and stays open while
    // it is empty or the two differ. Cancel gives an empty text.
    virtual QString newPassphrase(const QString &caption, const QString &prompt) = 0;
    // The notice box (Msg): notice caption, information icon, OK.
    virtual void notice(const QString &text) = 0;
    // The error box: application title, error icon, OK.
    virtual void error(const QString &text) = 0;
    // Empty when cancelled. A name typed without an extension gets defaultSuffix, when given.
    virtual QString openFileName(const QString &caption, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &filter,
                                 const QString &defaultSuffix = QString()) = 0;
    // One of the items, from a list under the prompt: its index, or -1 when cancelled.
    virtual int chooseItem(const QString &caption, const QString &prompt, const QStringList &items) = 0;
    // 生成密码: the generator dialog; the password the user took, or an empty text when cancelled.
    virtual QString generatePassword() = 0;

private:
    Q_DISABLE_COPY_MOVE(Prompter)
};

} // namespace vantrel
