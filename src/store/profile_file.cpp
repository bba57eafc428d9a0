/*
 * Serves a profile file from one kept parse, trusted while the file's identity stays the same.
 * Reads go through document(), which parses again when the identity differs. Writes change a copy
 * of that document and hand it to replaceWith, which replaces the file and only then keeps the
 * copy as the new parse. A batch gathers its changes in a document of its own and calls
 * replaceWith once, at commit.
 */
#include "profile_file.h"

#include "atomic_file.h"
#include "regular_file.h"
#include "store_error.h"

#include <QFile>
#include <sys/stat.h>

namespace vantrel {

FileIdentity fileIdentity(const QString &path)
{
    struct stat info = {};
    // lstat describes a symbolic link itself, not its target. Any failure, not only a missing
    // file, gives exists false.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true,
            quint64(info.st_dev),
            quint64(info.st_ino),
            qint64(info.st_size),
            qint64(info.st_mtim.tv_sec),
            qint64(info.st_mtim.tv_nsec)};
}

QByteArray ProfileFile::bytes() const
{
    FileBytes file = readRegularFile(m_path);
    // A file that is there but cannot be read is no empty file: reading on would lose it.
    if (file.failure)
        throw StoreError::cannotOpen(m_path, *file.failure);
    return std::move(file.bytes);
}

const IniDocument &ProfileFile::document() const
{
    // Taken before the bytes are read: if the file changes during the read, the recorded identity
    // is the older one and the next call parses again.
    const Identity now = fileIdentity(m_path);
    if (m_identity == now)
        return m_document;
    // Forgotten first, so that when bytes() throws, no identity vouches for the emptied document
    // and the next call tries again.
    m_identity.reset();
    m_document = IniDocument();
    m_documentIsRead = false;
    if (!now.exists) {
        m_identity = now;
        return m_document;
    }
    m_document = IniDocument::fromBytes(bytes());
    m_identity = now;
    m_documentIsRead = true;
    return m_document;
}

std::optional<QByteArray> ProfileFile::keptBytes() const
{
    // After replaceWith the parse is current but was not read from disk, so it does not qualify
    // here.
    if (!m_documentIsRead || m_identity != fileIdentity(m_path) ||
        m_document.encoding() != TextEncoding::Ansi)
        return std::nullopt;
    return m_document.bytesRead();
}

void ProfileFile::forEachSection(const QStringList &keys,
                                 const std::function<void(const QString &, QStringList &&)> &visit) const
{
    visitSections(keys, visit, &IniDocument::forEachSectionIn);
}

void ProfileFile::forEachSectionOfKeys(
    const QStringList &keys, const std::function<void(const QString &, QStringList &&)> &visit) const
{
    visitSections(keys, visit, &IniDocument::forEachSectionOfKeysIn);
}

void ProfileFile::visitSections(const QStringList &keys,
                                const std::function<void(const QString &, QStringList &&)> &visit,
                                SectionReader readBytes) const
{
    const Identity now = fileIdentity(m_path);
    if (m_identity == now) {
        m_document.forEachSection(keys, visit);
        return;
    }
    if (!now.exists)
        return;
    // The kept parse and its identity stay untouched, so a second visit reads the file again
    // unless document() has run in between.
    readBytes(bytes(), keys, visit);
}

void ProfileFile::replaceWith(IniDocument document)
{
    // Runs before anything is changed: when the hook throws, both the file and the kept parse stay
    // as they were.
    if (m_beforeWrite)
        m_beforeWrite();
    QByteArray written;
    // The runs are views that own no bytes, so written and document must stay in place until the
    // file is replaced.
    const std::vector<QByteArrayView> bytes = document.toByteRuns(written);
    if (const std::optional<QString> reason = replaceFileAtomically(m_path, bytes)) {
        // After a failed write the next read starts from what is on disk.
        m_identity.reset();
        throw StoreError::unableToWrite(m_path, *reason);
    }
    m_document = std::move(document);
    m_documentIsRead = false;
    // Taken after the write, so that the next document() recognises the new file and does not
    // parse it again.
    m_identity = fileIdentity(m_path);
}

QStringList ProfileFile::ReadSection(const QString &section) const
{
    return document().ReadSection(section);
}

QStringList ProfileFile::ReadSections() const
{
    return document().ReadSections();
}

QString ProfileFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return document().ReadString(section, key, defaultValue);
}

void ProfileFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // Changed in a copy, because the kept parse must go on matching the disk if the write fails.
    IniDocument changed = document();
    // A value written again as it stands leaves the file as it is.
    if (changed.setValue(section, key, value))
        replaceWith(std::move(changed));
}

void ProfileFile::EraseSection(const QString &section)
{
    // Without the section nothing is written, and the hook does not run.
    if (!document().hasSection(section))
        return;
    IniDocument changed = document();
    changed.EraseSection(section);
    replaceWith(std::move(changed));
}

void ProfileFile::DeleteKey(const QString &section, const QString &key)
{
    IniDocument changed = document();
    if (changed.removeKey(section, key))
        replaceWith(std::move(changed));
}

bool ProfileFile::replaceSection(const QString &section, const QStringList &keys, const QStringList &values)
{
    IniDocument changed = document();
    if (!changed.replaceSection(section, keys, values))
        return false;
    replaceWith(std::move(changed));
    return true;
}

void ProfileBatch::WriteString(const QString &section, const QString &key, const QString &value)
{
    // The call stands first on purpose: with m_changed first, || would skip every write after the
    // first change.
    m_changed = m_document.setValue(section, key, value) || m_changed;
}

void ProfileBatch::EraseSection(const QString &section)
{
    if (!m_document.hasSection(section))
        return;
    m_document.EraseSection(section);
    m_changed = true;
}

void ProfileBatch::DeleteKey(const QString &section, const QString &key)
{
    m_changed = m_document.removeKey(section, key) || m_changed;
}

bool ProfileBatch::replaceSection(const QString &section, const QStringList &keys, const QStringList &values)
{
    const bool changed = m_document.replaceSection(section, keys, values);
    // Kept apart from the result, which tells about this call alone.
    m_changed = changed || m_changed;
    return changed;
}

void ProfileBatch::renameSection(const QString &old, const QString &name)
{
    m_document.renameSection(old, name);
    // Set without asking whether the section was there, so commit() writes after any rename.
    m_changed = true;
}

void ProfileBatch::commit()
{
    if (!m_changed)
        return;
    // Replaces the whole file with the document taken when the batch was built, so other writes to
    // the file must not come in between. A copy is passed, which leaves the batch usable
    // afterwards. If this throws, m_changed stays set and commit() can be called again.
    m_file.replaceWith(m_document);
    m_changed = false;
}

} // namespace vantrel
