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

    // One key of the ring: its id, its bytes and when it was made (the newest one writes).
    struct Member
    {
        QString id;
        QByteArray bytes;
        QDateTime madeAt;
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

    // The key that protects new values: the newest of the ring. A new key is made only when the
    // ring is empty and allowNewKey() was called; otherwise an empty ring throws StoreError, as
    // does a ring that cannot be read.
    QByteArrayView key() const;
    QString keyId() const;
    // The key of this id, empty when the ring has none (or cannot be read). Never creates.
    QByteArrayView keyWithId(QStringView id) const;
    // The ids of the ring, newest first; empty when it has none or cannot be read.
    QStringList ids() const;
    // Whether the ring holds no key. Throws StoreError when the ring cannot be read.
    bool isEmpty() const;
    // Every key of the ring, for a backup. Throws StoreError when the ring cannot be read.
    std::vector<Member> members() const;

    // Lets key() make the first key of an empty ring: the user knows nothing can be lost by it.
    void allowNewKey() { m_newKeyAllowed = true; }
    // Adds a key, keeping the time it was made. True when it was added, false when the ring
    // already holds it. Throws StoreError when it cannot be stored.
    bool add(const Member &member);
    // Adds the keys the ring does not hold yet, all or none, and returns their ids. A key whose id
    // the ring holds with other bytes refuses them all: a key is never replaced.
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
    };
    // The ring read from disk on first need; throws when it cannot be read.
    const std::vector<Loaded> &ring() const;
    void insertSorted(Loaded loaded) const;
    QStringList addMembers(const std::vector<Member> &members) const;
    // Under the folder's write lock: finishes an adding of keys that was cut off after its commit
    // point and removes the key files staged for one cut off before it.
    void finishAdding(int folder) const;

    QString m_folder;
    bool m_newKeyAllowed = false;
    mutable std::recursive_mutex m_mutex;
    mutable bool m_loaded = false;
    mutable std::vector<Loaded> m_ring; // newest first
    mutable QStringList m_resolved;
};

} // namespace vantrel
