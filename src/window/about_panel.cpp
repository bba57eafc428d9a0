/*
 * Builds the panel's list from a one-entry placement table, gives it the delegate that draws the
 * headings, and replaces its rows whenever new notes are shown.
 */
#include "about_panel.h"

#include "about_delegate.h"

#include <QListWidget>

namespace vantrel {

namespace {

constexpr ControlPlace aboutPlaces[] = {
    {ControlKind::ListBox, "RzListBox1", {}, {4, 4, 419, 395}},
};

} // namespace

std::span<const ControlPlace> AboutPanel::places()
{
    return aboutPlaces;
}

AboutPanel::AboutPanel(QWidget *parent, QRect place)
    : QFrame(parent), m_controls(this, "RzPAbout", place, aboutPlaces),
      m_notes(m_controls.get<QListWidget>("RzListBox1"))
{
    // The view does not take ownership of a delegate, so the list is also made its parent.
    m_notes->setItemDelegate(new AboutDelegate(m_notes));
}

void AboutPanel::showNotes(const QStringList &lines)
{
    m_notes->clear();
    m_notes->addItems(lines);
}

} // namespace vantrel
