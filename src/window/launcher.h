// Opening addresses and starting programs, behind an interface so tests can record what would run.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QObject;

namespace vantrel {

// How a started program ended.
struct ProgramEnd
{
    int exitCode = 0;       // or 128 + the number of the signal that ended it, as a shell shows it
    QByteArray errorOutput; // the start of what it wrote to standard error
};

class Launcher
{
public:
    using EndHandler = std::function<void(const ProgramEnd &)>;

    Launcher() = default;
    virtual ~Launcher() = default;

    // Hands the address to the user's default handler; a failure is not reported.
    virtual void openUrl(const QUrl &url) = 0;
    // Starts the program with these arguments, each passed as it is: no shell ever parses them. The
    // program runs on its own and outlives this one; when it ends while context lives, onEnd is told
    // how. False when it could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments, QObject *context,
                               EndHandler onEnd) = 0;
    // Whether the program can be found on PATH.
    virtual bool hasProgram(const QString &name) const = 0;

private:
    Q_DISABLE_COPY_MOVE(Launcher)
};

// The launcher of the running system: QDesktopServices, posix_spawn and QStandardPaths.
std::unique_ptr<Launcher> systemLauncher();

} // namespace vantrel
