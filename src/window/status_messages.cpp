// SetBarText: the message pane's text, painted at once, and one blanking timer per message.
#include "status_messages.h"

#include <QTimer>

namespace vantrel {

void StatusMessages::show(const QString &text)
{
    m_pane->setText(text);
    // A long handler may not return to the event loop for a while; the message must show now.
    m_pane->repaint();
}

void StatusMessages::setBarText(const QString &text)
{
    if (!m_pane)
        return;
    m_lasting = false;
    show(text);
    // A precise timer keeps the blankings in the order of their messages.
    QTimer::singleShot(m_blankingDelay, Qt::PreciseTimer, &m_blankings, [this] {
        if (m_pane && !m_lasting)
            m_pane->clear();
    });
}

void StatusMessages::setLastingText(const QString &text)
{
    if (!m_pane)
        return;
    m_lasting = true;
    show(text);
}

} // namespace vantrel
