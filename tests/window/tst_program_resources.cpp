// The built-in pictures draw at their sizes, and the built-in release notes keep their fixed form.
#include "codec.h"
#include "program_resources.h"

#include <QDirIterator>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QTest>
#include <algorithm>
#include <climits>

using namespace vantrel;

namespace {

// Checks the pictures and the release notes built into the program. render() turns an icon into an
// ARGB32 image, so that pictures can be compared pixel by pixel and coverageOf() can tell the
// transparent ground from the drawing. For the notes, some tests look at the raw bytes, to hold
// the encoding and the line ends that releaseNoteLines() relies on, and others at the decoded
// lines. The tests share no state and need no order.
QImage render(const QIcon &icon, QSize size, qreal devicePixelRatio = 1.0)
{
    return icon.pixmap(size, devicePixelRatio).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts of fully transparent and of visible pixels.
struct Coverage
{
    int clear = 0;
    int painted = 0;
};

// A pixel is clear at alpha 0 alone, so a half transparent edge counts as painted. The conditional
// picks the counter itself, which is then increased; together the two give width times height.
Coverage coverageOf(const QImage &image)
{
    Coverage coverage;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++(qAlpha(image.pixel(x, y)) == 0 ? coverage.clear : coverage.painted);
    return coverage;
}

QStringList releaseNoteLines()
{
    return codec::decodeAnsi(resources::releaseNotes()).split(u"\r\n"_qs);
}

} // namespace

class TestProgramResources : public QObject
{
    Q_OBJECT

private slots:
    void icon_drawsAtItsSizeOnATransparentGround_data()
    {
        QTest::addColumn<QIcon>("icon");
        QTest::addColumn<int>("side");
        for (int number = 0; number < resources::listImageCount; ++number)
            QTest::addRow("list image %d", number) << resources::listImage(number) << 16;
        QTest::newRow("tray image") << resources::trayImage() << 32;
        QTest::newRow("program icon") << resources::programIcon() << 48;
    }

    void icon_drawsAtItsSizeOnATransparentGround()
    {
        QFETCH(QIcon, icon);
        QFETCH(int, side);
        QVERIFY(!icon.isNull());

        const QImage image = render(icon, QSize(side, side));
        QCOMPARE(image.size(), QSize(side, side));
        const Coverage coverage = coverageOf(image);
        QVERIFY2(coverage.clear > 0, "the ground is not transparent");
        // A quarter of the area at least: 64 of 256 pixels for a list image, 576 of 2304 for the
        // program icon.
        QVERIFY2(coverage.painted >= side * side / 4, "the picture is nearly empty");

        // A picture drawn from its outline, not scaled up from a small bitmap, on high-DPI screens.
        const QImage sharp = render(icon, QSize(side, side), 2.0);
        // Sizes here are in device pixels: a 16 by 16 icon at ratio 2 must come out as 32 by 32.
        // An icon that holds just a small bitmap would not grow.
        QCOMPARE(sharp.size(), QSize(2 * side, 2 * side));
        QVERIFY(coverageOf(sharp).painted > coverage.painted);
    }

    // Every picture is an SVG that Qt draws through its SVG plugins, loaded at run time: without
    // them, every icon of the window and the tray comes out blank.
    void everyBuiltInPicture_loads()
    {
        int pictures = 0;
        QDirIterator files(u":/vantrel/images"_qs, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QImageReader reader(path);
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(path + u": "_qs + reader.errorString()));
            // QImageReader and QIcon reach SVG through different plugins, one for image formats
            // and one for icon engines, so a picture has to pass both.
            QVERIFY2(!QIcon(path).pixmap(16, 16).isNull(), qPrintable(path));
            ++pictures;
        }
        // Counting the files also catches a picture that was added or dropped without the list's
        // count following.
        QCOMPARE(pictures, resources::listImageCount + 2); // the list images, the tray image, the icon
    }

    void listImages_areTwentyDifferentPictures()
    {
        QList<QImage> images;
        for (int number = 0; number < resources::listImageCount; ++number)
            images.append(render(resources::listImage(number), QSize(16, 16)));
        // Compares each pair once; twenty images make 190 pairs. Size and format are equal, so a
        // difference lies in the drawing.
        for (qsizetype i = 0; i < images.size(); ++i)
            for (qsizetype j = i + 1; j < images.size(); ++j)
                QVERIFY2(images[i] != images[j],
                         qPrintable(u"images %1 and %2 are the same"_qs.arg(i).arg(j)));
    }

    // -1 and 20 lie directly outside the list's two ends; the extreme values would show up
    // arithmetic on the number that overflows.
    void listImage_outsideTheList_isNull_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("-1") << -1;
        QTest::newRow("20") << 20;
        QTest::newRow("INT_MIN") << INT_MIN;
        QTest::newRow("INT_MAX") << INT_MAX;
    }

    void listImage_outsideTheList_isNull()
    {
        QFETCH(int, number);
        QVERIFY(resources::listImage(number).isNull());
    }

    void releaseNotes_areGbkWithoutAMark()
    {
        const QByteArray bytes = resources::releaseNotes();
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));

        const QString text = codec::decodeAnsi(bytes);
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        // Encoding the decoded text must give the same bytes, so nothing was lost or replaced on
        // the way. A failed encoding is an empty optional and compares unequal.
        QCOMPARE(codec::encodeAnsi(text), std::optional<QByteArray>(bytes));
        // Plain ASCII would pass the round trip too, so there must be some Chinese in the text.
        QVERIFY(
            std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.script() == QChar::Script_Han; }));

        // Chinese text in GBK is never valid UTF-8: the notes did not stay in their source encoding.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The call returns a lazy object, and it is the conversion to QString that decodes.
        // hasError() tells nothing about the notes before that.
        const QString asUtf8 = utf8(bytes);
        QVERIFY(utf8.hasError());
    }

    void releaseNotes_areNineLinesJoinedByCrLf()
    {
        const QByteArray bytes = resources::releaseNotes();
        // Eight pairs, eight line feeds and eight carriage returns: neither character occurs
        // outside a pair. As the text does not end in a line break, eight separators give nine
        // lines.
        QCOMPARE(bytes.count("\r\n"), 8);
        QCOMPARE(bytes.count('\n'), 8);
        QCOMPARE(bytes.count('\r'), 8);
        QVERIFY(!bytes.endsWith('\n'));
        QCOMPARE(releaseNoteLines().size(), 9);
    }

    void releaseNotes_lineCarriesItsMark_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::newRow("1 safety notice") << 1 << u"*"_qs << QString();
        QTest::newRow("2 MD5 advice") << 2 << u"*"_qs << QString();
        QTest::newRow("3 release heading") << 3 << u"//"_qs << QString();
        QTest::newRow("4 why") << 4 << u"###"_qs << u"###"_qs;
        for (int line = 5; line <= 8; ++line)
            QTest::addRow("%d what it keeps", line) << line << u"*"_qs << QString();
        QTest::newRow("9 contact heading") << 9 << u"//"_qs << QString();
    }

    void releaseNotes_lineCarriesItsMark()
    {
        QFETCH(int, line);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        const QStringList lines = releaseNoteLines();
        // Stops a shorter list before at() is called with an index beyond it.
        QCOMPARE(lines.size(), 9);
        const QString &text = lines.at(line - 1);
        QVERIFY2(text.startsWith(begin), qPrintable(text));
        QVERIFY2(text.endsWith(end), qPrintable(text));
        QVERIFY2(text.size() > begin.size() + end.size(), "the line says nothing");
    }

    void releaseNotes_releaseHeadingGivesTheDateThenTheVersion()
    {
        // Index 2 is the third line. value() gives an empty string if it is missing, and the check
        // below then fails instead of the program stopping.
        const QString heading = releaseNoteLines().value(2);
        const qsizetype date = heading.indexOf(u"2012.03.20"_qs);
        const qsizetype version = heading.indexOf(u"Vantrel V1.1"_qs);
        // The date must come after position 0, because the heading begins with its "//" mark.
        QVERIFY2(date > 0 && version > date, qPrintable(heading));
    }
};

QTEST_MAIN(TestProgramResources)
#include "tst_program_resources.moc"
