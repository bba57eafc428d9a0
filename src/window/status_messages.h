// SetBarText: a short message in the status bar's message pane, blanked a few seconds later.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <chrono>

namespace vantrel {

class StatusMessages final
{
public:
    static constexpr std::chrono::milliseconds defaultBlankingDelay{3000};

    explicit StatusMessages(QLabel *pane, std::chrono::milliseconds blankingDelay = defaultBlankingDelay)
        : m_pane(pane), m_blankingDelay(blankingDelay)
    {
    }

    // Shows the text at once and schedules its own blanking. No call cancels or moves an earlier
    // blanking, and a blanking clears whatever the pane shows when it comes due.
    void setBarText(const QString &text);

    // Shows the text of something still running, until the next setBarText replaces it: no
    // blanking is scheduled for it, and one that comes due meanwhile leaves it.
    void setLastingText(const QString &text);

    // Null once the pane is gone; then setBarText does nothing.
    QLabel *pane() const { return m_pane; }

private:
    Q_DISABLE_COPY_MOVE(StatusMessages)
    void show(const QString &text);

    QPointer<QLabel> m_pane;
    std::chrono::milliseconds m_blankingDelay = defaultBlankingDelay;
    bool m_lasting = false;
    // The blankings' context: those still pending when this object goes are dropped with it.
    QObject m_blankings;
};

} // namespace vantrel
