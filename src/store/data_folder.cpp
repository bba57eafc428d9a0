#include "data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

namespace vantrel {

Installation thisInstallation()
{
    // Set by the build from VANTREL_PORTABLE.
#if VANTREL_PORTABLE
    return Installation::Portable;
#else
    return Installation::Installed;
#endif
}

bool makePrivateFolders(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST)
        return true;
    const qsizetype slash = path.lastIndexOf('/');
    if (errno != ENOENT || slash <= 0 || !makePrivateFolders(path.first(slash)))
        return false;
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

QString userDataFolder()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // XDG says to ignore a relative XDG_DATA_HOME; Qt takes it as it is, which would make the folder
    // depend on where the program was started. Without HOME, Qt's home is the root folder.
    if (QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/vantrel");
}

QString chooseDataFolder(Installation installation, const QString &programFolder, const QString &userFolder)
{
    return installation == Installation::Portable ? programFolder : userFolder;
}

QString dataFolderFor(const QString &programFolder)
{
    const QString folder = chooseDataFolder(thisInstallation(), programFolder, userDataFolder());
    // A folder that cannot be made is still the one: the first read or write says why it fails.
    if (folder != programFolder)
        makePrivateFolders(QFile::encodeName(folder));
    return folder;
}

bool isInsideFolder(const QString &folder, const QString &path)
{
    const QString inside = QFileInfo(folder).canonicalFilePath();
    if (inside.isEmpty())
        return false;
    // The file itself may not exist yet; its folder decides where it would be written.
    const QFileInfo target(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString parent = target.absoluteDir().canonicalPath();
    const QString resolved =
        QFileInfo(target).isDir() && !target.isSymLink()
            ? target.canonicalFilePath()
            : (parent.isEmpty() ? target.absolutePath() : parent) + u'/' + target.fileName();
    return resolved == inside || resolved.startsWith(inside + u'/');
}

} // namespace vantrel
