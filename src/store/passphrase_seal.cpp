// The passphrase envelope: Argon2id stretches the passphrase into the key of an AEAD.
#include "passphrase_seal.h"

#include "store_error.h"
#include "texts.h"

#include <QtEndian>
#include <sodium.h>

namespace vantrel {

namespace {

constexpr char version = 1;
constexpr qsizetype saltBytes = crypto_pwhash_SALTBYTES;
constexpr qsizetype nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype keyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr qsizetype tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// A file may ask for twice the limits this program writes, no more: the header is read before
// anything is known to be sound, and a damaged or hostile one must not cost the machine seconds
// and a gigabyte before it is refused.
constexpr unsigned long long maxOperations = 2 * crypto_pwhash_OPSLIMIT_MODERATE;
constexpr size_t maxMemory = 2 * crypto_pwhash_MEMLIMIT_MODERATE;

const unsigned char *bytes(QByteArrayView array)
{
    return reinterpret_cast<const unsigned char *>(array.data());
}

void startSodium()
{
    if (sodium_init() < 0)
        throw StoreError(Texts::tr("The cryptography library could not be started"));
}

class StretchedKey final
{
public:
    StretchedKey(const QString &passphrase, QByteArrayView salt, const StretchLimits &limits)
    {
        QByteArray utf8 = passphrase.toUtf8();
        const int failed = crypto_pwhash(m_key, keyBytes, utf8.constData(), size_t(utf8.size()), bytes(salt),
                                         limits.operations, limits.memory, crypto_pwhash_ALG_ARGON2ID13);
        sodium_memzero(utf8.data(), size_t(utf8.size()));
        if (failed != 0)
            throw StoreError(Texts::tr("There is not enough memory to open the passphrase"));
    }
    ~StretchedKey() { sodium_memzero(m_key, sizeof m_key); }
    Q_DISABLE_COPY_MOVE(StretchedKey)

    const unsigned char *get() const { return m_key; }

private:
    unsigned char m_key[keyBytes];
};

} // namespace

StretchLimits StretchLimits::forNewFiles()
{
    if (qgetenv("VANTREL_KDF_LIMITS") == "min")
        return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

StoreError damagedFile(const SealedKind &kind)
{
    return StoreError(Texts::tr("The %1 is damaged").arg(Texts::tr(kind.name)));
}

QByteArray seal(const SealedKind &kind, QByteArrayView content, const QString &passphrase,
                const StretchLimits &limits)
{
    startSodium();
    QByteArray file = kind.magic.toByteArray();
    file += version;
    QByteArray salt(saltBytes, Qt::Uninitialized);
    randombytes_buf(salt.data(), size_t(salt.size()));
    file += salt;
    char number[8];
    qToLittleEndian<quint64>(limits.operations, number);
    file.append(number, 8);
    qToLittleEndian<quint64>(limits.memory, number);
    file.append(number, 8);
    QByteArray nonce(nonceBytes, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    file += nonce;

    const StretchedKey key(passphrase, salt, limits);
    const qsizetype header = file.size();
    file.resize(header + content.size() + tagBytes);
    unsigned char *out = reinterpret_cast<unsigned char *>(file.data()) + header;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out, nullptr, bytes(content), size_t(content.size()),
                                               bytes(file), size_t(header), nullptr, bytes(nonce), key.get());
    return file;
}

QByteArray unseal(const SealedKind &kind, QByteArrayView file, const QString &passphrase)
{
    startSodium();
    if (!file.startsWith(kind.magic))
        throw StoreError(Texts::tr("This is not a %1").arg(Texts::tr(kind.name)));
    qsizetype at = kind.magic.size();
    if (file.size() <= at)
        throw damagedFile(kind);
    if (file[at] != version)
        throw StoreError(
            Texts::tr("The %1 was made by a later version of the program; this one cannot read it")
                .arg(Texts::tr(kind.name)));
    ++at;
    const qsizetype header = at + saltBytes + 16 + nonceBytes;
    if (file.size() < header + tagBytes)
        throw damagedFile(kind);
    const QByteArrayView salt = file.sliced(at, saltBytes);
    at += saltBytes;
    const StretchLimits limits{qFromLittleEndian<quint64>(file.data() + at),
                               size_t(qFromLittleEndian<quint64>(file.data() + at + 8))};
    at += 16;
    if (limits.operations < crypto_pwhash_OPSLIMIT_MIN || limits.memory < crypto_pwhash_MEMLIMIT_MIN)
        throw damagedFile(kind);
    if (limits.operations > maxOperations || limits.memory > maxMemory)
        throw StoreError(Texts::tr("The %1 asks for more work to open than this program ever sets; it "
                                   "is damaged or was not made by this program")
                             .arg(Texts::tr(kind.name)));
    const QByteArrayView nonce = file.sliced(at, nonceBytes);

    const StretchedKey key(passphrase, salt, limits);
    QByteArray content(file.size() - header - tagBytes, Qt::Uninitialized);
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(content.data()), &length, nullptr, bytes(file) + header,
            size_t(file.size() - header), bytes(file), size_t(header), bytes(nonce), key.get()) != 0)
        throw StoreError(Texts::tr("The passphrase does not open this %1, or the file is damaged")
                             .arg(Texts::tr(kind.name)));
    return content;
}

} // namespace vantrel
