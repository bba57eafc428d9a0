// A password field. Its text leaves it only as a password: the copy and cut keys and the context
// menu's items ask for it to be copied (marked for clipboard managers, cleared later), and what is
// selected with the mouse or the keyboard never reaches the selection clipboard. A stored password that this
// user cannot decrypt shows a placeholder that cannot be edited, and is given back as it was stored.
// Its context menu offers 生成密码… for a new password in its place.
#pragma once

#include "labeled_edit.h"
#include "undecryptable_text.h"

#include <optional>

namespace vantrel {

class WindowServices;

class PasswordEdit final : public LabeledEdit
{
    Q_OBJECT

public:
    using LabeledEdit::LabeledEdit;

    // The field's value: a password, or a stored one this user cannot decrypt.
    void setValue(const QString &value, bool undecryptable = false);
    void clearValue() { setValue(QString()); }
    // The password typed or shown, or the stored text of an undecryptable one.
    QString value() const;
    bool holdsUndecryptable() const { return m_stored.has_value(); }

    QMenu *createContextMenu() override;

signals:
    // The user asked to copy text out of the field: the selected text, or the whole password for
    // the menu's "复制密码".
    void copyRequested(const QString &text);
    // The user asked for a generated password in place of the field's.
    void generateRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void copySelection(bool cut);
    void keepOffSelectionClipboard() const;

    std::optional<QString> m_stored;
};

// 生成密码… of the editor asks through the services' prompter and puts the password taken into it.
void offerGeneratedPasswords(PasswordEdit *editor, WindowServices &services);

} // namespace vantrel
