#include "profile_file.h"

#include "atomic_file.h"
#include "regular_file.h"
#include "store_error.h"

#include <QFile>
#include <exception>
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
    if (m_inBatch)
        return m_document;
    const Identity now = fileIdentity(m_path);
    if (m_identity == now)
        return m_document;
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
    if (m_inBatch || m_identity == now) {
        m_document.forEachSection(keys, visit);
        return;
    }
    if (!now.exists)
        return;
    readBytes(bytes(), keys, visit);
}

IniDocument &ProfileFile::beginBatch()
{
    Q_ASSERT(!m_inBatch);
    document();
    m_inBatch = true;
    return m_document;
}

void ProfileFile::writeDocument()
{
    if (m_beforeWrite)
        m_beforeWrite();
    QByteArray written;
    const std::vector<QByteArrayView> bytes = m_document.toByteRuns(written);
    if (const std::optional<QString> reason = replaceFileAtomically(m_path, bytes))
        throw StoreError::unableToWrite(m_path, *reason);
    m_documentIsRead = false;
    m_identity = fileIdentity(m_path);
}

void ProfileFile::endBatch(bool keepDocument)
{
    m_inBatch = false;
    if (keepDocument)
        return;
    m_document = IniDocument();
    m_identity.reset();
    m_documentIsRead = false;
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
    ProfileBatch batch(*this);
    batch.WriteString(section, key, value);
    batch.commit();
}

void ProfileFile::EraseSection(const QString &section)
{
    ProfileBatch batch(*this);
    batch.EraseSection(section);
    batch.commit();
}

void ProfileFile::DeleteKey(const QString &section, const QString &key)
{
    ProfileBatch batch(*this);
    batch.DeleteKey(section, key);
    batch.commit();
}

bool ProfileFile::replaceSection(const QString &section, const QStringList &keys, const QStringList &values)
{
    ProfileBatch batch(*this);
    const bool changed = batch.replaceSection(section, keys, values);
    batch.commit();
    return changed;
}

ProfileBatch::ProfileBatch(ProfileFile &file)
    : m_file(file), m_document(file.beginBatch()), m_exceptionsBefore(std::uncaught_exceptions())
{
}

ProfileBatch::~ProfileBatch()
{
    // Writes not committed, or a failure on the way out, leave a document that is not the file's.
    m_file.endBatch(!m_changed && std::uncaught_exceptions() == m_exceptionsBefore);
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
    m_file.writeDocument();
    m_changed = false;
}

} // namespace vantrel
