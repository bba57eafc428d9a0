#include "daily_backup.h"

#include "atomic_file.h"
#include "catalogue.h"
#include "change_journal.h"
#include "interrupted_change.h"
#include "regular_file.h"
#include "store_error.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantrel {

namespace {

const QString dayFormat = QStringLiteral("yyyy-MM-dd");
const QString momentFormat = QStringLiteral("yyyy-MM-dd-HHmmss");

// Only folders named by a date are backups; anything else in "Backup/" is left alone.
bool isBackupName(const QString &name)
{
    // A second restore within the same second numbers its copy: "YYYY-MM-DD-HHMMSS-2".
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}(-\\d{6}(-\\d+)?)?$"));
    return pattern.match(name).hasMatch() && QDate::fromString(name.first(10), dayFormat).isValid();
}

QString withoutSeparator(const QString &folder)
{
    return folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

// Without its final separator: "link/" would name the folder the link points to.
bool isRealFolder(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(withoutSeparator(path)).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

// A folder of our own, private to the user; a link in its place is refused, not followed.
void makeFolder(const QString &path)
{
    const QString folder = withoutSeparator(path);
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0)
        return;
    const int error = errno;
    if (error == EEXIST && isRealFolder(folder))
        return;
    throw StoreError::cannotCreate(folder, error == EEXIST ? notAFolderReason() : systemReason(error));
}

// QDir removes a link to a folder as a link; it never deletes through it.
void removeTree(const QString &path)
{
    if (isRealFolder(path))
        QDir(path).removeRecursively();
}

// Every name in the folder, or StoreError: a copy that cannot see all of a folder must not pass
// for a whole one.
QStringList folderEntries(const QString &folder)
{
    FolderNames listed = listFolder(withoutSeparator(folder));
    if (listed.failure)
        throw StoreError::cannotOpen(withoutSeparator(folder), *listed.failure);
    return std::move(listed.names);
}

void copyFile(const QString &from, const QString &to)
{
    const FileBytes file = readRegularFile(from);
    if (file.failure)
        throw StoreError::cannotOpen(from, *file.failure);
    if (const std::optional<QString> failure = replaceFileAtomically(to, file.bytes, FileAccess::OwnerOnly))
        throw StoreError::cannotCreate(to, *failure);
}

// Copies the regular files of a folder as they are (passwords stay encrypted); returns the names
// of what is not one, which is left out.
QStringList copyDataFiles(const QString &from, const QString &to)
{
    QStringList skipped;
    if (!pathExists(from))
        return skipped;
    // A link in the folder's place is not followed out of the program folder.
    if (!isRealFolder(from))
        throw StoreError::cannotOpen(from, notAFolderReason());
    for (const QString &name : folderEntries(from)) {
        if (notRegularFile(from + name))
            skipped << name;
        else
            copyFile(from + name, to + name);
    }
    return skipped;
}

void renameOrThrow(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw StoreError::cannotCreate(to, systemReason(errno));
}

// When the folder at path was last changed: for a backup, when it was made, as nothing writes into
// one afterwards. Invalid when that cannot be told.
QDateTime changedAt(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
}

// The names in folder that are not regular files (a folder of attachments, a link): a backup holds
// none of them.
QStringList otherEntries(const QString &folder)
{
    QStringList others;
    if (!isRealFolder(folder))
        return others;
    for (const QString &name : folderEntries(folder)) {
        if (notRegularFile(folder + name))
            others << name;
    }
    return others;
}

int entryCount(const QString &folder)
{
    try {
        const Catalogue copy(folder, Catalogue::Use::ReadOnly);
        AccountTree tree;
        LoadConfig(copy, tree);
        int count = 0;
        for (const auto &group : tree.groups())
            count += int(group->children().size());
        return count;
    } catch (const StoreError &) {
        return -1;
    }
}

} // namespace

DailyBackup::DailyBackup(QString appPath, QString configFile, QString configFolder)
    : m_appPath(std::move(appPath)), m_configFile(std::move(configFile)),
      m_configFolder(std::move(configFolder))
{
}

void DailyBackup::beforeWrite()
{
    const QDate today = m_now().date();
    if (today == m_doneDay)
        return;
    const QString name = today.toString(dayFormat);
    if (!pathExists(backupFolder() + name) && copyInto(name))
        prune(name);
    m_doneDay = today;
}

bool DailyBackup::copyInto(const QString &name)
{
    const bool hasCatalogue = pathExists(m_configFile);
    // An empty store has nothing worth keeping.
    if (!holdsData())
        return false;
    makeFolder(backupFolder());
    // Made under another name and renamed when whole: a backup that is seen is complete.
    const QString staging = stagingFolder(name) + u'/';
    removeTree(staging);
    try {
        makeFolder(staging);
        makeFolder(staging + QStringLiteral("Config/"));
        if (hasCatalogue)
            copyFile(m_configFile, staging + QStringLiteral("Config.ini"));
        m_skipped = copyDataFiles(m_configFolder, staging + QStringLiteral("Config/"));
        renameOrThrow(withoutSeparator(staging), backupFolder() + name);
    } catch (...) {
        removeTree(staging);
        throw;
    }
    return true;
}

void DailyBackup::prune(const QString &keep) const
{
    // A day's backups are as new as the newest of them was made; the day in the name may lie ahead
    // (the clock was once set ahead), and a time made that lies ahead cannot be told at all: such a
    // day counts as the oldest.
    const QDateTime now = m_now();
    QHash<QString, QDateTime> madeByDay;
    // Pruning is housekeeping: a folder it cannot list keeps its backups until a later try.
    const QStringList names = listFolder(withoutSeparator(backupFolder())).names;
    for (const QString &name : names) {
        if (!isBackupName(name))
            continue;
        const QDateTime made = changedAt(backupFolder() + name);
        QDateTime &newest = madeByDay[name.first(10)];
        if (made.isValid() && made <= now && (!newest.isValid() || made > newest))
            newest = made;
    }
    QStringList days = madeByDay.keys();
    std::sort(days.begin(), days.end(), [&madeByDay](const QString &a, const QString &b) {
        const QDateTime &madeA = madeByDay[a], &madeB = madeByDay[b];
        if (madeA.isValid() != madeB.isValid())
            return madeA.isValid();
        return madeA != madeB ? madeA > madeB : a > b;
    });
    const QStringList kept = days.mid(0, keptDays);
    // Today's backup and the one just made (the state before a restore) always stay.
    const QString today = now.date().toString(dayFormat);
    for (const QString &name : names) {
        if (isBackupName(name) && name != keep && name.first(10) != today && !kept.contains(name.first(10)))
            removeTree(backupFolder() + name);
    }
}

QList<DailyBackup::Listed> DailyBackup::list() const
{
    QStringList names;
    if (!isRealFolder(backupFolder()))
        return {};
    for (const QString &name : folderEntries(backupFolder())) {
        if (isBackupName(name) && isRealFolder(backupFolder() + name))
            names << name;
    }
    std::sort(names.begin(), names.end(), std::greater<>());
    QList<Listed> backups;
    for (const QString &name : names)
        backups.append({name, entryCount(backupFolder() + name)});
    return backups;
}

QString DailyBackup::unusedName(const QString &name) const
{
    QString unused = name;
    for (int n = 2; pathExists(backupFolder() + unused) || pathExists(stagingFolder(unused)); ++n)
        unused = name + u'-' + QString::number(n);
    return unused;
}

QString DailyBackup::stagingFolder(const QString &name) const
{
    return backupFolder() + u'.' + name + QStringLiteral(".incomplete");
}

bool DailyBackup::holdsData() const
{
    return pathExists(m_configFile) ||
           (pathExists(m_configFolder) && !folderEntries(m_configFolder).isEmpty());
}

void DailyBackup::restore(const QString &name)
{
    const QString source = backupFolder() + name + u'/';
    if (!isBackupName(name) || !isRealFolder(backupFolder()) || !isRealFolder(source))
        throw StoreError(Texts::tr("There is no backup \"%1\".").arg(name));
    // What the restore brings is staged beside the store's files, and the present files are moved
    // into a backup of their own: one record of the renames commits both.
    const QString staging = changeStagingFolder(m_appPath) + u'/';
    const QString record = changeRecordPath(m_appPath);
    const QString moment = unusedName(m_now().toString(momentFormat));
    // An empty store is not worth a backup; its empty data folder goes with the staging.
    const QString aside = holdsData() ? stagingFolder(moment) + u'/' : staging + QStringLiteral("present/");
    const auto rename = [this](const QString &from, const QString &to) {
        return ChangeStep{ChangeStep::Kind::Rename, withoutSeparator(from).sliced(m_appPath.size()),
                          withoutSeparator(to).sliced(m_appPath.size())};
    };
    try {
        makeFolder(staging);
        makeFolder(staging + QStringLiteral("Config/"));
        copyDataFiles(source + QStringLiteral("Config/"), staging + QStringLiteral("Config/"));
        // A backup made without a catalogue leaves none.
        const bool hasCatalogue = pathExists(source + QStringLiteral("Config.ini"));
        if (hasCatalogue)
            copyFile(source + QStringLiteral("Config.ini"), staging + QStringLiteral("Config.ini"));
        makeFolder(backupFolder());
        makeFolder(aside);

        QList<ChangeStep> steps;
        // The backup holds regular files only: what else the data folder holds (a folder of
        // attachments) stays where it is.
        for (const QString &name : otherEntries(m_configFolder)) {
            if (!pathExists(staging + QStringLiteral("Config/") + name))
                steps << rename(m_configFolder + name, staging + QStringLiteral("Config/") + name);
        }
        if (pathExists(m_configFile))
            steps << rename(m_configFile, aside + QStringLiteral("Config.ini"));
        if (pathExists(m_configFolder))
            steps << rename(m_configFolder, aside + QStringLiteral("Config"));
        if (hasCatalogue)
            steps << rename(staging + QStringLiteral("Config.ini"), m_configFile);
        steps << rename(staging + QStringLiteral("Config"), m_configFolder);
        if (!aside.startsWith(staging))
            steps << rename(aside, backupFolder() + moment);
        commitChange(record, m_appPath, steps);
    } catch (...) {
        // Cut off before the commit point, or undone: the store's files are as they were.
        if (!pathExists(record)) {
            removeTree(staging);
            removeTree(stagingFolder(moment));
        }
        throw;
    }
    removeTree(staging);
    prune(aside.startsWith(staging) ? QString() : moment);
}

} // namespace vantrel
