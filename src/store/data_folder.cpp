#include "data_folder.h"

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

bool isWritableFolder(const QString &folder)
{
    return !folder.isEmpty() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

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
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/vantrel");
}

QString chooseDataFolder(const QString &programFolder, bool programFolderWritable, const QString &userFolder,
                         bool userFolderWritable)
{
    if (programFolderWritable || userFolder.isEmpty() || !userFolderWritable)
        return programFolder;
    return userFolder;
}

QString dataFolderFor(const QString &programFolder)
{
    if (isWritableFolder(programFolder))
        return programFolder;
    const QString user = userDataFolder();
    const bool usable =
        !user.isEmpty() && makePrivateFolders(QFile::encodeName(user)) && isWritableFolder(user);
    return chooseDataFolder(programFolder, false, user, usable);
}

} // namespace vantrel
