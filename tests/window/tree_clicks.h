// Clicks on the window's tree as the user makes them.
#pragma once

#include "main_form.h"
#include "main_form_ui.h"

#include <QTreeView>

namespace vantrel::test {

// The node becomes current, then is shown.
inline void clickNode(const TMainForm &window, const QModelIndex &index)
{
    window.controls().TreeV1->setCurrentIndex(index);
    emit window.controls().TreeV1->clicked(index);
}

} // namespace vantrel::test
