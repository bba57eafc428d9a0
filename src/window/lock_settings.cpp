/*
 * Keeps one number, the idle minutes, in an INI file and turns it into a timer delay; each read or
 * write makes its own QSettings, and both apply the same range test.
 */
#include "lock_settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <cmath>
#include <limits>

namespace vantrel {

namespace {

const QString idleMinutesKey = QStringLiteral("lock/idleMinutes");

bool isUsableMinutes(double minutes)
{
    return std::isfinite(minutes) && minutes >= 0;
}

} // namespace

QString LockSettings::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vantrel/vantrel.conf");
}

double LockSettings::idleMinutes() const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    bool ok = false;
    const double minutes = settings.value(idleMinutesKey, defaultIdleMinutes).toDouble(&ok);
    return ok && isUsableMinutes(minutes) ? minutes : defaultIdleMinutes;
}

std::chrono::milliseconds LockSettings::idleDelay() const
{
    // A QTimer counts in int milliseconds.
    constexpr double longest = std::numeric_limits<int>::max();
    // 0.5 minutes gives 30000; 40000 minutes would give 2400000000, past the int limit of
    // 2147483647, and is cut to that.
    const double milliseconds = std::min(idleMinutes() * 60000, longest);
    // A fraction of a millisecond still waits one.
    return std::chrono::milliseconds(milliseconds > 0 ? std::max(1LL, std::llround(milliseconds)) : 0);
}

bool LockSettings::setIdleMinutes(double minutes)
{
    if (!isUsableMinutes(minutes))
        return false;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(idleMinutesKey, minutes);
    // Written out now, so that status() can tell of a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace vantrel
