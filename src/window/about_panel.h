// The About panel, RzPAbout: the release notes, with their "//" lines drawn as headings. It stands
// in front of everything on the right, the toolbar included, while no entry is shown.
#pragma once

#include "panel_layout.h"

#include <QFrame>
#include <span>

class QListWidget;

namespace vantrel {

class AboutPanel final : public QFrame
{
    Q_OBJECT

public:
    AboutPanel(QWidget *parent, QRect place);
    Q_DISABLE_COPY_MOVE(AboutPanel)

    static std::span<const ControlPlace> places();

    // One row per line; empty for none.
    void showNotes(const QStringList &lines);
    QListWidget *notes() const { return m_notes; }

private:
    PanelControls m_controls;
    QListWidget *m_notes;
};

} // namespace vantrel
