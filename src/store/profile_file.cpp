#include "profile_file.h"

#include "atomic_file.h"
#include "store_error.h"

#include <QFile>

#include <sys/stat.h>

namespace vantrel {

namespace {

ProfileFile::Identity identityOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true,
            quint64(info.st_dev),
            quint64(info.st_ino),
            qint64(info.st_size),
            qint64(info.st_mtim.tv_sec),
            qint64(info.st_mtim.tv_nsec)};
}

} // namespace

const IniDocument &ProfileFile::document() const
{
    const Identity now = identityOf(m_path);
    if (m_identity == now)
        return m_document;
    m_identity = now;
    m_unreadable = false;
    m_document = IniDocument();
    if (!now.exists)
        return m_document;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        m_identity.reset(); // try again next time
        return m_document;
    }
    m_document = IniDocument::fromBytes(file.readAll());
    return m_document;
}

IniDocument ProfileFile::documentForWriting() const
{
    IniDocument current = document();
    if (m_unreadable)
        throw StoreError::unableToWrite(m_path);
    return current;
}

void ProfileFile::replaceWith(IniDocument document)
{
    const QByteArray bytes = document.toBytes();
    if (replaceFileAtomically(m_path, bytes)) {
        m_identity.reset();
        throw StoreError::unableToWrite(m_path);
    }
    m_document = std::move(document);
    m_identity = identityOf(m_path);
    m_unreadable = false;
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
    IniDocument changed = documentForWriting();
    // A value written again as it stands leaves the file as it is.
    if (changed.setValue(section, key, value))
        replaceWith(std::move(changed));
}

void ProfileFile::EraseSection(const QString &section)
{
    if (!document().hasSection(section))
        return;
    IniDocument changed = documentForWriting();
    changed.EraseSection(section);
    replaceWith(std::move(changed));
}

void ProfileBatch::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_changed = m_document.setValue(section, key, value) || m_changed;
}

void ProfileBatch::EraseSection(const QString &section)
{
    if (!m_document.hasSection(section))
        return;
    m_document.EraseSection(section);
    m_changed = true;
}

void ProfileBatch::replaceInHeaders(const QString &pattern, const QString &replacement)
{
    m_document.replaceInHeaders(pattern, replacement);
    m_changed = true;
}

void ProfileBatch::commit()
{
    if (!m_changed)
        return;
    m_file.replaceWith(m_document);
    m_changed = false;
}

} // namespace vantrel
