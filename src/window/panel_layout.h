// The controls of a panel as one table: what each is, its name, caption, place and parent. A panel
// is built from its table, and the layout test checks every panel against its table.
#pragma once

#include <QHash>
#include <QRect>
#include <QStringView>
#include <functional>
#include <span>

class QFrame;
class QWidget;

namespace vantrel {

enum class ControlKind
{
    GroupBox,     // a captioned box that holds controls
    Edit,         // a labelled edit; caption is its label
    PasswordEdit, // the same for a password
    SpeedButton,  // a flat button with a hand cursor
    CancelButton, // the same, in bold red, hidden until a record is being modified
    Label,
    ComboBox,
    RecordList,
    Memo,
    ListBox,
};

struct ControlPlace
{
    ControlKind kind;
    const char *name;
    QStringView caption;
    QRect place;
    // The group box of the same table it sits in; none for the panel itself.
    const char *box = nullptr;
    QStringView hint = {};
};

// The controls of one panel, built from its table, found by name.
class PanelControls final
{
public:
    // Makes panel a panel of the window, named name, at its place (its border, its anchors), then
    // builds its controls: they keep their distances to the edges of the panel at that place.
    PanelControls(QFrame *panel, const char *name, QRect at, std::span<const ControlPlace> places);

    template <typename T> T *get(const char *name) const
    {
        return static_cast<T *>(m_controls.value(QByteArrayView(name).toByteArray()));
    }

private:
    QHash<QByteArray, QWidget *> m_controls;
};

} // namespace vantrel
