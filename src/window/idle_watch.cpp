/*
 * Restarts one single-shot timer at each key, mouse, wheel, touch or tablet event that a filter on
 * the application object sees, and emits idle() when the timer runs out with no such event in
 * between.
 */
#include "idle_watch.h"

#include <QCoreApplication>
#include <QEvent>

namespace vantrel {

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

} // namespace

IdleWatch::IdleWatch(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IdleWatch::idle);
    QCoreApplication::instance()->installEventFilter(this);
}

IdleWatch::~IdleWatch()
{
    // The application object may already be gone by now.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void IdleWatch::setDelay(std::chrono::milliseconds delay)
{
    m_delay = delay;
    restart();
}

void IdleWatch::restart()
{
    // A timer started with zero would fire at once, so zero stops it instead.
    if (m_delay.count() > 0)
        m_timer.start(m_delay);
    else
        m_timer.stop();
}

bool IdleWatch::eventFilter(QObject *watched, QEvent *event)
{
    // An event reaches the filter once for each widget it passes through; restarting is cheap.
    if (isInput(event->type()))
        restart();
    // Input is only observed here; the event goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

} // namespace vantrel
