// One writer per data folder: a lock file beside the catalogue, held by the window while it is open
// and by each write command of vantrel-cli while it runs.
#pragma once

#include <QLockFile>
#include <QString>
#include <optional>

namespace vantrel {

// What a program is told when another one holds the folder.
QString folderInUseText();
// The same when that program ran on the computer host.
QString otherHostText(const QString &host);

class FolderLock final
{
public:
    // Takes the lock of the program folder appPath (the folder of "Config.ini") for the life of
    // this object, without waiting. The lock of a program that died is taken over, and so is a
    // lock file that names no owner at all (empty or unreadable). Anything but a regular file in the
    // lock file's place (a FIFO, a link, a folder) is never opened: writes are refused, saying why.
    explicit FolderLock(const QString &appPath);
    Q_DISABLE_COPY_MOVE(FolderLock)

    // Another running program holds the folder: this one must not write it.
    bool heldElsewhere() const { return m_heldElsewhere; }
    // The computer named in a lock held elsewhere when it is not this one (a portable folder copied
    // while a window had it open): whether its program still runs cannot be told from here.
    const QString &otherHost() const { return m_otherHost; }
    // Takes over a lock of another computer, once the user said that no program there has the
    // folder open. True when this object now holds the lock.
    bool breakOtherHostLock();
    // False also when the lock file could not be made.
    bool isLocked() const { return m_file.isLocked(); }
    // Why this program must not write the folder: another one holds it, or the lock file could
    // not be made although the folder can be written. Nothing when it may write; also when the
    // folder cannot be written at all, as then no second writer can change it either.
    std::optional<QString> writeRefusal() const { return m_writeRefusal; }

    // Beside "Config.ini", not in the data folder, whose files are all data files.
    static QString lockFilePath(const QString &appPath);
    // Whether this very process holds the lock of appPath, through any object.
    static bool heldByThisProcess(const QString &appPath);

private:
    bool tryLock();

    QLockFile m_file;
    bool m_heldElsewhere = false;
    std::optional<QString> m_writeRefusal;
    QString m_lockReason; // the system's reason the last try failed
    QString m_otherHost;
};

} // namespace vantrel
