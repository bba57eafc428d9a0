// Helpers of the main window's layout: anchoring, a captioned group box, a clickable pane, grid lines.
#include "main_form_ui_widgets.h"

#include "labeled_edit.h"

#include <QFrame>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace vantrel {

// Supplies the parts the window's layout is made of: a resize filter that holds children at
// recorded distances from their parent's edges, small widgets with their own painting or click
// handling, and functions that create panels, edits and buttons. Anchors::attach records a child's
// margins once; from then on a resize of the parent passes through eventFilter to place, which
// works out both axes with span. The parent must therefore have its design size, and the child its
// geometry, before attach is called.
Anchors::Anchors(QWidget *parent) : QObject(parent)
{
    parent->installEventFilter(this);
}

void Anchors::attach(QWidget *child, Edges edges)
{
    QWidget *parent = child->parentWidget();
    // One filter serves all children of a parent. The search stays with direct children, since a
    // deeper one could return the filter of a nested panel, which watches another widget.
    auto *anchors = parent->findChild<Anchors *>(QString(), Qt::FindDirectChildrenOnly);
    if (!anchors)
        anchors = new Anchors(parent);
    const QRect place = child->geometry();
    // Uses x plus width because QRect::right() is one pixel less. The tree at (2, 2), 155 by 404,
    // in a client of 590 by 443 gets 433 at the right and 37 at the bottom.
    const QMargins margins(place.left(), place.top(), parent->width() - place.x() - place.width(),
                           parent->height() - place.y() - place.height());
    anchors->m_children.append({child, edges, margins, place.size()});
}

bool Anchors::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The cast holds because the filter is installed only on the parent widget, in the
        // constructor.
        const QSize parentSize = static_cast<QWidget *>(watched)->size();
        for (const Anchored &child : std::as_const(m_children))
            place(child, parentSize);
    }
    // The resize is passed on, not consumed, so the parent still handles it itself.
    return QObject::eventFilter(watched, event);
}

namespace {

// One axis: near edge, far edge, their anchors, the child's own extent; gives position and extent.
std::pair<int, int> span(int parentExtent, int nearMargin, int farMargin, bool nearAnchored, bool farAnchored,
                         int extent)
{
    // Anchored on both sides, the child stretches. A parent smaller than the two margins gives an
    // extent of 0, not a negative one.
    if (nearAnchored && farAnchored)
        return {nearMargin, std::max(0, parentExtent - nearMargin - farMargin)};
    // The child keeps its extent and moves with the far edge: the bottom bar, 33 high with a
    // margin of 2, goes from 408 to 465 when the client grows from 443 to 500.
    if (farAnchored)
        return {parentExtent - farMargin - extent, extent};
    // Also the case with neither side anchored: the child stays where it was placed.
    return {nearMargin, extent};
}

} // namespace

void Anchors::place(const Anchored &child, QSize parentSize) const
{
    if (!child.widget)
        return;
    const auto [x, width] = span(parentSize.width(), child.margins.left(), child.margins.right(),
                                 child.edges.testFlag(Left), child.edges.testFlag(Right), child.size.width());
    const auto [y, height] =
        span(parentSize.height(), child.margins.top(), child.margins.bottom(), child.edges.testFlag(Top),
             child.edges.testFlag(Bottom), child.size.height());
    child.widget->setGeometry(x, y, width, height);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // The label keeps the mouse while the button is down, so the release arrives even outside it;
    // dragging off before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

MessagePane::MessagePane(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // With the width ignored, a long message cannot widen the status bar; paintEvent shortens it
    // to the room there is.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void MessagePane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    // Only the painted text is shortened. text() keeps the whole message, so a wider pane shows
    // more of it at the next paint.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

void NameTreeView::updateGeometries()
{
    // Before the base class sets the scroll bars from the column's width.
    if (header()->count() > 0) {
        // The column takes the larger of the two widths: for a viewport of 150 and a hint of 210
        // it becomes 210, and the view can scroll sideways.
        const int wanted = std::max(viewport()->width(), sizeHintForColumn(0));
        if (header()->sectionSize(0) != wanted)
            header()->resizeSection(0, wanted);
    }
    QTreeView::updateGeometries();
}

QRect CaptionedGroupBox::titleRect() const
{
    constexpr int titleIndent = 8;
    const QFontMetrics metrics = fontMetrics();
    return {titleIndent, 0, metrics.horizontalAdvance(title()), metrics.height()};
}

void CaptionedGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect titleArea = titleRect();
    painter.save();
    // Leaves the title's area out of the clip, so the border does not run through the caption.
    painter.setClipRegion(QRegion(rect()).subtracted(titleArea));
    painter.setPen(palette().color(QPalette::Mid));
    // The top line is lowered to the middle of the title: for a title 14 high it lies at y 6. The
    // -1 keeps the right and bottom lines inside the widget.
    painter.drawRect(rect().adjusted(0, titleArea.center().y(), -1, -1));
    painter.restore();
    style()->drawItemText(&painter, titleArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          palette(), isEnabled(), title(), QPalette::WindowText);
}

void GridLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QWidget *view = option.widget;
    const QStyle *style = view ? view->style() : nullptr;
    // The colour a table view draws its grid in, so the lists look like the style's tables.
    const QColor grid = style ? QColor::fromRgba(static_cast<QRgb>(
                                    style->styleHint(QStyle::SH_Table_GridLineColor, &option, view)))
                              : option.palette.color(QPalette::Mid);
    painter->save();
    painter->setPen(grid);
    // Only the right and bottom sides are drawn; the neighbours to the left and above supply the
    // others, so no line is doubled.
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

namespace layout {

QFrame *panel(QWidget *parent, const char *name, QRect place, Anchors::Edges edges)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1StringView(name));
    // A styled panel drawn plain is the style's flat outline.
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    frame->setLineWidth(1);
    // Panels share one place and hide each other, so each paints its own background.
    frame->setAutoFillBackground(true);
    frame->setGeometry(place);
    Anchors::attach(frame, edges);
    return frame;
}

LabeledEdit *labeledEdit(QWidget *parent, const char *name, const QString &label, QRect place)
{
    auto *edit = new LabeledEdit(label, parent);
    edit->setObjectName(QLatin1StringView(name));
    edit->setGeometry(place);
    return edit;
}

QToolButton *speedButton(QWidget *parent, const char *name, const QString &caption, QRect place)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1StringView(name));
    button->setText(caption);
    button->setAutoRaise(true);
    // Neither Tab nor a click gives the button the focus, so the field in use keeps it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(place);
    return button;
}

} // namespace layout

} // namespace vantrel
