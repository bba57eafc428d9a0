// The window while the start reads its tree: the read waits for the window's first paint, so that
// a large catalogue does not keep the window from showing. Meanwhile no command starts, the menus
// and the bottom bar are off and the window shows the busy cursor.
#pragma once

#include "window_busy.h"

#include <QList>

class QWidget;

namespace vantrel {

class StartLoading final
{
public:
    // Marks the window busy and turns off the controls in off until this ends.
    StartLoading(WindowBusy &busy, QWidget &window, const QList<QWidget *> &off);
    ~StartLoading();
    Q_DISABLE_COPY_MOVE(StartLoading)

private:
    WindowBusy::Scope m_busy;
    QWidget &m_window;
    QList<QWidget *> m_off;
};

} // namespace vantrel
