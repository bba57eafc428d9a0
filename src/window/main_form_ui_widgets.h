// Helpers of the main window's layout: anchoring, a captioned group box, a clickable pane, grid lines.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

class QFrame;
class QToolButton;

namespace vantrel {

class LabeledEdit;

// Keeps children at fixed distances from the edges of their parent that they are anchored to: a
// child anchored to both opposite edges stretches, one anchored to the far edge only moves. The
// distances are taken from the places the parent and child have when a child is attached.
class Anchors final : public QObject
{
    Q_OBJECT

public:
    enum Edge
    {
        Left = 0x1,
        Top = 0x2,
        Right = 0x4,
        Bottom = 0x8,
        AllEdges = Left | Top | Right | Bottom,
    };
    Q_DECLARE_FLAGS(Edges, Edge)

    static void attach(QWidget *child, Edges edges);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Anchored
    {
        QPointer<QWidget> widget;
        Edges edges;
        QMargins margins; // distances to the parent's edges
        QSize size;
    };

    explicit Anchors(QWidget *parent);
    void place(const Anchored &child, QSize parentSize) const;

    QList<Anchored> m_children;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors::Edges)

// A label that reports a left click, for a status pane that acts as a link.
class ClickLabel final : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The status bar's message pane: one line of plain text that never widens the window. It asks
// for no width of its own, takes what the status bar gives it and elides the rest of a long text.
class MessagePane final : public QLabel
{
    Q_OBJECT

public:
    explicit MessagePane(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The tree of groups and entries. Its one column fills the view, so a selected row is marked
// across it, and grows past the view for a longer name, which a horizontal scroll bar then reaches.
class NameTreeView final : public QTreeView
{
    Q_OBJECT

public:
    using QTreeView::QTreeView;

protected:
    void updateGeometries() override;
};

// A group box with its title on the frame line and a flat frame. Qt's styles put the title above
// the frame line, where the first row of fields, 16 pixels down, would run into the line.
class CaptionedGroupBox final : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

    // Where the title is drawn; the frame line runs through its middle, broken by it.
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Draws grid lines between the cells of an item view, as a report-style list shows them.
class GridLineDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// Makers of the controls that recur in the layout, each named and put at its place.
namespace layout {

// A panel with a flat one-pixel border.
QFrame *panel(QWidget *parent, const char *name, QRect place, Anchors::Edges edges);
LabeledEdit *labeledEdit(QWidget *parent, const char *name, const QString &label, QRect place);
// A flat button that takes no focus and shows a hand cursor, like a speed button.
QToolButton *speedButton(QWidget *parent, const char *name, const QString &caption, QRect place);

} // namespace layout

} // namespace vantrel
