// Text files: marks, line splitting, the memo form, remembered encodings and errors.
#include "store_error.h"
#include "test_files.h"
#include "text_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

// Checks text files at two levels: splitLines and memoText work on strings alone, while LineList
// and MemoHolder are checked by writing raw bytes into m_dir, loading them, saving and comparing
// the bytes on disk. Each test makes its own holder, so the encoding a save uses comes from that
// test's load or, without a load, from the holder's starting state. The folder is shared, and the
// tests keep apart by using different file names in it.
class TestTextFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("mixed breaks") << "a\r\nb\rc\nd" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("final break adds no line") << "a\n" << QStringList{"a"};
        // Two breaks end two empty lines; the CR LF counts once and nothing follows it.
        QTest::newRow("empty lines") << "\n\r\n" << QStringList{"", ""};
        // The length 7 carries the text past its NUL. Without it the literal would stop at "a\nb",
        // and the row would pass whatever splitLines did with a NUL.
        QTest::newRow("nul ends the text") << QString::fromUtf8("a\nb\0c\nd", 7) << QStringList{"a", "b"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(vantrel::splitLines(text), lines);
    }

    void memoText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("memo");
        QTest::newRow("breaks become CR LF") << "a\nb\rc\r\nd"
                                             << "a\r\nb\r\nc\r\nd";
        // Unlike splitLines, memoText loses no break at the end: two line feeds give two CR LF
        // pairs.
        QTest::newRow("final break kept") << "a\n\n"
                                          << "a\r\n\r\n";
        QTest::newRow("nul ends the text") << QString::fromUtf8("a\nb\0c", 5) << "a\r\nb";
    }
    void memoText()
    {
        QFETCH(QString, text);
        QFETCH(QString, memo);
        QCOMPARE(vantrel::memoText(text), memo);
    }

    void lineListKeepsTheEncodingOfItsLoad_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("ansi") << QByteArray("a\n\xD6\xD0") << QByteArray("a\r\n\xD6\xD0\r\n");
        QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD")
                               << QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD\r\n");
        // The added break follows the file's encoding: 2 bytes of mark, 2 of text and 4 for CR LF
        // make 8. The lengths are given because the bytes include zeros.
        QTest::newRow("utf-16le") << QByteArray("\xFF\xFE\x2D\x4E", 4)
                                  << QByteArray("\xFF\xFE\x2D\x4E\r\0\n\0", 8);
        QTest::newRow("utf-16be") << QByteArray("\xFE\xFF\x4E\x2D", 4)
                                  << QByteArray("\xFE\xFF\x4E\x2D\0\r\0\n", 8);
        // No line means no break to add, so the mark alone is written back.
        QTest::newRow("empty utf-8") << QByteArray("\xEF\xBB\xBF") << QByteArray("\xEF\xBB\xBF");
    }
    void lineListKeepsTheEncodingOfItsLoad()
    {
        QFETCH(QByteArray, original);
        QFETCH(QByteArray, saved);
        const QString file = m_dir.filePath("list.txt");
        writeBytes(file, original);
        LineList list;
        list.LoadFromFile(file);
        list.SaveToFile(file);
        QCOMPARE(readBytes(file), saved);
    }

    void freshHolderWritesAnsiAndFallsBackToUtf8()
    {
        const QString file = m_dir.filePath("export.txt");
        LineList list;
        list.setText(u"帐号----密码"_qs);
        list.SaveToFile(file);
        QCOMPARE(readBytes(file), QByteArray("\xD5\xCA\xBA\xC5----\xC3\xDC\xC2\xEB\r\n"));

        // The emoji has no place in the ANSI encoding, so the save switches the holder to UTF-8
        // with a mark, and encoding() reports the switch.
        MemoHolder memo;
        memo.setText(u"表情😀\r\nline"_qs);
        memo.SaveToFile(file);
        QCOMPARE(readBytes(file), "\xEF\xBB\xBF" + u"表情😀\r\nline"_qs.toUtf8());
        QCOMPARE(memo.encoding(), TextEncoding::Utf8);
    }

    void memoHolderWritesItsTextUnchanged()
    {
        const QString file = m_dir.filePath("memo.txt");
        writeBytes(file, QByteArray("\xFF\xFE\x41\0\n\0", 6));
        MemoHolder memo;
        memo.LoadFromFile(file);
        QCOMPARE(memo.text(), "A\r\n");
        // The new text has no break and gets none on saving, where LineList would add one. The
        // UTF-16 encoding of the load outlives setText.
        memo.setText("B");
        memo.SaveToFile(file);
        QCOMPARE(readBytes(file), QByteArray("\xFF\xFE\x42\0", 4));
    }

    void errorsNameTheFile()
    {
        const QString missing = m_dir.filePath("missing.txt");
        LineList list;
        list.setText(u"kept");
        try {
            list.LoadFromFile(missing);
            QFAIL("the load did not fail");
        } catch (const StoreError &error) {
            QVERIFY(error.message().startsWith("Cannot open file \"" + missing + "\". "));
        }
        // A failed load must leave the earlier lines in place.
        QCOMPARE(list.lines(), QStringList{"kept"});

        const QString unwritable = m_dir.filePath("no/folder.txt");
        try {
            list.SaveToFile(unwritable);
            QFAIL("the save did not fail");
        } catch (const StoreError &error) {
            QVERIFY(error.message().startsWith("Cannot create file \"" + unwritable + "\". "));
            // Being longer than the bare prefix shows that a reason follows it.
            QVERIFY(error.message().size() > QString("Cannot create file \"%1\". ").arg(unwritable).size());
        }
    }
};

QTEST_APPLESS_MAIN(TestTextFile)
#include "tst_text_file.moc"
