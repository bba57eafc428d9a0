// The window's own settings, in a small file of this program in the user's config folder
// ($XDG_CONFIG_HOME/vantrel/vantrel.conf), never in the data folder's catalogue, whose format stays
// as it is: for now, how long the window waits without input before it locks itself.
#pragma once

#include <QString>
#include <chrono>

namespace vantrel {

class LockSettings final
{
public:
    static constexpr double defaultIdleMinutes = 10;

    // The settings file of the current user.
    static QString defaultPath();

    explicit LockSettings(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // Minutes without keyboard or mouse input before the window locks; 0 never. A fraction is
    // taken as it is. An unreadable, negative or unknown value gives the default.
    double idleMinutes() const;
    // The same as a delay; zero for never. Capped at what a timer can wait.
    std::chrono::milliseconds idleDelay() const;
    // False when the file cannot be written; the setting then stays as it was.
    bool setIdleMinutes(double minutes);

private:
    QString m_path;
};

} // namespace vantrel
