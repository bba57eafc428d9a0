// The protected value format: XChaCha20-Poly1305 under the user's key, decoded strictly.
#include "protected_values.h"

#include "base64url.h"
#include "profile_access.h"
#include "short_value_open.h"
#include "store_error.h"
#include "texts.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <sodium.h>
#include <string_view>

namespace vantrel {

namespace {

constexpr char marker[] = "vtp1:";
constexpr qsizetype markerLength = sizeof marker - 1;
constexpr qsizetype headerLength = markerLength + keyIdLength + 1;
constexpr qsizetype nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr int base64Variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

const unsigned char *bytes(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

unsigned char *bytes(QByteArray &array)
{
    return reinterpret_cast<unsigned char *>(array.data());
}

// Nonces come from the system's random source a batch at a time: every draw from it checks the
// process id with a system call, which costs more than encrypting a password. Nonces are not
// secret; each byte of a batch is handed out once.
class NonceSource final
{
public:
    void take(unsigned char *nonce)
    {
        const std::lock_guard lock(m_mutex);
        if (m_used + nonceBytes > sizeof m_batch) {
            randombytes_buf(m_batch, sizeof m_batch);
            m_used = 0;
        }
        std::memcpy(nonce, m_batch + m_used, nonceBytes);
        m_used += nonceBytes;
    }

private:
    std::mutex m_mutex;
    unsigned char m_batch[nonceBytes * 128];
    size_t m_used = sizeof m_batch;
};

NonceSource &nonces()
{
    static NonceSource source;
    return source;
}

// "vtp1:<key id>:". It is also the associated data, so a value cannot be passed off under another
// version or key id.
QByteArray headerFor(const QString &keyId)
{
    return QByteArray(marker) + keyId.toLatin1() + ':';
}

class SecretBytes final
{
public:
    explicit SecretBytes(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    Q_DISABLE_COPY_MOVE(SecretBytes)

    QByteArray &array() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Asked of every value read: a character loop costs less than the general comparison of
// QStringView::startsWith.
bool startsWithAscii(QStringView text, std::string_view ascii)
{
    if (text.size() < qsizetype(ascii.size()))
        return false;
    for (size_t at = 0; at < ascii.size(); ++at) {
        if (text[qsizetype(at)] != QLatin1Char(ascii[at]))
            return false;
    }
    return true;
}

} // namespace

void StoredForms::keep(const QString &plain, const QString &stored, qsizetype position)
{
    m_forms[plain].read.append({stored, position});
}

QString StoredForms::takeAt(const QString &plain, qsizetype position)
{
    const auto found = m_forms.find(plain);
    if (found == m_forms.end())
        return {};
    QList<Form> &read = found->read;
    const auto form = std::lower_bound(read.begin(), read.end(), position,
                                       [](const Form &form, qsizetype at) { return form.position < at; });
    if (form == read.end() || form->position != position || form->taken)
        return {};
    form->taken = true;
    return form->stored;
}

QString StoredForms::take(const QString &plain)
{
    const auto found = m_forms.find(plain);
    if (found == m_forms.end())
        return {};
    Forms &forms = *found;
    while (forms.next < forms.read.size() && forms.read[forms.next].taken)
        ++forms.next;
    if (forms.next == forms.read.size())
        return {};
    Form &form = forms.read[forms.next++];
    form.taken = true;
    return form.stored;
}

bool ProtectedValues::isProtectedForm(QStringView text)
{
    if (!startsWithAscii(text, "vtp"))
        return false;
    qsizetype at = 3;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
        ++at;
    return at > 3 && at < text.size() && text[at] == u':';
}

QString ProtectedValues::protect(const QString &text) const
{
    if (text.isEmpty())
        return text;

    QByteArrayView key;
    QString keyId;
    try {
        key = m_key.key();
        keyId = m_key.keyId();
    } catch (const StoreError &error) {
        throw StoreError(Texts::tr("Passwords cannot be protected: %1").arg(error.message()));
    }
    const QByteArray header = headerFor(keyId);
    SecretBytes plain(text.toUtf8());
    QByteArray sealed(nonceBytes + plain.array().size() + tagBytes, Qt::Uninitialized);
    unsigned char *nonce = bytes(sealed);
    nonces().take(nonce);
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + nonceBytes, nullptr, bytes(plain.array()), size_t(plain.array().size()), bytes(header),
        size_t(header.size()), nullptr, nonce, reinterpret_cast<const unsigned char *>(key.data()));

    const size_t encodedSize = sodium_base64_ENCODED_LEN(size_t(sealed.size()), base64Variant);
    QByteArray encoded(qsizetype(encodedSize), Qt::Uninitialized); // with room for the final NUL
    sodium_bin2base64(encoded.data(), encodedSize, bytes(sealed), size_t(sealed.size()), base64Variant);
    encoded.truncate(qstrlen(encoded.constData()));
    return QString::fromLatin1(header + encoded);
}

QStringView ProtectedValues::keyIdIn(QStringView stored)
{
    if (stored.size() < headerLength || !startsWithAscii(stored, marker) || stored[headerLength - 1] != u':')
        return {};
    const QStringView id = stored.sliced(markerLength, keyIdLength);
    const bool hex = std::all_of(
        id.begin(), id.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
    return hex ? id : QStringView();
}

QSet<QString> ProtectedValues::keyIdsNamedIn(QByteArrayView bytes)
{
    QSet<QString> ids;
    QByteArrayView last; // the id found last: the next value most likely names it too
    // The form is ASCII, which stands in such bytes as it does in their text. Its colon is looked
    // for, far rarer in a profile than the marker's first letter, and the marker checked before it.
    const char *const end = bytes.data() + bytes.size();
    for (const char *at = bytes.data() + std::min(markerLength - 1, bytes.size()); at != end;) {
        const auto *colon = static_cast<const char *>(std::memchr(at, ':', size_t(end - at)));
        if (!colon)
            break;
        at = colon + 1;
        const char *const start = colon - (markerLength - 1);
        if (std::memcmp(start, marker, markerLength) != 0)
            continue;
        const QByteArrayView header(start, std::min(headerLength, qsizetype(end - start)));
        if (header.size() < headerLength || header.sliced(markerLength, keyIdLength) == last)
            continue;
        const QString text = QString::fromLatin1(header);
        if (const QStringView id = keyIdIn(text); !id.isEmpty()) {
            ids.insert(id.toString());
            last = header.sliced(markerLength, keyIdLength);
        }
    }
    return ids;
}

qsizetype ProtectedValues::keyIdFormLength()
{
    return headerLength;
}

QString ProtectedValues::keyIdOf(QStringView stored)
{
    return keyIdIn(stored).toString();
}

QStringList ProtectedValues::missingKeyIds() const
{
    const std::lock_guard lock(m_missingMutex);
    QStringList ids(m_missing.begin(), m_missing.end());
    ids.sort();
    return ids;
}

RevealedValue ProtectedValues::reveal(const QString &stored) const
{
    if (!isProtectedForm(stored))
        return {stored, true};
    const auto unreadable = [&stored] { return RevealedValue{stored, false}; };
    // A later version or a value cut short: nothing to try. Checked before the key is loaded, so
    // such values cost no file access.
    const QStringView keyId = keyIdIn(stored);
    if (keyId.isEmpty())
        return unreadable();
    const QByteArrayView key = m_key.keyWithId(keyId);
    if (key.isEmpty()) {
        const std::lock_guard lock(m_missingMutex);
        m_missing.insert(keyId.toString());
        return unreadable(); // a key the ring does not hold
    }
    // The header is the stored value's own first characters, checked to be ASCII above.
    unsigned char header[headerLength];
    for (qsizetype at = 0; at < headerLength; ++at)
        header[at] = static_cast<unsigned char>(stored[at].unicode());

    // Decoded from the text itself, on the stack for passwords of usual length: a list of many
    // values is read without an allocation for each one's ciphertext or plain text.
    const QStringView body = QStringView(stored).sliced(headerLength);
    QVarLengthArray<unsigned char, 256> sealed(base64UrlDecodedCapacity(body.size()));
    const qsizetype sealedLength = decodeBase64Url(body, sealed.data());
    if (sealedLength < nonceBytes + tagBytes)
        return unreadable();

    const unsigned char *nonce = sealed.data();
    const size_t cipherLength = size_t(sealedLength - nonceBytes);
    QVarLengthArray<unsigned char, 256> plain(qsizetype(cipherLength) - tagBytes);
    const bool opened =
        openXChaCha20Poly1305(plain.data(), nonce + nonceBytes, cipherLength, header, sizeof header, nonce,
                              reinterpret_cast<const unsigned char *>(key.data()));
    RevealedValue revealed =
        opened ? RevealedValue{QString::fromUtf8(reinterpret_cast<const char *>(plain.data()), plain.size()),
                               true}
               : unreadable();
    sodium_memzero(plain.data(), size_t(plain.size()));
    return revealed;
}

QString ProtectedValues::ReadProtected(const ProfileAccess &profile, const QString &section,
                                       const QString &key) const
{
    return reveal(profile.ReadString(section, key, QString())).text;
}

void ProtectedValues::WriteProtected(ProfileAccess &profile, const QString &section, const QString &key,
                                     const QString &value) const
{
    const QString current = profile.ReadString(section, key, QString());
    if (!value.isEmpty() && isProtectedForm(current)) {
        const RevealedValue revealed = reveal(current);
        // The same password, or the undecryptable stored text given back exactly as it was read.
        if (revealed.text == value) {
            profile.WriteString(section, key, current);
            return;
        }
    }
    profile.WriteString(section, key, protect(value));
}

} // namespace vantrel
