// The catalogue's translators, and the system's reasons as texts of the catalogue.
#include "texts.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace vantrel {

namespace {

// The system's words for the failures that files and folders meet, as glibc says them in English;
// any other reason is shown as the system gives it. "Unknown error" is Qt's, for a failure it
// was given no reason for.
constexpr const char *systemReasons[] = {
    QT_TRANSLATE_NOOP("Vantrel", "No such file or directory"),
    QT_TRANSLATE_NOOP("Vantrel", "Permission denied"),
    QT_TRANSLATE_NOOP("Vantrel", "Operation not permitted"),
    QT_TRANSLATE_NOOP("Vantrel", "File exists"),
    QT_TRANSLATE_NOOP("Vantrel", "Not a directory"),
    QT_TRANSLATE_NOOP("Vantrel", "Is a directory"),
    QT_TRANSLATE_NOOP("Vantrel", "Directory not empty"),
    QT_TRANSLATE_NOOP("Vantrel", "Too many levels of symbolic links"),
    QT_TRANSLATE_NOOP("Vantrel", "File name too long"),
    QT_TRANSLATE_NOOP("Vantrel", "No space left on device"),
    QT_TRANSLATE_NOOP("Vantrel", "Disk quota exceeded"),
    QT_TRANSLATE_NOOP("Vantrel", "Read-only file system"),
    QT_TRANSLATE_NOOP("Vantrel", "File too large"),
    QT_TRANSLATE_NOOP("Vantrel", "Input/output error"),
    QT_TRANSLATE_NOOP("Vantrel", "Too many open files"),
    QT_TRANSLATE_NOOP("Vantrel", "Too many open files in system"),
    QT_TRANSLATE_NOOP("Vantrel", "Invalid cross-device link"),
    QT_TRANSLATE_NOOP("Vantrel", "Device or resource busy"),
    QT_TRANSLATE_NOOP("Vantrel", "Text file busy"),
    QT_TRANSLATE_NOOP("Vantrel", "Stale file handle"),
    QT_TRANSLATE_NOOP("Vantrel", "No such device"),
    QT_TRANSLATE_NOOP("Vantrel", "No such device or address"),
    QT_TRANSLATE_NOOP("Vantrel", "Bad file descriptor"),
    QT_TRANSLATE_NOOP("Vantrel", "Broken pipe"),
    QT_TRANSLATE_NOOP("Vantrel", "Interrupted system call"),
    QT_TRANSLATE_NOOP("Vantrel", "Invalid argument"),
    QT_TRANSLATE_NOOP("Vantrel", "Value too large for defined data type"),
    QT_TRANSLATE_NOOP("Vantrel", "Cannot allocate memory"),
    QT_TRANSLATE_NOOP("Vantrel", "Resource temporarily unavailable"),
    QT_TRANSLATE_NOOP("Vantrel", "Unknown error"),
};

void install(QCoreApplication &application, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(&application);
    if (!translator->load(name, folder) || !QCoreApplication::installTranslator(translator))
        delete translator;
}

} // namespace

QString systemReason(int error)
{
    // glibc's English, whatever the locale says: the catalogue has the translation.
    if (const char *description = strerrordesc_np(error))
        return systemReason(QString::fromUtf8(description));
    return QString::fromLocal8Bit(std::strerror(error));
}

QString systemReason(const QString &given)
{
    for (const char *reason : systemReasons) {
        if (given == QLatin1StringView(reason))
            return Texts::tr(reason);
    }
    return given;
}

void installTexts(QCoreApplication &application, const QLocale &language)
{
    if (language.language() != QLocale::Chinese)
        return;
    // Qt's buttons, file dialogs and command-line help, from the translations installed beside Qt
    // (Debian: qt6-translations-l10n); without them those stay English.
    install(application, QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Ours, built into the program from translations/vantrel_zh_CN.ts.
    install(application, QStringLiteral("vantrel_zh_CN"), QStringLiteral(":/vantrel/translations"));
}

} // namespace vantrel
