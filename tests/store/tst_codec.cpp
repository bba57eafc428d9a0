// The codec: byte-order marks, the ANSI code page both ways, and bytes that decode to nothing.
#include "codec.h"

#include <QTest>

using namespace vantrel;

class TestCodec : public QObject
{
    Q_OBJECT

private slots:
    void decodeByMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD") << u"中"_qs << TextEncoding::Utf8;
        QTest::newRow("utf-16le mark") << QByteArray("\xFF\xFE\x2D\x4E", 4) << u"中"_qs << TextEncoding::Utf16LE;
        QTest::newRow("utf-16be mark") << QByteArray("\xFE\xFF\x4E\x2D", 4) << u"中"_qs << TextEncoding::Utf16BE;
        QTest::newRow("gbk") << QByteArray("\xD6\xD0") << u"中"_qs << TextEncoding::Ansi;
        QTest::newRow("shorter than a mark") << QByteArray("\xEF\xBB") << u"锘"_qs << TextEncoding::Ansi;
        QTest::newRow("empty") << QByteArray() << QString() << TextEncoding::Ansi;
        QTest::newRow("second mark is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") << u"\uFEFF"_qs
                                             << TextEncoding::Utf8;
    }
    void decodeByMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        const DecodedText decoded = codec::decodeByMark(bytes);
        QCOMPARE(decoded.encoding, encoding);
        QVERIFY(decoded.text.startsWith(text));
        QCOMPARE(codec::encodeWithMark(decoded.text, encoding), std::optional<QByteArray>(bytes));
    }

    void profileFilesKnowOnlyTheUtf16Mark()
    {
        QCOMPARE(codec::decodeProfile("\xFF\xFE[\0a\0]\0").encoding, TextEncoding::Utf16LE);
        const DecodedText utf8 = codec::decodeProfile("\xEF\xBB\xBF\r\n[a]");
        QCOMPARE(utf8.encoding, TextEncoding::Ansi);
        QVERIFY(utf8.text.endsWith(u"[a]"));
    }

    void ansiDecodesWhatWindowsMaps_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("euro") << QByteArray("\x80") << u"\u20AC"_qs;
        QTest::newRow("user-defined AAA1") << QByteArray("\xAA\xA1") << u"\uE000"_qs;
        QTest::newRow("user-defined F8A1") << QByteArray("\xF8\xA1") << QString(QChar(0xE234));
        QTest::newRow("user-defined A140") << QByteArray("\xA1\x40") << QString(QChar(0xE4C6));
        QTest::newRow("ascii and hanzi") << QByteArray("QQ\xBA\xC5") << u"QQ号"_qs;
    }
    void ansiDecodesWhatWindowsMaps()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(codec::decodeAnsi(bytes), text);
        QCOMPARE(codec::encodeAnsi(text), std::optional<QByteArray>(bytes));
    }

    void ansiEncodingIsStrict_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("emoji") << u"表情😀"_qs;
        QTest::newRow("latin and math") << u"Ω≈ç"_qs;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800));
    }
    void ansiEncodingIsStrict()
    {
        QFETCH(QString, text);
        QCOMPARE(codec::encodeAnsi(text), std::nullopt);
        const std::optional<QByteArray> utf16 = codec::encodeWithMark(text, TextEncoding::Utf16LE);
        QVERIFY(utf16);
        QVERIFY(utf16->startsWith("\xFF\xFE"));
    }

    void badBytesGiveWhatTheyCan_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kept");
        QTest::newRow("lone lead byte at the end") << QByteArray("ab\x81") << "ab";
        QTest::newRow("bad trail byte") << QByteArray("\x81\x0Az") << "z";
        QTest::newRow("nul") << QByteArray("a\0b", 3) << QString::fromUtf8("a\0b", 3);
        QTest::newRow("odd utf-16") << QByteArray("\xFF\xFE\x41\0\x42", 5) << "A";
        QTest::newRow("bad utf-8") << QByteArray("\xEF\xBB\xBFok\xC3") << "ok";
    }
    void badBytesGiveWhatTheyCan()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kept);
        QVERIFY(codec::decodeByMark(bytes).text.contains(kept));
    }
};

QTEST_APPLESS_MAIN(TestCodec)
#include "tst_codec.moc"
