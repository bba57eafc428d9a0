/*
 * Turns a table of ControlPlace rows into live child widgets of a frame. The PanelControls
 * constructor dresses and anchors the frame, then takes the rows in order: build makes the widget
 * for the row's kind, and the constructor names it, places it, anchors it if anchorsOf gives
 * edges, and files it under its name for get. Row order matters, since a group box has to exist
 * before the rows that sit in it.
 */
#include "panel_layout.h"

#include "labeled_edit.h"
#include "main_form_ui_widgets.h"
#include "password_edit.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <optional>

namespace vantrel {

namespace {

QWidget *groupBox(QWidget *parent, const ControlPlace &place)
{
    return new CaptionedGroupBox(place.caption.toString(), parent);
}

QWidget *cancelButton(QWidget *parent, const ControlPlace &place)
{
    QToolButton *button = layout::speedButton(parent, place.name, place.caption.toString(), place.place);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::red);
    button->setPalette(palette);
    // An explicit hide keeps the button hidden when the panel around it is shown later; without
    // it, Qt would show the button along with its parent.
    button->hide();
    return button;
}

QWidget *recordList(QWidget *parent)
{
    auto *list = new QTreeView(parent);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    // Lets the view take one row's height for all rows instead of measuring each, so rows of
    // differing heights would be laid out wrongly.
    list->setUniformRowHeights(true);
    list->setIconSize(QSize(16, 16));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    // A view does not own its delegate, so the list is made its parent and deletes it.
    list->setItemDelegate(new GridLineDelegate(list));
    list->header()->setSectionsMovable(false);
    return list;
}

QWidget *memo(QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control, as in a memo that does not want tabs.
    memo->setTabChangesFocus(true);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, Qt::black);
    memo->setPalette(palette);
    return memo;
}

QWidget *listBox(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

QWidget *build(QWidget *parent, const ControlPlace &place)
{
    const QString caption = place.caption.toString();
    switch (place.kind) {
    case ControlKind::GroupBox:
        return groupBox(parent, place);
    case ControlKind::Edit:
        return new LabeledEdit(caption, parent);
    case ControlKind::PasswordEdit:
        return new PasswordEdit(caption, parent);
    case ControlKind::SpeedButton:
        return layout::speedButton(parent, place.name, caption, place.place);
    case ControlKind::CancelButton:
        return cancelButton(parent, place);
    case ControlKind::Label:
        return new QLabel(caption, parent);
    case ControlKind::ComboBox:
        return new QComboBox(parent);
    case ControlKind::RecordList:
        return recordList(parent);
    case ControlKind::Memo:
        return memo(parent);
    case ControlKind::ListBox:
        return listBox(parent);
    }
    // Reached only by a value outside the enum. The constructor uses the result without a null
    // check, so a new kind needs its own case above.
    return nullptr;
}

// Boxes keep their height and stretch sideways; lists and the memo grow with the panel.
std::optional<Anchors::Edges> anchorsOf(ControlKind kind)
{
    // Kinds without edges are never attached, so they keep their position and size when the panel
    // is resized.
    switch (kind) {
    case ControlKind::GroupBox:
        return Anchors::Left | Anchors::Top | Anchors::Right;
    case ControlKind::RecordList:
    case ControlKind::Memo:
    case ControlKind::ListBox:
        return Anchors::AllEdges;
    default:
        return std::nullopt;
    }
}

} // namespace

PanelControls::PanelControls(QFrame *panel, const char *name, QRect at, std::span<const ControlPlace> places)
{
    panel->setObjectName(QLatin1StringView(name));
    // A styled panel drawn plain is the style's flat outline.
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    panel->setLineWidth(1);
    // Panels share one place and hide each other, so each paints its own background.
    panel->setAutoFillBackground(true);
    // The geometry has to be set before attach, which measures the distances to keep; the same
    // holds for each control below. A memo at 4, 4 of 417 by 362 in a panel of 428 by 372 keeps 7
    // pixels on the right and 6 below.
    panel->setGeometry(at);
    Anchors::attach(panel, Anchors::AllEdges);
    for (const ControlPlace &place : places) {
        // The box must be named by an earlier row: get returns null for a name not filed yet, and
        // the control would then be built without a parent.
        QWidget *parent = place.box ? get<QWidget>(place.box) : panel;
        QWidget *control = build(parent, place);
        control->setObjectName(QLatin1StringView(place.name));
        control->setGeometry(place.place);
        if (const std::optional<Anchors::Edges> edges = anchorsOf(place.kind))
            Anchors::attach(control, *edges);
        if (!place.hint.isEmpty())
            control->setToolTip(place.hint.toString());
        // Names must be unique within a table, because a second insert replaces the first and get
        // could no longer reach the earlier widget. get casts unchecked, so callers must ask for
        // the type that build made.
        m_controls.insert(QByteArray(place.name), control);
    }
}

} // namespace vantrel
