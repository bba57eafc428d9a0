// Opening addresses and starting programs, behind an interface so tests can record what would run.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace vantrel {

class Launcher
{
public:
    Launcher() = default;
    virtual ~Launcher() = default;

    // Hands the address to the user's default handler; a failure is not reported.
    virtual void openUrl(const QUrl &url) = 0;
    // Starts the program with these arguments, each passed as it is: no shell ever parses them.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // Whether the program can be found on PATH.
    virtual bool hasProgram(const QString &name) const = 0;

private:
    Q_DISABLE_COPY_MOVE(Launcher)
};

// The launcher of the running system: QDesktopServices, QProcess and QStandardPaths.
std::unique_ptr<Launcher> systemLauncher();

} // namespace vantrel
