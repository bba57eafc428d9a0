// The per-user key that protects passwords: on Linux, random bytes in a file only its owner can read.
// This is the one place that knows where the key comes from; another platform would swap this unit
// (on Windows, DPAPI) and leave the value format alone.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <mutex>

namespace vantrel {

class UserKey final
{
public:
    static constexpr qsizetype Size = 32;

    // The key file lives in folder, which is created (mode 0700) when a key has to be made.
    explicit UserKey(QString folder);
    ~UserKey();
    Q_DISABLE_COPY_MOVE(UserKey)

    // The current user's key folder: "vantrel" in the XDG data folder.
    static QString defaultFolder();

    const QString &folder() const { return m_folder; }
    QString filePath() const;

    // The key, read on first need and kept; a new key file is made when there is none. Throws
    // StoreError with the reason when no key can be had.
    QByteArrayView key() const;
    // The key if a usable key file exists; empty otherwise, never an error. Creates nothing: a new key
    // could not read what is already stored.
    QByteArrayView existingKey() const;

private:
    struct SecureFree
    {
        void operator()(unsigned char *bytes) const;
    };
    enum class Missing
    {
        Create,
        Fail
    };
    QByteArrayView load(Missing missing) const;

    QString m_folder;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<unsigned char, SecureFree> m_key;
};

} // namespace vantrel
