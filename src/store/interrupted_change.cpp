/*
 * Brings a program folder back to a settled state after a run was cut off. A journalled change
 * past its commit point is finished first, then the staging folder and stray temporaries are
 * deleted, and what happened is gathered line by line in one list for the caller. Small name
 * tests, handed to a shared folder sweep, decide what counts as a leftover. All of it rests on the
 * folder lock, because another process's live temporaries look just like abandoned ones.
 */
#include "interrupted_change.h"

#include "atomic_file.h"
#include "change_journal.h"
#include "folder_lock.h"
#include "regular_file.h"
#include "texts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <unistd.h>

namespace vantrel {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The data files are "<number>.ini" and "<number>.txt".
bool isDataFileTemporary(const QString &name)
{
    // Cuts a seven-character ending, so "12.ini" plus seven characters gives "12.ini" back. The
    // min keeps the cut within a shorter name, which becomes empty and fails both suffix tests.
    const QStringView fileName = QStringView(name).chopped(std::min<qsizetype>(name.size(), 7));
    return (fileName.endsWith(u".ini", Qt::CaseInsensitive) ||
            fileName.endsWith(u".txt", Qt::CaseInsensitive)) &&
           isTemporaryOf(name, fileName);
}

// A day's backup, or the copy made before a restore, that was being made.
bool isBackupStaging(const QString &name)
{
    // Only digit counts are checked, not whether they form a real date. The last number is
    // accepted only after the six-digit group.
    static const QRegularExpression pattern(
        QStringLiteral("^\\.\\d{4}-\\d{2}-\\d{2}(-\\d{6}(-\\d+)?)?\\.incomplete$"));
    return pattern.match(name).hasMatch();
}

void removeLeftover(const QString &path, QStringList &resolved)
{
    // isDir() follows links, so a link to a folder is told apart here and only the link is
    // deleted, not what it points to.
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    // Success is judged by what is left on disk, so a path that has already vanished counts as
    // removed.
    if (pathExists(path))
        resolved
            << Texts::tr("%1 was left by an interrupted write and could not be removed").arg(native(path));
    else
        resolved << Texts::tr("removed %1, left by an interrupted write").arg(native(path));
}

void removeTemporariesIn(const QString &folder, const std::function<bool(const QString &)> &isTemporary,
                         QStringList &resolved)
{
    for (const QString &name : listFolder(folder).names) {
        if (isTemporary(name))
            removeLeftover(folder + name, resolved);
    }
}

} // namespace

QString changeStagingFolder(const QString &appPath)
{
    return QDir(appPath).filePath(QStringLiteral(".vantrel-change"));
}

QString changeRecordPath(const QString &appPath)
{
    return changeStagingFolder(appPath) + QStringLiteral("/intent");
}

QStringList resolveInterruptedChange(const QString &appPath)
{
    QStringList resolved;
    // Without the lock the result is empty, the same as when there was nothing to do.
    if (!FolderLock::heldByThisProcess(appPath))
        return resolved;
    const QString folder = QDir(appPath).absolutePath() + u'/';
    // This must come before the staging folder is deleted, as the record lies inside it. If it
    // throws, the staging stays for another attempt.
    if (finishChange(changeRecordPath(appPath), folder))
        resolved << Texts::tr("finished a change of several files (a restore, an unpacking or a CSV "
                              "import) that was interrupted after its commit point");
    if (pathExists(changeStagingFolder(appPath)))
        removeLeftover(changeStagingFolder(appPath), resolved);

    for (const QString &name : listFolder(folder).names) {
        const QString path = folder + name;
        // The catalogue may be spelt in any letter case, as on Windows.
        if (isTemporaryOf(name.toLower(), u"config.ini"))
            removeLeftover(path, resolved);
        else if (name.compare(u"Config", Qt::CaseInsensitive) == 0 && QFileInfo(path).isDir() &&
                 !QFileInfo(path).isSymLink())
            removeTemporariesIn(path + u'/', isDataFileTemporary, resolved);
    }
    const QFileInfo backups(folder + QStringLiteral("Backup"));
    if (backups.isDir() && !backups.isSymLink()) {
        // Any new line, even one for a failed removal, leads to the rmdir below. That call refuses
        // a folder that still holds something, so finished backups stay.
        const qsizetype before = resolved.size();
        removeTemporariesIn(backups.filePath() + u'/', isBackupStaging, resolved);
        // The folder made for the staging of the first backup goes with it.
        if (resolved.size() > before)
            ::rmdir(QFile::encodeName(backups.filePath()).constData());
    }
    return resolved;
}

} // namespace vantrel
