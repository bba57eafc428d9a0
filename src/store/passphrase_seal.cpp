// The passphrase envelope: Argon2id stretches the passphrase into the key of an AEAD.
#include "passphrase_seal.h"

#include "store_error.h"
#include "texts.h"

#include <QtEndian>
#include <sodium.h>

namespace vantrel {

namespace {

// Written right after the magic. It must change along with the layout that seal writes and
// readHeader reads, so that a reader refuses a file instead of misreading its fields.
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

void requireSodium()
{
    if (!startSodium())
        throw StoreError(Texts::tr("The cryptography library could not be started"));
}

// The stretched key lives in the guarded memory made for a ring key.
static_assert(keyBytes == keySize);

// The header of a sealed file, as read before anything is known to be sound.
struct Header
{
    // Salt and nonce are views into the file's bytes, not copies, so the file must outlive the
    // header.
    QByteArrayView salt;
    StretchLimits limits;
    QByteArrayView nonce;
    qsizetype length = 0;
};

Header readHeader(const SealedKind &kind, QByteArrayView file)
{
    if (!file.startsWith(kind.magic))
        throw StoreError(Texts::tr("This is not a %1").arg(Texts::tr(kind.name)));
    qsizetype at = kind.magic.size();
    // A file that ends with the magic has no version byte to look at.
    if (file.size() <= at)
        throw damagedFile(kind);
    // Checked ahead of the length and the fields, since those are known only for this version's
    // layout.
    if (file[at] != version)
        throw StoreError(
            Texts::tr("The %1 was made by a later version of the program; this one cannot read it")
                .arg(Texts::tr(kind.name)));
    ++at;
    Header header;
    // After the magic come 1 version byte, 16 of salt, 16 for the two limits and 24 of nonce: 57
    // bytes. With the 16-byte tag, the smallest whole file is the magic plus 73 bytes, and its
    // content is empty. This check keeps the reads below inside the file.
    header.length = at + saltBytes + 16 + nonceBytes;
    if (file.size() < header.length + tagBytes)
        throw damagedFile(kind);
    header.salt = file.sliced(at, saltBytes);
    at += saltBytes;
    header.limits = {qFromLittleEndian<quint64>(file.data() + at),
                     size_t(qFromLittleEndian<quint64>(file.data() + at + 8))};
    at += 16;
    // Argon2id does not accept less than these minimums, so no sealed file can hold such limits
    // and still be opened.
    if (header.limits.operations < crypto_pwhash_OPSLIMIT_MIN ||
        header.limits.memory < crypto_pwhash_MEMLIMIT_MIN)
        throw damagedFile(kind);
    if (header.limits.operations > maxOperations || header.limits.memory > maxMemory)
        throw StoreError(Texts::tr("The %1 asks for more work to open than this program ever sets; it "
                                   "is damaged or was not made by this program")
                             .arg(Texts::tr(kind.name)));
    header.nonce = file.sliced(at, nonceBytes);
    return header;
}

} // namespace

StretchLimits StretchLimits::forNewFiles()
{
    // The limits travel in the header of each file, so one sealed with the minimum opens later
    // without the variable being set.
    if (qgetenv("VANTREL_KDF_LIMITS") == "min")
        return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

StoreError damagedFile(const SealedKind &kind)
{
    return StoreError(Texts::tr("The %1 is damaged").arg(Texts::tr(kind.name)));
}

PassphraseKey::PassphraseKey(QByteArray salt, const StretchLimits &limits, const QString &passphrase)
    : m_salt(std::move(salt)), m_limits(limits), m_key(allocateKey())
{
    requireSodium();
    QByteArray utf8 = passphrase.toUtf8();
    const int failed = crypto_pwhash(m_key.get(), keyBytes, utf8.constData(), size_t(utf8.size()),
                                     reinterpret_cast<const unsigned char *>(m_salt.constData()),
                                     limits.operations, limits.memory, crypto_pwhash_ALG_ARGON2ID13);
    // Wiped before the result is looked at, so the UTF-8 copy is cleared on failure too. The
    // caller's QString is not touched.
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    if (failed != 0)
        throw StoreError(Texts::tr("There is not enough memory to open the passphrase"));
}

PassphraseKey PassphraseKey::forNewSeal(const QString &passphrase, const StretchLimits &limits)
{
    requireSodium();
    // A fresh random salt makes the same passphrase give a different key for each new
    // PassphraseKey.
    QByteArray salt(saltBytes, Qt::Uninitialized);
    randombytes_buf(salt.data(), size_t(salt.size()));
    return PassphraseKey(std::move(salt), limits, passphrase);
}

PassphraseKey PassphraseKey::forSealed(const SealedKind &kind, QByteArrayView file, const QString &passphrase)
{
    const Header header = readHeader(kind, file);
    // Stretching with the file's own salt and limits is the only way back to its key. The salt is
    // copied, so the key does not depend on the file's bytes afterwards. A wrong passphrase is not
    // noticed here; it shows in openSealed.
    return PassphraseKey(header.salt.toByteArray(), header.limits, passphrase);
}

QByteArray seal(const SealedKind &kind, QByteArrayView content, const PassphraseKey &key)
{
    QByteArray file = kind.magic.toByteArray();
    // The fields must be appended in the order readHeader takes them apart: version, salt,
    // operations, memory, nonce. Numbers are little-endian, so the file reads the same on any
    // machine.
    file += version;
    file += key.salt();
    char number[8];
    qToLittleEndian<quint64>(key.limits().operations, number);
    file.append(number, 8);
    qToLittleEndian<quint64>(key.limits().memory, number);
    file.append(number, 8);
    QByteArray nonce(nonceBytes, Qt::Uninitialized);
    // Drawn anew for each call, because one PassphraseKey may seal many times and a nonce repeated
    // under the same key would break the cipher's protection.
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    file += nonce;

    const qsizetype header = file.size();
    // Resized before the output pointer is taken, since growing may move the buffer.
    file.resize(header + content.size() + tagBytes);
    unsigned char *out = reinterpret_cast<unsigned char *>(file.data()) + header;
    // The header is passed as additional data: it stays readable but is covered by the tag, so a
    // change to any of its bytes makes opening fail.
    crypto_aead_xchacha20poly1305_ietf_encrypt(out, nullptr, bytes(content), size_t(content.size()),
                                               bytes(file), size_t(header), nullptr, bytes(nonce),
                                               key.bytes());
    return file;
}

std::optional<QByteArray> openSealed(const SealedKind &kind, QByteArrayView file, const PassphraseKey &key)
{
    const Header header = readHeader(kind, file);
    // readHeader has made sure of room for header and tag, so this size is zero or more.
    QByteArray content(file.size() - header.length - tagBytes, Qt::Uninitialized);
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(content.data()), &length, nullptr, bytes(file) + header.length,
            size_t(file.size() - header.length), bytes(file), size_t(header.length), bytes(header.nonce),
            key.bytes()) != 0)
        return std::nullopt;
    // Reached only when the tag matched. A wrong key and altered bytes look the same to the cipher
    // and both give nullopt, while a header that cannot be read throws from readHeader.
    return content;
}

QByteArray seal(const SealedKind &kind, QByteArrayView content, const QString &passphrase,
                const StretchLimits &limits)
{
    // Draws a salt and stretches the passphrase on each call. To seal repeatedly without that
    // cost, make one PassphraseKey and use the other overload.
    return seal(kind, content, PassphraseKey::forNewSeal(passphrase, limits));
}

QByteArray unseal(const SealedKind &kind, QByteArrayView file, const QString &passphrase)
{
    // The header is read twice, once for the key and once to open; the slow stretching happens
    // once. Here nullopt becomes a StoreError that names both possible causes.
    std::optional<QByteArray> content =
        openSealed(kind, file, PassphraseKey::forSealed(kind, file, passphrase));
    if (!content)
        throw StoreError(Texts::tr("The passphrase does not open this %1, or the file is damaged")
                             .arg(Texts::tr(kind.name)));
    return std::move(*content);
}

} // namespace vantrel
