// A profile file on disk. Every operation behaves as if it read the file and, for a write,
// rewrote it whole and atomically; the parse is kept while the file's identity is unchanged.
#pragma once

#include "ini_document.h"

#include <functional>
#include <optional>

namespace vantrel {

class ProfileFile final : public ProfileAccess
{
public:
    explicit ProfileFile(QString path) : m_path(std::move(path)) {}
    Q_DISABLE_COPY_MOVE(ProfileFile)

    const QString &path() const { return m_path; }

    // The file's content as it is now; a missing file is an empty document. Throws "Cannot open
    // file" when the file exists but cannot be read or is no regular file. While a batch is open,
    // the batch's content: its writes so far included.
    const IniDocument &document() const;
    // document().forEachSection; a file whose parse is not kept is read in one pass and not kept
    // either.
    void forEachSection(const QStringList &keys,
                        const std::function<void(const QString &, QStringList &&)> &visit) const;
    // The same for a few keys of a large file: one whose parse is not kept is read with
    // IniDocument::forEachSectionOfKeysIn.
    void forEachSectionOfKeys(const QStringList &keys,
                              const std::function<void(const QString &, QStringList &&)> &visit) const;
    // The file's bytes as they are now; throws "Cannot open file".
    QByteArray bytes() const;
    // The same when the kept parse holds them, without reading anything: a file in the ANSI code
    // page, read since it last changed. Nothing otherwise.
    std::optional<QByteArray> keptBytes() const;
    // Runs before every write of the file; what it throws stops the write.
    void setBeforeWrite(std::function<void()> hook) { m_beforeWrite = std::move(hook); }

    QStringList ReadSection(const QString &section) const override;
    QStringList ReadSections() const override;
    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const override;
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &key) override;
    bool replaceSection(const QString &section, const QStringList &keys, const QStringList &values) override;

    // What tells one version of a file from another without reading it.
    struct Identity
    {
        bool exists = false;
        quint64 device = 0, inode = 0;
        qint64 size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
        bool operator==(const Identity &) const = default;
    };

private:
    friend class ProfileBatch;
    // A batch changes the kept parse in place, not a copy of it: copying the parse of a large file
    // costs more than the writes. The file is read again after a batch that did not write it.
    IniDocument &beginBatch();
    // Writes the document in one atomic replace; throws "Unable to write to".
    void writeDocument();
    void endBatch(bool keepDocument);

    using SectionReader = void (*)(QByteArrayView, const QStringList &,
                                   const std::function<void(const QString &, QStringList &&)> &);
    // The kept parse when it is still the file's, else the file's bytes through readBytes.
    void visitSections(const QStringList &keys,
                       const std::function<void(const QString &, QStringList &&)> &visit,
                       SectionReader readBytes) const;

    QString m_path;
    mutable IniDocument m_document;
    mutable std::optional<Identity> m_identity;
    mutable bool m_documentIsRead = false; // rather than written by writeDocument
    bool m_inBatch = false;
    std::function<void()> m_beforeWrite;
};

using FileIdentity = ProfileFile::Identity;
// The identity of the file at path as it is now; a missing file has exists false.
FileIdentity fileIdentity(const QString &path);

// Many writes to one profile file that reach the disk in one atomic replace at commit(), or not at
// all. Reads see the batch's own writes, through it or through the file; one batch at a time.
class ProfileBatch final : public ProfileAccess
{
public:
    explicit ProfileBatch(ProfileFile &file);
    ~ProfileBatch();
    Q_DISABLE_COPY_MOVE(ProfileBatch)

    QStringList ReadSection(const QString &section) const override { return m_document.ReadSection(section); }
    QStringList ReadSections() const override { return m_document.ReadSections(); }
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const override
    {
        return m_document.ReadString(section, key, defaultValue);
    }
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &key) override;
    bool replaceSection(const QString &section, const QStringList &keys, const QStringList &values) override;
    void renameSection(const QString &old, const QString &name);

    // Writes the file when anything was written or erased; throws "Unable to write to".
    void commit();
    // The file's bytes with the batch's writes, for a change that puts the file in place itself.
    QByteArray toBytes() { return m_document.toBytes(); }

private:
    ProfileFile &m_file;
    IniDocument &m_document;
    const int m_exceptionsBefore;
    bool m_changed = false;
};

} // namespace vantrel
