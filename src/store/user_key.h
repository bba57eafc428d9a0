// The user's keys that protect passwords: on Linux, files of random bytes only their owner can read,
// kept together in one folder, the key ring. This is the one place that knows where keys come from;
// another platform would swap this unit (on Windows, DPAPI) and leave the value format alone.
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

namespace vantrel {

class UserKey final
{
public:
    static constexpr qsizetype Size = 32;
    static constexpr qsizetype IdLength = 8; // hex digits

    // One key of the ring: its id, its bytes and when it was made. Only a key made here writes
    // (the newest of those); an imported one, whatever its time, only reads.
    struct Member
    {
        QString id;
        QByteArray bytes;
        QDateTime madeAt;
        bool imported = false;
    };

    // The key files live in folder, which is created (mode 0700) when a key has to be stored.
    explicit UserKey(QString folder);
    ~UserKey();
    Q_DISABLE_COPY_MOVE(UserKey)

    // The current user's key folder: "vantrel" in the XDG data folder.
    static QString defaultFolder();
    // The id that names a key in stored values and in its file name: a keyed hash, so it names the
    // key without revealing it.
    static QString idOf(QByteArrayView key);

    const QString &folder() const { return m_folder; }
    // Where the key of this id is kept (a key from before the ring may sit in the older name,
    // "user.key", and is read from there).
    QString filePath(const QString &id) const;

    // The key that protects new values: the newest key of the ring made here for this user. A new
    // key is made only when the ring holds none of its own, allowNewKey() was called and no key file
    // was left out; otherwise such a ring throws StoreError naming any file left out, as does a
    // ring that cannot be read.
    QByteArrayView key() const;
    QString keyId() const;
    // The key of this id, empty when the ring has none (or cannot be read). Never creates.
    QByteArrayView keyWithId(QStringView id) const;
    // The ids of the ring, newest first; empty when it has none or cannot be read.
    QStringList ids() const;
    // Whether the ring holds no key. Throws StoreError when the ring cannot be read.
    bool isEmpty() const;
    // Whether the ring holds a key made here, one that may protect new values. Throws StoreError
    // when the ring cannot be read.
    bool hasOwnKey() const;
    // Key files the ring leaves out, one line each with the reason (a file others may read): the
    // rest of the ring still reads. Empty until the ring was read.
    QStringList skippedFiles() const;
    // Every key of the ring, for a backup. Throws StoreError when the ring cannot be read.
    std::vector<Member> members() const;

    // Lets key() make the ring's own key: the user knows nothing can be lost by it.
    void allowNewKey() { m_newKeyAllowed = true; }
    // Adds a key from elsewhere (a key backup, an archive), keeping the time it was made; it reads
    // values and never protects new ones. True when it was added, false when the ring already
    // holds it. Throws StoreError when it cannot be stored.
    bool add(const Member &member);
    // Adds the keys the ring does not hold yet, as add does, all or none, and returns their ids. A
    // key whose id the ring holds with other bytes refuses them all: a key is never replaced.
    QStringList addAll(const std::vector<Member> &members);

    // What the first reading of the ring cleaned up after a program cut off while adding keys.
    const QStringList &resolved() const { return m_resolved; }

private:
    struct SecureFree
    {
        void operator()(unsigned char *bytes) const;
    };
    struct Loaded
    {
        QString id;
        std::unique_ptr<unsigned char, SecureFree> bytes;
        qint64 madeAtNs = 0;
        bool imported = false;
    };
    // The ring read from disk on first need; throws when it cannot be read.
    const std::vector<Loaded> &ring() const;
    void insertSorted(Loaded loaded) const;
    enum class Origin
    {
        MadeHere,
        Imported
    };
    QStringList addMembers(const std::vector<Member> &members, Origin origin) const;
    // The ids of the ring's imported keys, as recorded in the folder.
    QStringList importedIds() const;
    // The record of imported ids holding ids, written beside its place for the change to rename.
    QString stageImportedRecord(const QStringList &ids) const;
    // Under the folder's write lock: finishes an adding of keys that was cut off after its commit
    // point and removes the key files staged for one cut off before it.
    void finishAdding(int folder) const;

    QString m_folder;
    bool m_newKeyAllowed = false;
    mutable std::recursive_mutex m_mutex;
    mutable bool m_loaded = false;
    mutable std::vector<Loaded> m_ring; // newest first
    mutable QStringList m_resolved;
    mutable QStringList m_skipped;
};

} // namespace vantrel
