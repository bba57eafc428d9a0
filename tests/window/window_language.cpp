// Linked into every window test: the tests see the window in its own language, Chinese, as the
// program shows it.
#include "texts.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

void speakChinese()
{
    vantrel::installTexts(*QCoreApplication::instance(), QLocale(QLocale::Chinese));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(speakChinese)
