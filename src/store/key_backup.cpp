// The key backup: the ring's members as lines, sealed with a passphrase.
#include "key_backup.h"

#include "atomic_file.h"
#include "passphrase_seal.h"
#include "regular_file.h"
#include "store_error.h"
#include "texts.h"

#include <QDir>
#include <cerrno>
#include <limits>
#include <sodium.h>

namespace vantrel {

// The result holds the keys in the clear, so callers wipe it after use. Base64 contains no space
// or newline, which lets the parser split on both.
QByteArray keyLines(const std::vector<UserKey::Member> &members)
{
    QByteArray text;
    for (const UserKey::Member &member : members)
        text += member.id.toLatin1() + ' ' + member.bytes.toBase64() + ' ' +
                QByteArray::number(member.madeAt.toMSecsSinceEpoch()) + '\n';
    return text;
}

std::vector<UserKey::Member> parseKeyLines(QByteArrayView text, const SealedKind &kind)
{
    std::vector<UserKey::Member> members;
    // Text cut inside its last line could still parse, with a time of 1700000 read as 1700, say.
    // The closing newline shows that the line is whole.
    if (!text.isEmpty() && !text.endsWith('\n'))
        throw damagedFile(kind);
    for (const QByteArray &line : text.toByteArray().split('\n')) {
        // Splitting leaves an empty piece after the final newline.
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3)
            throw damagedFile(kind);
        // Stray characters make the decoding fail here; by default they would be skipped.
        const auto key = QByteArray::fromBase64Encoding(fields[1], QByteArray::AbortOnBase64DecodingErrors);
        bool isNumber = false;
        const qint64 madeAt = fields[2].toLongLong(&isNumber);
        // The ring keeps the time in nanoseconds: a key made before 1970 or after 2262 is forged.
        constexpr qint64 latestMs = std::numeric_limits<qint64>::max() / 1000000;
        // The limit is 9223372036854 ms, the largest value that still fits in 64 bits once
        // multiplied by 1000000. The id is computed again from the bytes, so a line cannot pair
        // one key with another's id.
        if (!key || key.decoded.size() != UserKey::Size || !isNumber || madeAt < 0 || madeAt > latestMs ||
            UserKey::idOf(key.decoded) != QLatin1StringView(fields[0]))
            throw damagedFile(kind);
        members.push_back(
            {QString::fromLatin1(fields[0]), key.decoded, QDateTime::fromMSecsSinceEpoch(madeAt, Qt::UTC)});
    }
    // Empty text passes the loop without an error and is refused here.
    if (members.empty())
        throw damagedFile(kind);
    return members;
}

KeysAdded addKeys(UserKey &ring, const std::vector<UserKey::Member> &members)
{
    KeysAdded outcome;
    outcome.added = ring.addAll(members);
    for (const UserKey::Member &member : members) {
        // Whatever addAll did not report as new was held before. For members A, B, B with only A
        // added, B is listed once as already held.
        if (!outcome.added.contains(member.id) && !outcome.alreadyHeld.contains(member.id))
            outcome.alreadyHeld.append(member.id);
    }
    return outcome;
}

QByteArray readChosenFile(const QString &path)
{
    FileBytes file = readRegularFile(path, Links::Follow);
    if (!file.exists)
        throw StoreError::cannotOpen(QDir::toNativeSeparators(path), systemReason(ENOENT));
    if (file.failure)
        throw StoreError::cannotOpen(QDir::toNativeSeparators(path), *file.failure);
    // A member of a local is not moved implicitly on return, so the move avoids sharing or copying
    // the bytes.
    return std::move(file.bytes);
}

void requireKeysToExport(const UserKey &ring)
{
    if (ring.members().empty())
        throw StoreError(
            Texts::tr("There is no key to back up in %1").arg(QDir::toNativeSeparators(ring.folder())));
}

void exportKeys(const UserKey &ring, const QString &path, const QString &passphrase)
{
    requireKeysToExport(ring);
    const std::vector<UserKey::Member> members = ring.members();
    QByteArray lines = keyLines(members);
    const QByteArray file = seal(keyBackupKind, lines, passphrase);
    // Keep lines unshared up to here: data() detaches a shared array, and the wipe would then
    // clear only the new copy.
    sodium_memzero(lines.data(), size_t(lines.size()));
    if (const std::optional<QString> reason = replaceFileAtomically(path, file, FileAccess::OwnerOnly))
        throw StoreError::cannotCreate(QDir::toNativeSeparators(path), *reason);
}

KeysAdded importKeys(UserKey &ring, const QString &path, const QString &passphrase)
{
    // The ring is touched only by the last statement, so a failed read, unsealing or parse leaves
    // it as it was.
    QByteArray lines = unseal(keyBackupKind, readChosenFile(path), passphrase);
    const std::vector<UserKey::Member> members = parseKeyLines(lines, keyBackupKind);
    // The members hold their own decoded bytes, so the text can be wiped before they are added.
    sodium_memzero(lines.data(), size_t(lines.size()));
    return addKeys(ring, members);
}

} // namespace vantrel
