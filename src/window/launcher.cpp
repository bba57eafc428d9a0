// The system launcher: the desktop's default handlers, and programs found on PATH, started on their
// own and watched until they end.
#include "launcher.h"

#include "file_descriptor.h"

#include <QDesktopServices>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <vector>

namespace vantrel {

namespace {

// As much of the error output as is kept: its first lines are what anyone reads.
constexpr qsizetype errorOutputKept = 4096;

// Debian 12's glibc declares pidfd_open without C linkage, so C++ cannot link it: the system call
// is asked for directly.
int openPidfd(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

int exitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts path in a session of its own (so that the terminal's hang-up and interrupt stay ours), its
// standard input empty and its standard error into errorOutput, with our environment.
pid_t spawn(const QString &path, const QStringList &arguments, int errorOutput)
{
    std::vector<QByteArray> encoded{QFile::encodeName(path)};
    for (const QString &argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorOutput, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, reset;
    sigemptyset(&none);
    sigemptyset(&reset);
    sigaddset(&reset, SIGPIPE); // a program that ignores it would pass that on
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &reset);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// A started program, watched until it ends, then reaped and its end reported. Not a QProcess: that
// kills its program when it is destroyed, and a remote-desktop session must outlive the window.
// Destroyed with its context or when the program has ended; the program itself goes on either way.
class StartedProgram final : public QObject
{
public:
    StartedProgram(pid_t pid, int errorOutput, QObject *context, Launcher::EndHandler onEnd)
        : QObject(context), m_pid(pid), m_pidfd(openPidfd(pid)), m_errorOutput(errorOutput),
          m_onEnd(std::move(onEnd))
    {
        // The pidfd becomes readable when the program ends; without one (an old kernel), ask now and then.
        if (m_pidfd.isOpen()) {
            auto *ended = new QSocketNotifier(m_pidfd.get(), QSocketNotifier::Read, this);
            connect(ended, &QSocketNotifier::activated, this, &StartedProgram::reapIfEnded);
        } else {
            auto *poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, &StartedProgram::reapIfEnded);
            poll->start(500);
        }
    }

private:
    Q_DISABLE_COPY_MOVE(StartedProgram)

    void reapIfEnded()
    {
        int status = 0;
        if (m_reaped || ::waitpid(m_pid, &status, WNOHANG) != m_pid)
            return;
        m_reaped = true;
        deleteLater();
        m_onEnd({exitCodeOf(status), errorOutput()});
    }

    QByteArray errorOutput() const
    {
        QByteArray bytes(errorOutputKept, Qt::Uninitialized);
        const ssize_t read = ::pread(m_errorOutput.get(), bytes.data(), size_t(bytes.size()), 0);
        bytes.truncate(read > 0 ? read : 0);
        return bytes;
    }

    const pid_t m_pid;
    const FileDescriptor m_pidfd;
    const FileDescriptor m_errorOutput;
    const Launcher::EndHandler m_onEnd;
    bool m_reaped = false;
};

class SystemLauncher final : public Launcher
{
public:
    SystemLauncher() = default;

    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }

    bool startDetached(const QString &program, const QStringList &arguments, QObject *context,
                       EndHandler onEnd) override
    {
        // Resolve the program the same way hasProgram does, so the one found is the one started.
        const QString path = QStandardPaths::findExecutable(program);
        // The error output goes to a file in memory, never a pipe: a pipe would break, and kill
        // the program, once this one ends.
        const int errorOutput = memfd_create("vantrel-error-output", MFD_CLOEXEC);
        if (path.isEmpty() || errorOutput < 0) {
            if (errorOutput >= 0)
                ::close(errorOutput);
            return false;
        }
        const pid_t pid = spawn(path, arguments, errorOutput);
        if (pid < 0) {
            ::close(errorOutput);
            return false;
        }
        new StartedProgram(pid, errorOutput, context, std::move(onEnd)); // owned by context
        return true;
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
