#include "folder_lock.h"

#include "regular_file.h"
#include "store_error.h"
#include "texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

// QLockFile writes its owner's process id, host name, machine and boot ids in a file made with the
// umask's mode: it is made private to the user, like the data.
class PrivateFiles final
{
public:
    PrivateFiles() : m_saved(::umask(S_IRWXG | S_IRWXO)) {}
    ~PrivateFiles() { ::umask(m_saved); }
    Q_DISABLE_COPY_MOVE(PrivateFiles)

private:
    mode_t m_saved;
};

// QLockFile writes its content right after it made the file; a lock file still empty a moment
// after it was made names no owner that is still writing it.
constexpr qint64 ownerWritesWithinMs = 1000;

qint64 ageInMs(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return ownerWritesWithinMs;
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (qint64(now.tv_sec) - info.st_mtim.tv_sec) * 1000 + (now.tv_nsec - info.st_mtim.tv_nsec) / 1000000;
}

bool namesAnOwner(const QLockFile &file)
{
    qint64 pid = 0;
    QString host, application;
    return file.getLockInfo(&pid, &host, &application);
}

bool folderWritable(const QString &appPath)
{
    return ::access(QFile::encodeName(appPath).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString FolderLock::lockFilePath(const QString &appPath)
{
    return QDir(appPath).filePath(QStringLiteral(".vantrel.lock"));
}

bool FolderLock::heldByThisProcess(const QString &appPath)
{
    // Reading a FIFO in the lock file's place would wait for ever; no one holds such a lock.
    if (notRegularFile(lockFilePath(appPath)))
        return false;
    qint64 pid = 0;
    QString host, application;
    return QLockFile(lockFilePath(appPath)).getLockInfo(&pid, &host, &application) &&
           pid == QCoreApplication::applicationPid();
}

FolderLock::FolderLock(const QString &appPath) : m_file(lockFilePath(appPath))
{
    // QLockFile would follow a link and wait on a FIFO for ever; nothing of ours is ever anything
    // but a regular file there.
    if (const std::optional<QString> reason = notRegularFile(lockFilePath(appPath))) {
        m_writeRefusal =
            Texts::tr("The lock file %1 is not a regular file (%2); remove it to write the folder.")
                .arg(QDir::toNativeSeparators(lockFilePath(appPath)), *reason);
        return;
    }
    // A window holds the lock for hours without touching the file: only a dead owner (QLockFile
    // knows it by the process id and name written in the file) makes a lock stale, never its age,
    // also where the owner's native lock is not seen.
    m_file.setStaleLockTime(0);
    if (tryLock())
        return;
    if (m_file.error() == QLockFile::LockFailedError && !namesAnOwner(m_file)) {
        // QLockFile never takes over a file it cannot read an owner from: one left empty by a
        // program killed between making it and writing it would keep the folder forever.
        const qint64 age = ageInMs(lockFilePath(appPath));
        if (age < ownerWritesWithinMs)
            QThread::msleep(ulong(ownerWritesWithinMs - age));
        if (!namesAnOwner(m_file) && m_file.removeStaleLockFile() && tryLock())
            return;
    }
    if (m_file.error() == QLockFile::LockFailedError) {
        m_heldElsewhere = true;
        m_writeRefusal = folderInUseText();
        qint64 pid = 0;
        QString host, application;
        if (m_file.getLockInfo(&pid, &host, &application) && !host.isEmpty() &&
            host != QSysInfo::machineHostName()) {
            m_otherHost = host;
            m_writeRefusal = otherHostText(host);
        }
    } else if (folderWritable(appPath)) {
        m_writeRefusal = StoreError::cannotCreate(lockFilePath(appPath), m_lockReason).message();
    }
}

bool FolderLock::breakOtherHostLock()
{
    if (m_otherHost.isEmpty() || !m_file.removeStaleLockFile() || !tryLock())
        return false;
    m_heldElsewhere = false;
    m_otherHost.clear();
    m_writeRefusal.reset();
    return true;
}

bool FolderLock::tryLock()
{
    const PrivateFiles privateFiles;
    errno = 0;
    if (m_file.tryLock(0))
        return true;
    // QLockFile keeps only a kind of error; the system's reason is that of its last call.
    const int error = errno;
    m_lockReason = error != 0 ? systemReason(error) : Texts::tr("The lock file could not be written.");
    return false;
}

QString otherHostText(const QString &host)
{
    return Texts::tr("The data files are in use by a program on the computer %1, or were when the folder was "
                     "copied from there. If no program there has this folder open, take the lock over "
                     "(vantrel-cli --break-lock).")
        .arg(host);
}

QString folderInUseText()
{
    return Texts::tr("The data files are in use by another program.");
}

} // namespace vantrel
