// A line edit with its label to the left, outside the edit's own place, moving along with it.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class QMenu;

namespace vantrel {

class LabeledEdit : public QLineEdit
{
    Q_OBJECT

public:
    // The label is a sibling in the same parent, so the edit keeps exactly the place it is given.
    LabeledEdit(const QString &labelText, QWidget *parent);

    QLabel *label() const { return m_label; }

    // An item shown first in the context menu, above the standard ones.
    void setLeadingMenuAction(QAction *action) { m_leadingAction = action; }
    // The context menu as it opens; the caller owns it.
    virtual QMenu *createContextMenu();
    // Shows text from its start, as a field shows a value put into it: a long one is cut at the end.
    void showText(const QString &text);

protected:
    bool event(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void placeLabel();

    QLabel *m_label;
    QPointer<QAction> m_leadingAction;
};

} // namespace vantrel
