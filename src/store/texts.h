// The one catalogue of user-facing texts: how a message of the store or of vantrel-cli is marked for
// it, the system's reasons in the user's language, and how a program installs it.
#pragma once

#include <QCoreApplication>
#include <QString>

class QLocale;

namespace vantrel {

// Messages are written in English and translated through translations/vantrel_zh_CN.ts:
// Texts::tr("...") where a message is made; QT_TRANSLATE_NOOP("Vantrel", "...") for a constant,
// translated with Texts::tr where it is shown. The window's own Chinese texts, and the file error
// texts kept in English in every language (untranslated, below), are not in it.
class Texts final
{
    Q_DECLARE_TR_FUNCTIONS(Vantrel)
};

// A text that stays as it is in every language: the English words of the file errors. Marked, so
// that the test catalogue_complete, which refuses English left out of the catalogue, knows it is
// meant.
template <qsizetype N> QString untranslated(const char (&text)[N])
{
    return QString::fromLatin1(text, N - 1);
}

// What the system says of errno error, in the user's language where the catalogue has it.
QString systemReason(int error);
// A reason as Qt passes it on from the system (QFile::errorString), translated the same way.
QString systemReason(const QString &given);

// Makes Qt's own texts and the catalogue speak the language when it is Chinese; in any other
// language the programs keep the English they are written in. The window passes Chinese, whatever
// the system's language; vantrel-cli the user's locale.
void installTexts(QCoreApplication &application, const QLocale &language);

} // namespace vantrel
