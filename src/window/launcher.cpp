// The system launcher: the desktop's default handlers and detached processes found on PATH.
#include "launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace vantrel {

namespace {

class SystemLauncher final : public Launcher
{
public:
    SystemLauncher() = default;

    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        // Resolve the program the same way hasProgram does, so the one found is the one started.
        const QString path = QStandardPaths::findExecutable(program);
        return !path.isEmpty() && QProcess::startDetached(path, arguments);
    }

    bool hasProgram(const QString &name) const override
    {
        return !QStandardPaths::findExecutable(name).isEmpty();
    }

private:
    Q_DISABLE_COPY_MOVE(SystemLauncher)
};

} // namespace

std::unique_ptr<Launcher> systemLauncher()
{
    return std::make_unique<SystemLauncher>();
}

} // namespace vantrel
