// A line edit with its label beside it.
#include "labeled_edit.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>

namespace vantrel {

namespace {

constexpr int labelSpacing = 3;

} // namespace

LabeledEdit::LabeledEdit(const QString &labelText, QWidget *parent)
    : QLineEdit(parent), m_label(new QLabel(labelText, parent))
{
    // As its buddy, the edit gets the focus when a mnemonic in the label's text is pressed.
    m_label->setBuddy(this);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeLabel();
}

// Hidden or shown on its own, the edit takes its label along; a parent's hiding needs nothing, as
// it hides the label too.
bool LabeledEdit::event(QEvent *event)
{
    if (event->type() == QEvent::HideToParent || event->type() == QEvent::ShowToParent)
        m_label->setVisible(event->type() == QEvent::ShowToParent);
    return QLineEdit::event(event);
}

void LabeledEdit::moveEvent(QMoveEvent *event)
{
    QLineEdit::moveEvent(event);
    placeLabel();
}

void LabeledEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeLabel();
}

void LabeledEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The label is a sibling, not a child, so it does not inherit the edit's font. The new
        // font changes its size hint, hence the new placing.
        m_label->setFont(font());
        placeLabel();
    }
}

QMenu *LabeledEdit::createContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    if (m_leadingAction) {
        // In an empty menu this is null, and inserting before null appends.
        QAction *first = menu->actions().value(0);
        menu->insertAction(first, m_leadingAction);
        menu->insertSeparator(first);
    }
    return menu;
}

void LabeledEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LabeledEdit::showText(const QString &text)
{
    setText(text);
    // setText() leaves the cursor at the end, which would scroll a long text to its tail.
    setCursorPosition(0);
}

void LabeledEdit::placeLabel()
{
    const QSize size = m_label->sizeHint();
    // For an edit at (100, 20), 24 high, and a label of 60 by 16, the label goes to x = 100 - 3 -
    // 60 = 37 and y = 20 + (24 - 16) / 2 = 24.
    m_label->setGeometry(x() - labelSpacing - size.width(), y() + (height() - size.height()) / 2,
                         size.width(), size.height());
}

} // namespace vantrel
