// The sealed ring's content: "<id> <key in base64> <made at, ns since 1970> own|imported" lines.
#include "sealed_ring.h"

#include "store_error.h"

#include <QList>
#include <cstring>
#include <sodium.h>

namespace vantrel {

namespace {

constexpr char ownOrigin[] = "own";
constexpr char importedOrigin[] = "imported";

// data() detaches a shared array first, so the zeros would land in a fresh copy: the array passed
// in must be the only holder of its buffer.
void wipe(QByteArray &bytes)
{
    sodium_memzero(bytes.data(), size_t(bytes.size()));
}

StoredKey parseLine(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split(' ');
    // split keeps empty fields, so two spaces in a row make five fields and the line counts as
    // damaged.
    if (fields.size() != 4)
        throw damagedFile(sealedRingKind);
    auto decoded = QByteArray::fromBase64Encoding(fields[1], QByteArray::AbortOnBase64DecodingErrors);
    bool isNumber = false;
    StoredKey key;
    key.madeAtNs = fields[2].toLongLong(&isNumber);
    // The id is worked out again from the decoded bytes, so a key stored under another key's id is
    // refused. The size check is also what lets the memcpy below read keySize bytes.
    const bool valid = decoded && decoded.decoded.size() == keySize && isNumber && key.madeAtNs >= 0 &&
                       (fields[3] == ownOrigin || fields[3] == importedOrigin) &&
                       keyIdOf(decoded.decoded) == QLatin1StringView(fields[0]);
    if (!valid) {
        wipe(decoded.decoded);
        throw damagedFile(sealedRingKind);
    }
    key.id = QString::fromLatin1(fields[0]);
    key.imported = fields[3] == importedOrigin;
    key.bytes = allocateKey();
    std::memcpy(key.bytes.get(), decoded.decoded.constData(), keySize);
    wipe(decoded.decoded);
    return key;
}

} // namespace

// No keys give an empty text, which openRing reads back as a ring without keys. The line break
// after the last key matters too: openRing takes a text that lacks it for damaged.
QByteArray sealRing(const std::vector<const StoredKey *> &keys, const PassphraseKey &key)
{
    QByteArray lines;
    for (const StoredKey *stored : keys) {
        QByteArray bytes(reinterpret_cast<const char *>(stored->bytes.get()), keySize);
        QByteArray base64 = bytes.toBase64();
        lines += stored->id.toLatin1() + ' ' + base64 + ' ' + QByteArray::number(stored->madeAtNs) + ' ' +
                 (stored->imported ? importedOrigin : ownOrigin) + '\n';
        wipe(bytes);
        wipe(base64);
    }
    const QByteArray sealed = seal(sealedRingKind, lines, key);
    wipe(lines);
    return sealed;
}

std::optional<std::vector<StoredKey>> openRing(QByteArrayView sealed, const PassphraseKey &key)
{
    std::optional<QByteArray> lines = openSealed(sealedRingKind, sealed, key);
    if (!lines)
        return std::nullopt;
    // Every copy of the keys' text is wiped, however the parsing ends.
    struct Wiped
    {
        QList<QByteArray> lines;
        ~Wiped()
        {
            for (QByteArray &line : lines)
                wipe(line);
        }
    } text{{std::move(*lines)}};
    if (!text.lines.front().isEmpty() && !text.lines.front().endsWith('\n'))
        throw damagedFile(sealedRingKind);
    // The whole text stays at index 0 and its lines follow: "A\nB\n" gives "A", "B" and an empty
    // piece, which is dropped next, so parsing starts at index 1.
    text.lines += text.lines.front().split('\n');
    text.lines.removeLast(); // after the last line break
    std::vector<StoredKey> keys;
    for (qsizetype at = 1; at < text.lines.size(); ++at)
        keys.push_back(parseLine(text.lines[at]));
    return keys;
}

} // namespace vantrel
