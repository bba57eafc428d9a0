#include "start_loading.h"

#include <QWidget>

namespace vantrel {

StartLoading::StartLoading(WindowBusy &busy, QWidget &window, const QList<QWidget *> &off)
    : m_busy(busy), m_window(window), m_off(off)
{
    // The window's own cursor, not the application's: a box shown meanwhile keeps its arrow.
    m_window.setCursor(Qt::BusyCursor);
    for (QWidget *control : std::as_const(m_off))
        control->setEnabled(false);
}

StartLoading::~StartLoading()
{
    for (QWidget *control : std::as_const(m_off))
        control->setEnabled(true);
    m_window.unsetCursor();
}

} // namespace vantrel
