// SetBarText: the message pane's text, painted at once, and one blanking timer per message.
#include "status_messages.h"

#include <QTimer>

namespace vantrel {

void StatusMessages::setBarText(const QString &text)
{
    if (!m_pane)
        return;
    m_pane->setText(text);
    // A long handler may not return to the event loop for a while; the message must show now.
    m_pane->repaint();
    // The pane is the timer's context: a blanking due after the pane is destroyed never runs.
    // A precise timer keeps the blankings in the order of their messages.
    QLabel *const pane = m_pane;
    QTimer::singleShot(m_blankingDelay, Qt::PreciseTimer, pane, [pane] { pane->clear(); });
}

} // namespace vantrel
