// The base64url decoder: known encodings, every way an input can break the strict form, and
// agreement with libsodium's decoder on random inputs of every length.
#include "base64url.h"

#include <QRandomGenerator>
#include <QTest>
#include <sodium.h>
#include <vector>

using namespace vantrel;

namespace {

constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

// What the decoder gives, or nothing when it refuses the text.
std::optional<QByteArray> decoded(QStringView text)
{
    std::vector<unsigned char> out(size_t(base64UrlDecodedCapacity(text.size())));
    const qsizetype length = decodeBase64Url(text, out.data());
    if (length < 0)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(out.data()), length);
}

// libsodium's answer for the same text: the reference the values were first decoded with.
std::optional<QByteArray> decodedBySodium(const QByteArray &text)
{
    QByteArray out(text.size() * 3 / 4 + 1, Qt::Uninitialized);
    size_t length = 0;
    const char *end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()), text.constData(),
                          size_t(text.size()), nullptr, &length, &end, variant) != 0 ||
        end != text.constData() + text.size())
        return std::nullopt;
    return out.left(qsizetype(length));
}

QString encodedBySodium(const QByteArray &bytes)
{
    const size_t size = sodium_base64_ENCODED_LEN(size_t(bytes.size()), variant);
    QByteArray text(qsizetype(size), Qt::Uninitialized);
    sodium_bin2base64(text.data(), size, reinterpret_cast<const unsigned char *>(bytes.constData()),
                      size_t(bytes.size()), variant);
    return QString::fromLatin1(text.constData());
}

QByteArray randomBytes(QRandomGenerator &random, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

} // namespace

class TestBase64Url : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void decodesTheStrictForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("bytes");
        // The test vectors of RFC 4648, without their padding.
        QTest::newRow("empty") << "" << true << QByteArray();
        QTest::newRow("one byte") << "Zg" << true << QByteArray("f");
        QTest::newRow("two bytes") << "Zm8" << true << QByteArray("fo");
        QTest::newRow("one group") << "Zm9v" << true << QByteArray("foo");
        QTest::newRow("group and one byte") << "Zm9vYg" << true << QByteArray("foob");
        QTest::newRow("group and two bytes") << "Zm9vYmE" << true << QByteArray("fooba");
        QTest::newRow("two groups") << "Zm9vYmFy" << true << QByteArray("foobar");
        QTest::newRow("the two URL-safe characters") << "-_-_" << true << QByteArray("\xfb\xff\xbf");
        QTest::newRow("every bit set") << "____" << true << QByteArray("\xff\xff\xff");
        QTest::newRow("one character past a group") << "Zm9vY" << false << QByteArray();
        QTest::newRow("a lone character") << "Z" << false << QByteArray();
        QTest::newRow("spare bits after one byte") << "Zh" << false << QByteArray();
        QTest::newRow("spare bits after two bytes") << "Zm9" << false << QByteArray();
        QTest::newRow("padding") << "Zg==" << false << QByteArray();
        QTest::newRow("plus of the other alphabet") << "Zm+v" << false << QByteArray();
        QTest::newRow("slash of the other alphabet") << "Zm9/" << false << QByteArray();
        QTest::newRow("blank inside") << "Zm 9v" << false << QByteArray();
        QTest::newRow("NUL in the last group") << QString("Zm9v") + QChar(0) + "g" << false << QByteArray();
        QTest::newRow("wide character whose low byte is a letter")
            << QString("Zm9") + QChar(0x0141) << false << QByteArray();
        QTest::newRow("wide character in the tail")
            << QString("Zm9vZ") + QChar(0x4e2d) << false << QByteArray();
    }
    void decodesTheStrictForm()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QByteArray, bytes);
        const std::optional<QByteArray> result = decoded(text);
        QCOMPARE(result.has_value(), valid);
        if (valid)
            QCOMPARE(*result, bytes);
    }

    // Every length from nothing to a few groups, and values as long as stored passwords get.
    void readsBackWhatLibsodiumWrites()
    {
        QRandomGenerator random(2012);
        for (qsizetype size = 0; size < 200; ++size) {
            const QByteArray bytes = randomBytes(random, size);
            const QString text = encodedBySodium(bytes);
            QCOMPARE(decoded(text), std::optional<QByteArray>(bytes));
        }
    }

    // Random texts of the alphabet with a character changed now and then: the two decoders accept
    // and refuse the same ones and agree on the bytes. (Characters past ASCII are left to the table
    // above: libsodium reads them through a signed char.)
    void agreesWithLibsodiumOnAnyText()
    {
        static const QByteArray alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_+/= ";
        QRandomGenerator random(936);
        int accepted = 0, refused = 0;
        for (int round = 0; round < 20000; ++round) {
            QByteArray text(random.bounded(12), Qt::Uninitialized);
            for (char &c : text)
                c = alphabet[random.bounded(random.bounded(8) == 0 ? alphabet.size() : 64)];
            const std::optional<QByteArray> expected = decodedBySodium(text);
            QVERIFY2(decoded(QString::fromLatin1(text)) == expected, text.toPercentEncoding().constData());
            ++(expected ? accepted : refused);
        }
        // Both kinds of text came up often enough to mean something.
        QVERIFY(accepted > 1000);
        QVERIFY(refused > 1000);
    }
};

QTEST_APPLESS_MAIN(TestBase64Url)
#include "tst_base64url.moc"
