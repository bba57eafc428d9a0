#include "password_edit.h"

#include <QApplication>
#include <QClipboard>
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
    // The standard items would put the password on the clipboard unmarked, for good.
    for (QAction *action : menu->actions()) {
        const QString name = action->objectName();
        if (name != u"edit-copy" && name != u"edit-cut")
            continue;
        action->disconnect(this);
        const bool cut = name == u"edit-cut";
        connect(action, &QAction::triggered, this, [this, cut] { copySelection(cut); });
    }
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
}

void PasswordEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // A line edit copies what the mouse selected to the selection clipboard when the button is
    // released, where any program may read it. The selection itself stays.
    if (event->button() == Qt::LeftButton && QApplication::clipboard()->supportsSelection()) {
        event->accept();
        return;
    }
    LabeledEdit::mouseReleaseEvent(event);
}

void PasswordEdit::copySelection(bool cut)
{
    if (!hasSelectedText())
        return;
    emit copyRequested(selectedText());
    if (cut && !isReadOnly())
        del();
}

} // namespace vantrel
