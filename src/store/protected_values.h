// Passwords in profile files, stored encrypted with the user's key. Plain values of old files, and
// values this user cannot decrypt, are read and written back exactly as they stand.
#pragma once

#include "user_key.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <mutex>

namespace vantrel {

class ProfileAccess;

// The stored forms of passwords read, by their plain value, so that a save gives a password that
// did not change its stored form back instead of encrypting it anew: backups, file sync and diffs
// then see only what changed. Each stored form is given back once, so that no two values share a
// ciphertext.
class StoredForms final
{
public:
    // position: where the value was read, in the caller's numbering, ascending from call to call.
    void keep(const QString &plain, const QString &stored, qsizetype position);
    // The form read at position, when it was read for plain and is not taken yet; else empty.
    QString takeAt(const QString &plain, qsizetype position);
    // The first form read for plain and not taken yet; empty when there is none.
    QString take(const QString &plain);
    bool isEmpty() const { return m_forms.isEmpty(); }

private:
    struct Form
    {
        QString stored;
        qsizetype position = 0;
        bool taken = false;
    };
    struct Forms
    {
        QList<Form> read;   // in read order
        qsizetype next = 0; // no form before it is left to take
    };
    QHash<QString, Forms> m_forms;
};

// A stored value made readable: the password, or, when this user cannot decrypt it, the stored
// text itself.
struct RevealedValue
{
    QString text;
    bool readable = true;
};

// The stored form is one line the profile format carries unchanged:
//   vtp1:<key id>:<nonce and ciphertext>
// the key id naming the ring's key (UserKey::idOf), the rest URL-safe base64 without padding.
// The newest key of the ring protects, every key of it reads.
class ProtectedValues final
{
public:
    explicit ProtectedValues(QString keyFolder) : m_key(std::move(keyFolder)) {}
    Q_DISABLE_COPY_MOVE(ProtectedValues)

    const UserKey &userKey() const { return m_key; }
    UserKey &userKey() { return m_key; }

    // The key id a stored value names; empty for a plain value or a form this version cannot read.
    static QString keyIdOf(QStringView stored);
    // The same as a view into stored.
    static QStringView keyIdIn(QStringView stored);
    // Every key id that a stored value in these bytes (ASCII, GBK or UTF-8) names, and more: each
    // place the form stands is counted, in a value or not. Found without reading the bytes as a file.
    static QSet<QString> keyIdsNamedIn(QByteArrayView bytes);
    // The length of the part of the form that keyIdsNamedIn reads.
    static qsizetype keyIdFormLength();
    // The key ids of the values revealed so far that the ring does not hold, sorted.
    QStringList missingKeyIds() const;

    // Whether text carries the marker of a protected value of this or any later version ("vtp",
    // digits, ":"). Such a text is never taken for a plain value, so a newer program's values
    // survive an older one.
    static bool isProtectedForm(QStringView text);

    // The stored form of a password. Empty stays empty; anything else is encrypted, text that only
    // looks like a stored value too. Throws StoreError rather than store a password in plain text
    // when there is no usable key.
    QString protect(const QString &text) const;
    // The password in a stored value. A plain value is itself. Throws StoreError only when the ring
    // cannot be used at all: sealed with the master passphrase and not opened, or a Secret Service
    // that gave no keys.
    RevealedValue reveal(const QString &stored) const;

    QString ReadProtected(const ProfileAccess &profile, const QString &section, const QString &key) const;
    // A password equal to the one already stored keeps its stored form, so saving an entry does
    // not rewrite passwords that did not change; so does a stored value this user cannot decrypt
    // when it is given back exactly as read, so a re-save never destroys another user's password.
    void WriteProtected(ProfileAccess &profile, const QString &section, const QString &key,
                        const QString &value) const;

private:
    UserKey m_key;
    mutable std::mutex m_missingMutex;
    mutable QSet<QString> m_missing;
};

} // namespace vantrel
