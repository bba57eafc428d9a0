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
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD") << u"中"_qs
                                    << TextEncoding::Utf8;
        QTest::newRow("utf-16le mark")
            << QByteArray("\xFF\xFE\x2D\x4E", 4) << u"中"_qs << TextEncoding::Utf16LE;
        QTest::newRow("utf-16be mark")
            << QByteArray("\xFE\xFF\x4E\x2D", 4) << u"中"_qs << TextEncoding::Utf16BE;
        QTest::newRow("gbk") << QByteArray("\xD6\xD0") << u"中"_qs << TextEncoding::Ansi;
        QTest::newRow("shorter than a mark") << QByteArray("\xEF\xBB") << u"锘"_qs << TextEncoding::Ansi;
        QTest::newRow("empty") << QByteArray() << QString() << TextEncoding::Ansi;
        QTest::newRow("second mark is text")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") << u"\uFEFF"_qs << TextEncoding::Utf8;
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

    // Imports read markless files as what they hold; the GBK rows are all valid UTF-8 as well, save one.
    void marklessImportsAreReadAsWhatTheyHold_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QString>("text");
        const auto gbk = [](const QString &text) { return codec::encodeAnsi(text).value(); };
        // n account lines named by the words in turn.
        const auto lines = [](int n, const QStringList &words) {
            QString text;
            for (int i = 0; i < n; ++i)
                text += u"%1----pw%2----%3\r\n"_qs.arg(100000 + i * 37).arg(i).arg(words[i % words.size()]);
            return text;
        };
        const QStringList twoByteHanzi = {"学习", "小学", "同学", "知识", "一直", "实时", "医院", "专业"};
        const QString ambiguous50 = lines(50, twoByteHanzi);
        const QString ambiguous3000 = lines(3000, twoByteHanzi);
        const QString names = lines(30, {"张三", "李四", "王五", "赵六"});
        const QString cyrillic = lines(10, {"Иван Петров", "Мария"});
        const QString cyrillicAfterAscii = QString(20 * 1024, u'a') + u"\r\n"_qs + cyrillic;

        QTest::newRow("ascii") << QByteArray("a----b\r\n") << TextEncoding::Utf8 << u"a----b\r\n"_qs;
        QTest::newRow("gbk that is not utf-8")
            << gbk("张三----密码") << TextEncoding::Ansi << u"张三----密码"_qs;
        // Ten double-byte characters or fewer: the detector has no say, the form decides.
        QTest::newRow("short: gbk 学习 alone") << gbk("学习") << TextEncoding::Ansi << u"学习"_qs;
        QTest::newRow("short: gbk 小学 line")
            << gbk("10001----pw----小学\r\n") << TextEncoding::Ansi << u"10001----pw----小学\r\n"_qs;
        QTest::newRow("short: gbk five lines")
            << gbk(lines(5, twoByteHanzi)) << TextEncoding::Ansi << lines(5, twoByteHanzi);
        QTest::newRow("short: utf-8 中文 alone, also gbk")
            << u"中文"_qs.toUtf8() << TextEncoding::Utf8 << u"中文"_qs;
        QTest::newRow("short: utf-8 line, also gbk")
            << u"张三----密码\r\n"_qs.toUtf8() << TextEncoding::Utf8 << u"张三----密码\r\n"_qs;
        QTest::newRow("short: utf-8 emoji") << u"a----😀"_qs.toUtf8() << TextEncoding::Utf8 << u"a----😀"_qs;
        // The price of the short rule: a few accented or Cyrillic letters in UTF-8 read as GBK hanzi.
        QTest::newRow("short: utf-8 café reads as gbk")
            << u"café"_qs.toUtf8() << TextEncoding::Ansi << u"caf茅"_qs;
        // Longer texts: the detector weighs how common the GBK reading's hanzi are.
        QTest::newRow("long: gbk 50 lines") << gbk(ambiguous50) << TextEncoding::Ansi << ambiguous50;
        QTest::newRow("long: gbk beyond the sample")
            << gbk(ambiguous3000) << TextEncoding::Ansi << ambiguous3000;
        QTest::newRow("long: utf-8 names, also gbk") << names.toUtf8() << TextEncoding::Utf8 << names;
        QTest::newRow("long: utf-8 cyrillic, also gbk")
            << cyrillic.toUtf8() << TextEncoding::Utf8 << cyrillic;
        // The detector reads from the first non-ASCII byte, wherever it stands.
        QTest::newRow("long: utf-8 cyrillic after 20 KiB of ascii")
            << cyrillicAfterAscii.toUtf8() << TextEncoding::Utf8 << cyrillicAfterAscii;
        // A mark decides before any detector.
        QTest::newRow("utf-8 mark before gbk-looking bytes")
            << "\xEF\xBB\xBF" + gbk("学习") << TextEncoding::Utf8 << u"ѧϰ"_qs;
    }
    void marklessImportsAreReadAsWhatTheyHold()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, encoding);
        QFETCH(QString, text);
        // The table's premise: but for the row that says so, the GBK rows are valid UTF-8 too.
        if (encoding == TextEncoding::Ansi && qstrcmp(QTest::currentDataTag(), "gbk that is not utf-8") != 0)
            QVERIFY(QByteArrayView(bytes).isValidUtf8());
        const DecodedText decoded = codec::decodeByMarkOrContent(bytes);
        QCOMPARE(decoded.encoding, encoding);
        QCOMPARE(decoded.text, text);
    }

    // A profile is ANSI unless a mark says otherwise: UTF-16LE, or UTF-8 as Notepad saves it.
    void profileFilesKnowTheirMarks()
    {
        QCOMPARE(codec::decodeProfile("\xFF\xFE[\0a\0]\0").encoding, TextEncoding::Utf16LE);
        const DecodedText utf8 = codec::decodeProfile("\xEF\xBB\xBF[\xE7\xBB\x84]\r\n");
        QCOMPARE(utf8.encoding, TextEncoding::Utf8);
        QCOMPARE(utf8.text, u"[组]\r\n"_qs);
        QCOMPARE(codec::decodeProfile("[\xD7\xE9]").encoding, TextEncoding::Ansi);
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

    // The bytes a text starts, compared as the text is encoded: a byte off anywhere in a character
    // of one or two bytes, or bytes that end early, are no prefix; a character the code page lacks
    // tells so whatever follows.
    void ansiPrefixLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("length");
        const QByteArray name = *codec::encodeAnsi(u"数据库0"_qs);
        QTest::newRow("the whole text, more after") << u"数据库0"_qs << name + "=x" << name.size();
        QTest::newRow("nothing") << QString() << QByteArray("abc") << qsizetype(0);
        QTest::newRow("a lead byte off")
            << u"数据库0"_qs << QByteArray("\xcb" + name.mid(1)) << qsizetype(-1);
        QTest::newRow("a trail byte off")
            << u"数据库0"_qs << QByteArray(name.first(3) + 'X' + name.mid(4)) << qsizetype(-1);
        QTest::newRow("ASCII off") << u"数据库0"_qs << QByteArray(name.chopped(1) + '1') << qsizetype(-1);
        QTest::newRow("bytes cut in a character") << u"数据库0"_qs << name.first(5) << qsizetype(-1);
        QTest::newRow("the euro, one byte") << u"€"_qs << QByteArray("\x80") << qsizetype(1);
        QTest::newRow("a character the code page lacks")
            << u"a\u0E01"_qs << QByteArray("a\x80\x80") << qsizetype(-2);
        QTest::newRow("half a surrogate pair") << QString(QChar(0xD800)) << QByteArray("??") << qsizetype(-2);
    }
    void ansiPrefixLength()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, length);
        QCOMPARE(codec::AnsiEncoder().prefixLength(text, bytes), length);
    }

    // The encoder asks the converter once a character and remembers the answer: every character of
    // the Basic Multilingual Plane, alone and among others, gives what the converter gives.
    void ansiEncoderMatchesTheConverter()
    {
        codec::AnsiEncoder encoder;
        QString mapped;
        QByteArray mappedBytes;
        qsizetype unmappable = 0;
        codec::AnsiEncoder perCharacter; // each character asked of the converter once, alone
        // The converter puts a NUL byte for a character it cannot hold, and goes on.
        QStringEncoder converter("GBK", QStringConverter::Flag::Stateless |
                                            QStringConverter::Flag::ConvertInvalidToNull);
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const QString one{QChar(char16_t(c))};
            const QByteArray expected = converter.encode(one);
            if (expected == QByteArray(1, '\0')) {
                // One that refuses a character is of no further use, and making one is slow: a
                // fresh one for every 64th of these.
                QByteArray refused;
                if (unmappable++ % 64 == 0)
                    QVERIFY2(!codec::AnsiEncoder().append(one, refused), qPrintable(QString::number(c, 16)));
                continue;
            }
            QByteArray alone;
            const std::optional<QByteArray> got =
                perCharacter.append(one, alone) ? std::optional(alone) : std::nullopt;
            QVERIFY2(got && *got == expected, qPrintable(QString::number(c, 16)));
            mapped += one + u'=';
            mappedBytes += expected + '=';
        }
        QVERIFY(unmappable > 0);
        // Every character the code page holds reads back as itself: a list that turns to UTF-16
        // part-way takes its text so far from the bytes it has made.
        QCOMPARE(codec::decode(mappedBytes, TextEncoding::Ansi), mapped);
        QByteArray out("[");
        QVERIFY(encoder.append(mapped, out));
        QVERIFY(encoder.append(mapped, out)); // a second time from what it remembers
        QCOMPARE(out, '[' + mappedBytes + mappedBytes);
        QCOMPARE(encoder.prefixLength(mapped, mappedBytes + "rest"), mappedBytes.size());

        // Long ASCII runs go eight characters at a time: a character of another kind at every place
        // of such a run, and ASCII's last character before it.
        for (qsizetype at = 0; at < 20; ++at) {
            QString text(24, u'a');
            text[at] = u'中';
            text[23 - at] = u'\x7F';
            QByteArray expected(24, 'a');
            expected[23 - at] = '\x7F';
            expected.replace(at, 1, "\xD6\xD0");
            QCOMPARE(codec::encodeAnsi(text), std::optional<QByteArray>(expected));
        }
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
