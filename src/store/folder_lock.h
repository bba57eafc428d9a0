// One writer per data folder: a lock file beside the catalogue, held by the window while it is open
// and by each write command of vantrel-cli while it runs.
#pragma once

#include <QLockFile>
#include <QString>
#include <QStringView>

namespace vantrel {

// What a program is told when another one holds the folder.
inline constexpr QStringView folderInUseText = u"数据文件正被另一个程序使用。";

class FolderLock final
{
public:
    // Takes the lock of the program folder appPath (the folder of "Config.ini") for the life of
    // this object, without waiting. The lock of a program that died is taken over.
    explicit FolderLock(const QString &appPath);
    Q_DISABLE_COPY_MOVE(FolderLock)

    // Another running program holds the folder: this one must not write it.
    bool heldElsewhere() const { return m_heldElsewhere; }
    // False also when the folder cannot hold the lock file (no write access): nothing there can
    // be written then, so there is no second writer to keep out.
    bool isLocked() const { return m_file.isLocked(); }

    // Beside "Config.ini", not in the data folder, whose files are all data files.
    static QString lockFilePath(const QString &appPath);

private:
    QLockFile m_file;
    bool m_heldElsewhere = false;
};

} // namespace vantrel
