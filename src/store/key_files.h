// Keys kept as files of random bytes only their owner can read, together in one folder: where the
// key ring keeps them when no Secret Service answers, or when the user asks for files.
#pragma once

#include "key_storage.h"

#include <QHash>
#include <QStringList>

namespace vantrel {

class KeyFiles final : public KeyStorage
{
public:
    // The folder is created (mode 0700) when a key has to be stored.
    explicit KeyFiles(QString folder) : m_folder(std::move(folder)) {}
    Q_DISABLE_COPY_MOVE(KeyFiles)

    const QString &folder() const { return m_folder; }
    // Where the key of this id is written ("<id>.key"; a key from before the ring may sit in the
    // older name, "user.key", and is read from there).
    QString filePath(const QString &id) const;

    // Before reading, finishes an adding of keys that was cut off after its commit point and removes
    // what one cut off before it staged. A file that is not private is left out, with the reason in
    // skipped(); the rest still read.
    std::vector<StoredKey> readAll() override;
    void keep(const std::vector<const StoredKey *> &keys) override;
    // The file the key was read from, or would be written to.
    QString placeOf(const QString &id) const override;

    // Removes every file of a key that is kept elsewhere: each is first renamed out of the ring,
    // then overwritten, flushed and unlinked, so no copy of the key stays readable on the disk.
    // Throws StoreError when a file stays in the ring; a leftover outside it is removed at the
    // next reading.
    void removeKey(const QString &id) override;

    // "ring.sealed" in the folder, private to the user like the key files it replaces.
    QString sealedRingPath() const;
    std::optional<QByteArray> readSealedRing() override;
    void keepSealedRing(QByteArrayView sealed, const std::optional<QByteArray> &replacing) override;
    void removeSealedRing(const QByteArray &replacing) override;

    // What the last reading cleaned up after a program cut off while adding keys, a line each.
    const QStringList &resolved() const { return m_resolved; }
    // The files the last reading left out, a line each with the reason.
    const QStringList &skipped() const { return m_skipped; }

private:
    // The key folder, made when missing and checked to be private, opened for a change: a descriptor
    // the caller closes.
    int openForWriting() const;
    QStringList importedIds() const;
    QString stageImportedRecord(const QStringList &ids) const;
    void finishAdding(int folder);

    QString m_folder;
    QHash<QString, QStringList> m_names; // the file names each key was read from
    QStringList m_resolved;
    QStringList m_skipped;
};

} // namespace vantrel
