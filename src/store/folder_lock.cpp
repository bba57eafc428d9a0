#include "folder_lock.h"

#include <QDir>

namespace vantrel {

QString FolderLock::lockFilePath(const QString &appPath)
{
    return QDir(appPath).filePath(QStringLiteral(".vantrel.lock"));
}

FolderLock::FolderLock(const QString &appPath) : m_file(lockFilePath(appPath))
{
    // A window holds the lock for hours without touching the file: only a dead owner (QLockFile
    // knows it by the process id and name written in the file) makes a lock stale, never its age,
    // also where the owner's native lock is not seen.
    m_file.setStaleLockTime(0);
    m_heldElsewhere = !m_file.tryLock(0) && m_file.error() == QLockFile::LockFailedError;
}

} // namespace vantrel
