// Opening a value sealed with XChaCha20-Poly1305: the same plain text as libsodium's own AEAD for
// every length on both sides of the short path, and a refusal, with nothing of the message given
// out, for any change to what the tag covers.
#include "short_value_open.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QTest>
#include <sodium.h>

using namespace vantrel;

namespace {

constexpr qsizetype nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr qsizetype keyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;

const unsigned char *bytes(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

QByteArray randomBytes(QRandomGenerator &random, qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    for (char &byte : out)
        byte = char(random.bounded(256));
    return out;
}

struct Sealed
{
    QByteArray key, nonce, associated, plain, ciphertext; // the ciphertext ends in its tag
};

Sealed sealedBySodium(QRandomGenerator &random, qsizetype plainLength, qsizetype associatedLength)
{
    Sealed sealed{randomBytes(random, keyBytes),
                  randomBytes(random, nonceBytes),
                  randomBytes(random, associatedLength),
                  randomBytes(random, plainLength),
                  {}};
    sealed.ciphertext.resize(plainLength + tagBytes);
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char *>(sealed.ciphertext.data()),
                                               nullptr, bytes(sealed.plain), size_t(plainLength),
                                               bytes(sealed.associated), size_t(associatedLength), nullptr,
                                               bytes(sealed.nonce), bytes(sealed.key));
    return sealed;
}

// The plain text, or nothing when the value was refused; a refusal must leave no byte of the
// message in the buffer, which starts as a pattern a message would hardly hold.
std::optional<QByteArray> opened(const Sealed &sealed)
{
    const qsizetype plainLength = sealed.ciphertext.size() - tagBytes;
    QByteArray plain(std::max<qsizetype>(plainLength, 0), '\xa5');
    const bool genuine =
        openXChaCha20Poly1305(reinterpret_cast<unsigned char *>(plain.data()), bytes(sealed.ciphertext),
                              size_t(sealed.ciphertext.size()), bytes(sealed.associated),
                              size_t(sealed.associated.size()), bytes(sealed.nonce), bytes(sealed.key));
    if (genuine)
        return plain;
    if (plain.count('\xa5') + plain.count('\0') != plain.size())
        return QByteArray("refused, but the message was given out");
    return std::nullopt;
}

} // namespace

class TestShortValueOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    // Messages from none to well past one block, with associated data of no length, of the stored
    // form's header and longer than the short path takes.
    void opensWhatLibsodiumSeals()
    {
        QRandomGenerator random(31);
        for (const qsizetype associatedLength : {0, 1, 14, 16, 17, 32, 33, 80}) {
            for (qsizetype plainLength = 0; plainLength <= 150; ++plainLength) {
                const Sealed sealed = sealedBySodium(random, plainLength, associatedLength);
                QCOMPARE(opened(sealed), std::optional<QByteArray>(sealed.plain));
            }
        }
    }

    // Every bit of the nonce, the associated data, the ciphertext and the tag, one at a time,
    // for a message on the short path and one past it.
    void refusesAnyChangedBit_data()
    {
        QTest::addColumn<qsizetype>("plainLength");
        QTest::newRow("short message") << qsizetype(20);
        QTest::newRow("one block exactly") << qsizetype(64);
        QTest::newRow("past one block") << qsizetype(65);
    }
    void refusesAnyChangedBit()
    {
        QFETCH(qsizetype, plainLength);
        QRandomGenerator random{quint32(plainLength)};
        const Sealed sealed = sealedBySodium(random, plainLength, 14);
        for (QByteArray Sealed::*part :
             {&Sealed::key, &Sealed::nonce, &Sealed::associated, &Sealed::ciphertext}) {
            for (qsizetype bit = 0; bit < (sealed.*part).size() * 8; ++bit) {
                Sealed changed = sealed;
                (changed.*part)[bit / 8] = char((changed.*part)[bit / 8] ^ (1 << (bit % 8)));
                QVERIFY2(!opened(changed), qPrintable(QStringLiteral("bit %1").arg(bit)));
            }
        }
    }

    void refusesWhatIsShorterThanATag()
    {
        QRandomGenerator random(7);
        Sealed sealed = sealedBySodium(random, 0, 14);
        for (qsizetype length = 0; length < tagBytes; ++length) {
            sealed.ciphertext.truncate(length);
            QVERIFY(!opened(sealed));
        }
    }
};

QTEST_APPLESS_MAIN(TestShortValueOpen)
#include "tst_short_value_open.moc"
