// Qt's own texts in Chinese: the standard buttons and the file dialogs speak the program's language.
#pragma once

class QCoreApplication;
class QTranslator;

namespace vantrel {

// Installs Qt's Simplified Chinese translation from Qt's translations folder, whatever the
// system's language. Gives the installed translator, owned by the application, or null when the
// translation is not there (Qt's texts then stay English).
QTranslator *installQtTranslations(QCoreApplication &application);

} // namespace vantrel
