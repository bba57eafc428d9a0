#include "password_edit.h"

#include "prompter.h"
#include "window_services.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace vantrel {

void PasswordEdit::setValue(const QString &value, bool undecryptable)
{
    if (undecryptable)
        m_stored = value;
    else
        m_stored.reset();
    setReadOnly(undecryptable);
    // A field that cannot be edited looks it: the window's face instead of the editing background.
    QPalette look;
    if (undecryptable) {
        look = palette();
        look.setColor(QPalette::Base, look.color(QPalette::Window));
        look.setColor(QPalette::Text, look.color(QPalette::PlaceholderText));
    }
    setPalette(look);
    showText(undecryptable ? undecryptableText.toString() : value);
}

QString PasswordEdit::value() const
{
    return m_stored.value_or(text());
}

QMenu *PasswordEdit::createContextMenu()
{
    QMenu *menu = LabeledEdit::createContextMenu();
    // The standard Cut and Copy would put the password on the clipboard unmarked, for good. They are
    // told by their captions, which begin with the line edit's own translation of them. The context
    // is named through a constant: lupdate then leaves Qt's texts out of our catalogue.
    static constexpr char lineEditContext[] = "QLineEdit";
    const QString cutCaption = QCoreApplication::translate(lineEditContext, "Cu&t");
    const QString copyCaption = QCoreApplication::translate(lineEditContext, "&Copy");
    for (QAction *action : menu->actions()) {
        const bool cut = action->text().startsWith(cutCaption);
        if (!cut && !action->text().startsWith(copyCaption))
            continue;
        action->disconnect(this);
        connect(action, &QAction::triggered, this, [this, cut] { copySelection(cut); });
    }
    QAction *generate = new QAction(u"生成密码[&G]…"_qs, menu);
    generate->setObjectName(u"GeneratePassword"_qs);
    generate->setEnabled(!isReadOnly());
    connect(generate, &QAction::triggered, this, &PasswordEdit::generateRequested);
    menu->addSeparator();
    menu->addAction(generate);
    return menu;
}

void PasswordEdit::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy || event == QKeySequence::Cut) {
        copySelection(event == QKeySequence::Cut);
        event->accept();
        return;
    }
    LabeledEdit::keyPressEvent(event);
    keepOffSelectionClipboard();
}

void PasswordEdit::mouseReleaseEvent(QMouseEvent *event)
{
    LabeledEdit::mouseReleaseEvent(event);
    keepOffSelectionClipboard();
}

// A line edit puts what the mouse or the keyboard selected on the selection clipboard, where any
// program may read it. Taken off again before the event loop runs, it is never handed to one.
void PasswordEdit::keepOffSelectionClipboard() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && hasSelectedText() && clipboard->ownsSelection() &&
        clipboard->text(QClipboard::Selection) == selectedText())
        clipboard->clear(QClipboard::Selection);
}

void PasswordEdit::copySelection(bool cut)
{
    if (!hasSelectedText())
        return;
    emit copyRequested(selectedText());
    if (cut && !isReadOnly())
        del();
}

void offerGeneratedPasswords(PasswordEdit *editor, WindowServices &services)
{
    QObject::connect(editor, &PasswordEdit::generateRequested, editor, [editor, &services] {
        services.run([&] {
            const QString password = services.prompter().generatePassword();
            if (!password.isEmpty())
                editor->setValue(password);
        });
    });
}

} // namespace vantrel
