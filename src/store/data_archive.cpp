// The data archive's content: the key lines, then each folder and file by its path relative to the
// program folder. Unpacking trusts no path: only plain relative paths below Config.ini and Config/.
#include "data_archive.h"

#include "atomic_file.h"
#include "change_journal.h"
#include "data_folder.h"
#include "folder_check.h"
#include "interrupted_change.h"
#include "key_backup.h"
#include "passphrase_seal.h"
#include "regular_file.h"
#include "store_error.h"
#include "texts.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <sodium.h>
#include <sys/stat.h>

namespace vantrel {

namespace {

constexpr char folderItem = 'D';
constexpr char fileItem = 'F';
const QString catalogueName = QStringLiteral("Config.ini");
const QString dataFolderName = QStringLiteral("Config");

StoreError damaged()
{
    return damagedFile(dataArchiveKind);
}

void appendNumber(QByteArray &out, quint64 value, int size)
{
    char number[8];
    if (size == 4)
        qToLittleEndian<quint32>(quint32(value), number);
    else
        qToLittleEndian<quint64>(value, number);
    out.append(number, size);
}

// Reads size bytes at *at as a number, or throws when the content ends before.
quint64 takeNumber(QByteArrayView content, qsizetype *at, int size)
{
    if (content.size() - *at < size)
        throw damaged();
    const quint64 value = size == 4 ? qFromLittleEndian<quint32>(content.data() + *at)
                                    : qFromLittleEndian<quint64>(content.data() + *at);
    *at += size;
    return value;
}

QByteArrayView takeBytes(QByteArrayView content, qsizetype *at, quint64 size)
{
    if (quint64(content.size() - *at) < size)
        throw damaged();
    const QByteArrayView bytes = content.sliced(*at, qsizetype(size));
    *at += qsizetype(size);
    return bytes;
}

// Config.ini itself, or Config and what is below it; no empty, "." or ".." part, no backslash.
bool isDataPath(const QString &path, char kind)
{
    const QStringList parts = path.split(u'/');
    for (const QString &part : parts) {
        if (part.isEmpty() || part == u"." || part == u".." || part.contains(u'\\') || part.contains(QChar()))
            return false;
    }
    if (parts.size() == 1 && parts[0] == catalogueName)
        return kind == fileItem;
    return parts[0] == dataFolderName;
}

// The file at path, packed as relative.
void addFile(QList<ArchiveItem> &items, const QString &path, const QString &relative)
{
    FileBytes file = readRegularFile(path);
    if (file.failure)
        throw StoreError::cannotOpen(path, *file.failure);
    items.append({fileItem, relative, std::move(file.bytes)});
}

// The folder at folder and what is below it, packed as relative, folders before what they hold.
// Listed with calls that report errors: an archive must not leave out what could not be listed.
void addFolder(QList<ArchiveItem> &items, const QString &folder, const QString &relative)
{
    const FolderNames listed = listFolder(folder);
    if (listed.failure)
        throw StoreError::cannotOpen(folder, *listed.failure);
    items.append({folderItem, relative, {}});
    for (const QString &name : listed.names) {
        const QString path = folder + u'/' + name;
        struct stat info = {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            throw StoreError::cannotOpen(path, systemReason(errno));
        if (S_ISDIR(info.st_mode))
            addFolder(items, path, relative + u'/' + name);
        else if (S_ISREG(info.st_mode))
            addFile(items, path, relative + u'/' + name);
        else
            throw StoreError(Texts::tr("%1 is neither a plain file nor a folder; the data was not archived")
                                 .arg(QDir::toNativeSeparators(path)));
    }
}

int fileCount(const QList<ArchiveItem> &items)
{
    return int(std::count_if(items.begin(), items.end(),
                             [](const ArchiveItem &item) { return item.kind == fileItem; }));
}

// The catalogue and every folder and file below the data folder, in whatever letter case the folder
// spells them ("CONFIG.INI", "config/"), packed as "Config.ini" and "Config/".
QList<ArchiveItem> collectItems(const Catalogue &catalogue)
{
    QList<ArchiveItem> items;
    if (pathExists(catalogue.configFilePath()))
        addFile(items, catalogue.configFilePath(), catalogueName);
    const QString dataFolder = catalogue.configPath().chopped(1);
    if (QFileInfo(dataFolder).isDir())
        addFolder(items, dataFolder, dataFolderName);
    return items;
}

QList<ArchiveItem> parseItems(QByteArrayView content, qsizetype at)
{
    QList<ArchiveItem> items;
    QSet<QString> seen;
    while (at < content.size()) {
        ArchiveItem item;
        item.kind = content[at++];
        const QByteArrayView path = takeBytes(content, &at, takeNumber(content, &at, 4));
        item.path = QString::fromUtf8(path);
        if ((item.kind != fileItem && item.kind != folderItem) || item.path.toUtf8() != path ||
            !isDataPath(item.path, item.kind) || seen.contains(item.path))
            throw damaged();
        // A file's folder comes first.
        const qsizetype slash = item.path.lastIndexOf(u'/');
        if (slash >= 0 && !seen.contains(item.path.first(slash)))
            throw damaged();
        seen.insert(item.path);
        if (item.kind == fileItem)
            item.bytes = takeBytes(content, &at, takeNumber(content, &at, 8)).toByteArray();
        items.append(std::move(item));
    }
    return items;
}

void writeItem(const QString &programFolder, const ArchiveItem &item)
{
    const QString path = programFolder + u'/' + item.path;
    if (item.kind == folderItem) {
        if (!makePrivateFolders(QFile::encodeName(path)) || !QFileInfo(path).isDir())
            throw StoreError::cannotCreate(path, systemReason(errno));
        return;
    }
    if (const std::optional<QString> reason = replaceFileAtomically(path, item.bytes, FileAccess::OwnerOnly))
        throw StoreError::cannotCreate(path, *reason);
}

// Unpacks into the staging folder of the program folder and commits the whole as one change, so
// the folder holds all of the data or none of it.
void unpackInto(const QString &programFolder, const QList<ArchiveItem> &items)
{
    const QString staging = changeStagingFolder(programFolder);
    const QString record = changeRecordPath(programFolder);
    QList<ChangeStep> steps;
    try {
        if (::mkdir(QFile::encodeName(staging).constData(), 0700) != 0)
            throw StoreError::cannotCreate(staging, systemReason(errno));
        for (const ArchiveItem &item : items) {
            writeItem(staging, item);
            // An empty data folder in the way is replaced by the rename itself.
            if (!item.path.contains(u'/'))
                steps.append(
                    {ChangeStep::Kind::Rename, QFileInfo(staging).fileName() + u'/' + item.path, item.path});
        }
        if (!steps.isEmpty())
            commitChange(record, programFolder, steps);
    } catch (...) {
        if (!pathExists(record))
            QDir(staging).removeRecursively();
        throw;
    }
    QDir(staging).removeRecursively();
}

} // namespace

QByteArray archiveContent(const ArchiveContent &content)
{
    QByteArray bytes;
    const QByteArray lines = keyLines(content.keys);
    appendNumber(bytes, quint64(lines.size()), 4);
    bytes += lines;
    for (const ArchiveItem &item : content.items) {
        bytes += item.kind;
        const QByteArray itemPath = item.path.toUtf8();
        appendNumber(bytes, quint64(itemPath.size()), 4);
        bytes += itemPath;
        if (item.kind == fileItem) {
            appendNumber(bytes, quint64(item.bytes.size()), 8);
            bytes += item.bytes;
        }
    }
    return bytes;
}

ArchiveContent parseArchiveContent(QByteArrayView content)
{
    qsizetype at = 0;
    const QByteArrayView lines = takeBytes(content, &at, takeNumber(content, &at, 4));
    ArchiveContent parsed;
    if (!lines.isEmpty())
        parsed.keys = parseKeyLines(lines, dataArchiveKind);
    parsed.items = parseItems(content, at);
    return parsed;
}

bool holdsData(const QString &programFolder)
{
    const Catalogue catalogue(programFolder, Catalogue::Use::ReadOnly);
    return pathExists(catalogue.configFilePath()) ||
           !listFolder(catalogue.configPath().chopped(1)).names.isEmpty();
}

ArchiveSummary writeDataArchive(Catalogue &catalogue, const ProtectedValues &protection, const QString &path,
                                const QString &passphrase)
{
    ArchiveSummary summary;
    std::vector<UserKey::Member> carried;
    const std::vector<UserKey::Member> ring = protection.userKey().members();
    const FolderKeys keys = folderKeys(catalogue, protection);
    // What could not be read may hold passwords whose keys would be left out.
    if (!keys.unread.isEmpty())
        throw StoreError(Texts::tr("The data was not archived: %1").arg(keys.unread.join(u"; ")));
    for (const QString &id : keys.used) {
        const auto member = std::find_if(ring.begin(), ring.end(), [&](const auto &m) { return m.id == id; });
        if (member == ring.end()) {
            summary.missingKeyIds.append(id);
        } else {
            carried.push_back(*member);
            summary.keyIds.append(id);
        }
    }

    const QList<ArchiveItem> items = collectItems(catalogue);
    summary.files = fileCount(items);
    QByteArray content = archiveContent({carried, items});
    const QByteArray file = seal(dataArchiveKind, content, passphrase);
    sodium_memzero(content.data(), size_t(content.size()));
    if (const std::optional<QString> reason = replaceFileAtomically(path, file, FileAccess::OwnerOnly))
        throw StoreError::cannotCreate(path, *reason);
    return summary;
}

ArchiveSummary restoreDataArchive(const QString &path, const QString &passphrase,
                                  const QString &programFolder, UserKey &ring)
{
    QByteArray sealed = unseal(dataArchiveKind, readChosenFile(path), passphrase);
    const ArchiveContent content = parseArchiveContent(sealed);
    sodium_memzero(sealed.data(), size_t(sealed.size()));
    const std::vector<UserKey::Member> &members = content.keys;
    const QList<ArchiveItem> &items = content.items;

    const QString target = QDir::cleanPath(QDir(programFolder).absolutePath());
    if (!makePrivateFolders(QFile::encodeName(target)))
        throw StoreError::cannotCreate(target, systemReason(errno));
    // A restore cut off after its data was in place finds it there: only the keys are left to add.
    if (!holdsData(target))
        unpackInto(target, items);
    else if (collectItems(Catalogue(target, Catalogue::Use::ReadOnly)) != items)
        throw StoreError(Texts::tr("%1 already holds data; the archive is unpacked only where there is none")
                             .arg(QDir::toNativeSeparators(target)));

    ArchiveSummary summary;
    try {
        summary.keyIds = ring.addAll(members);
    } catch (const StoreError &error) {
        throw StoreError(Texts::tr("The data is restored in %1, but its keys were not: %2")
                             .arg(QDir::toNativeSeparators(target), error.message()));
    }
    for (const UserKey::Member &member : members) {
        if (!summary.keyIds.contains(member.id))
            summary.keyIds.append(member.id);
    }
    summary.files = fileCount(items);
    return summary;
}

} // namespace vantrel
