// The window shown as the program starts it: the tree is read after the first paint.
#pragma once

#include "main_form.h"

#include <QSignalSpy>

namespace vantrel::test {

// Shows the window and returns once its start has read the tree and given its notices; a window
// that starts locked returns at once, its tree waiting for the passphrase.
inline void showStarted(TMainForm &window)
{
    QSignalSpy loaded(&window, &TMainForm::loaded);
    window.show();
    if (window.isLoading() && !loaded.wait(60000))
        qFatal("the window's start did not read the tree");
}

} // namespace vantrel::test
