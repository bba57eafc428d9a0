// The data archive's content: the key lines, then each folder and file by its path relative to the
// program folder. Unpacking trusts no path: only plain relative paths below Config.ini and Config/.
#include "data_archive.h"

#include "atomic_file.h"
#include "data_folder.h"
#include "folder_check.h"
#include "key_backup.h"
#include "passphrase_seal.h"
#include "regular_file.h"
#include "store_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sodium.h>

namespace vantrel {

namespace {

constexpr char folderItem = 'D';
constexpr char fileItem = 'F';
const QString catalogueName = QStringLiteral("Config.ini");
const QString dataFolderName = QStringLiteral("Config");

struct Item
{
    char kind = fileItem;
    QString path; // relative, with "/"
    QByteArray bytes;
};

StoreError damaged()
{
    return StoreError(QStringLiteral("The %1 is damaged").arg(dataArchiveKind.name));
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

void addFile(QList<Item> &items, const QString &programFolder, const QString &relative)
{
    const QString path = programFolder + u'/' + relative;
    FileBytes file = readRegularFile(path);
    if (file.failure)
        throw StoreError::cannotOpen(path, *file.failure);
    items.append({fileItem, relative, std::move(file.bytes)});
}

// Config.ini and every folder and file below Config/, folders before what they hold.
QList<Item> collectItems(const QString &programFolder)
{
    QList<Item> items;
    if (pathExists(programFolder + u'/' + catalogueName))
        addFile(items, programFolder, catalogueName);
    const QString data = programFolder + u'/' + dataFolderName;
    if (!QFileInfo(data).isDir())
        return items;
    items.append({folderItem, dataFolderName, {}});
    QDirIterator walk(data, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    QStringList paths;
    while (walk.hasNext())
        paths.append(walk.next());
    paths.sort(); // a folder's path sorts before the paths below it
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        const QString relative = QDir(programFolder).relativeFilePath(path);
        if (info.isSymLink() || !(info.isDir() || info.isFile()))
            throw StoreError(
                QStringLiteral("%1 is neither a plain file nor a folder; the data was not archived")
                    .arg(QDir::toNativeSeparators(path)));
        if (info.isDir())
            items.append({folderItem, relative, {}});
        else
            addFile(items, programFolder, relative);
    }
    return items;
}

QList<Item> parseItems(QByteArrayView content, qsizetype at)
{
    QList<Item> items;
    QSet<QString> seen;
    while (at < content.size()) {
        Item item;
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

void writeItem(const QString &programFolder, const Item &item)
{
    const QString path = programFolder + u'/' + item.path;
    if (item.kind == folderItem) {
        if (!makePrivateFolders(QFile::encodeName(path)) || !QFileInfo(path).isDir())
            throw StoreError::cannotCreate(path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (const std::optional<QString> reason = replaceFileAtomically(path, item.bytes, FileAccess::OwnerOnly))
        throw StoreError::cannotCreate(path, *reason);
}

} // namespace

bool holdsData(const QString &programFolder)
{
    return pathExists(programFolder + u'/' + catalogueName) ||
           !QDir(programFolder + u'/' + dataFolderName)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty();
}

ArchiveSummary writeDataArchive(Catalogue &catalogue, const ProtectedValues &protection, const QString &path,
                                const QString &passphrase)
{
    ArchiveSummary summary;
    std::vector<UserKey::Member> carried;
    const std::vector<UserKey::Member> ring = protection.userKey().members();
    for (const QString &id : folderKeys(catalogue, protection).used) {
        const auto member = std::find_if(ring.begin(), ring.end(), [&](const auto &m) { return m.id == id; });
        if (member == ring.end()) {
            summary.missingKeyIds.append(id);
        } else {
            carried.push_back(*member);
            summary.keyIds.append(id);
        }
    }

    QByteArray content;
    const QByteArray lines = keyLines(carried);
    appendNumber(content, quint64(lines.size()), 4);
    content += lines;
    for (const Item &item : collectItems(catalogue.appPath())) {
        content += item.kind;
        const QByteArray itemPath = item.path.toUtf8();
        appendNumber(content, quint64(itemPath.size()), 4);
        content += itemPath;
        if (item.kind == fileItem) {
            appendNumber(content, quint64(item.bytes.size()), 8);
            content += item.bytes;
            ++summary.files;
        }
    }
    const QByteArray file = seal(dataArchiveKind, content, passphrase);
    sodium_memzero(content.data(), size_t(content.size()));
    if (const std::optional<QString> reason = replaceFileAtomically(path, file, FileAccess::OwnerOnly))
        throw StoreError::cannotCreate(path, *reason);
    return summary;
}

ArchiveSummary restoreDataArchive(const QString &path, const QString &passphrase,
                                  const QString &programFolder, UserKey &ring)
{
    QByteArray content = unseal(dataArchiveKind, readChosenFile(path), passphrase);
    qsizetype at = 0;
    const QByteArrayView lines = takeBytes(content, &at, takeNumber(content, &at, 4));
    const std::vector<UserKey::Member> members =
        lines.isEmpty() ? std::vector<UserKey::Member>() : parseKeyLines(lines, dataArchiveKind.name);
    const QList<Item> items = parseItems(content, at);
    sodium_memzero(content.data(), size_t(content.size()));

    if (holdsData(programFolder))
        throw StoreError(
            QStringLiteral("%1 already holds data; the archive is unpacked only where there is none")
                .arg(QDir::toNativeSeparators(programFolder)));
    if (!makePrivateFolders(QFile::encodeName(programFolder)))
        throw StoreError::cannotCreate(programFolder, QString::fromLocal8Bit(std::strerror(errno)));

    ArchiveSummary summary;
    summary.keyIds = addKeys(ring, members).added;
    for (const UserKey::Member &member : members) {
        if (!summary.keyIds.contains(member.id))
            summary.keyIds.append(member.id);
    }
    for (const Item &item : items) {
        writeItem(programFolder, item);
        summary.files += item.kind == fileItem ? 1 : 0;
    }
    return summary;
}

} // namespace vantrel
