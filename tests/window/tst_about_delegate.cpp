// The About list's rows: headings drawn bold on a band without their "//", plain rows as plain text,
// every row one line of the same height.
#include "about_delegate.h"

#include <QListWidget>
#include <QTest>

using namespace vantrel;

namespace {

// Compares channel by channel, alpha left out, and the limit itself still passes: with 24, a red
// of 200 matches 224 but not 225. One channel outside the limit is enough to tell two colours
// apart.
bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A list of release-notes lines with the delegate, shown offscreen.
class AboutList
{
public:
    explicit AboutList(const QStringList &lines)
    {
        m_list.setItemDelegate(&m_delegate);
        // With uniform sizes the list may measure one item and use its size for every row, so row
        // rectangles alone can't show that each item asks for the same height.
        m_list.setUniformItemSizes(true);
        m_list.addItems(lines);
        m_list.resize(240, 160);
        m_list.show();
    }

    QListWidget &list() { return m_list; }
    // Grabs the viewport rather than the whole widget, because visualItemRect() answers in
    // viewport coordinates. With the frame in the picture, every rowRect() would be off by its
    // width.
    QImage grab() { return m_list.viewport()->grab().toImage(); }
    QRect rowRect(int row) { return m_list.visualItemRect(m_list.item(row)); }
    // The palette may hold different colours for active and inactive windows, and a window shown
    // by a test may be either. Asking for the group in use keeps the expected colour equal to the
    // painted one.
    QColor colour(QPalette::ColorRole role) const
    {
        return m_list.palette().color(m_list.isActiveWindow() ? QPalette::Active : QPalette::Inactive, role);
    }

    // The row's pixels that pass a test: how many, and the columns of the first and last, counted
    // from the row's left edge.
    struct Ink
    {
        int count = 0;
        int left = 0;
        int right = -1;
    };
    template <typename Test> static Ink inkWhere(const QImage &image, const QRect &row, Test test)
    {
        Ink ink;
        // Starts one column past the row's last, so the first matching pixel lowers it. If nothing
        // matches, left stays at the row's width and right at -1, so the columns mean something
        // only when count is above zero.
        ink.left = row.width();
        // bottom() and right() of a QRect are the last pixels inside it, hence <= in both loops.
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                if (test(image.pixelColor(x, y))) {
                    ++ink.count;
                    ink.left = std::min(ink.left, x - row.left());
                    ink.right = std::max(ink.right, x - row.left());
                }
            }
        }
        return ink;
    }
    // Counts pixels close to one known colour. A wider tolerance also takes in the blended pixels
    // at the edges of letters, which matters when the extent is measured rather than mere
    // presence.
    static Ink inkOf(const QImage &image, const QRect &row, const QColor &colour, int tolerance = 24)
    {
        return inkWhere(image, row, [&](const QColor &pixel) { return near(pixel, colour, tolerance); });
    }
    // The opposite question to inkOf(): whatever differs from the background by more than 8 in
    // some channel counts, so faint letter edges are found without knowing the text colour.
    static Ink inkOn(const QImage &image, const QRect &row, const QColor &background)
    {
        return inkWhere(image, row, [&](const QColor &pixel) { return !near(pixel, background, 8); });
    }

private:
    // Declared before the list because setItemDelegate() takes no ownership: members are destroyed
    // in reverse order, so the delegate outlives the list that points to it.
    AboutDelegate m_delegate;
    QListWidget m_list;
};

} // namespace

// Checks headingText() directly and the delegate mostly by its painted pixels: each drawing test
// builds an AboutList, grabs it once and compares colours or measures ink inside row rectangles.
// Expected colours and widths come from the list's own palette and font, so no style or font is
// assumed.
class TestAboutDelegate : public QObject
{
    Q_OBJECT

private slots:
    void headingText_isLineAfterExactMark_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isHeading");
        QTest::addColumn<QString>("text");
        QTest::newRow("mark and text") << "//x" << true << "x";
        // A heading with empty text is still a heading, which is why the result is an optional and
        // not an empty string standing for "no heading".
        QTest::newRow("mark alone") << "//" << true << "";
        QTest::newRow("Chinese heading") << u"//版本 1.1"_qs << true << u"版本 1.1"_qs;
        QTest::newRow("third slash is text") << "///x" << true << "/x";
        QTest::newRow("one slash") << "/x" << false << "";
        QTest::newRow("space before the mark") << " //x" << false << "";
        QTest::newRow("mark later in the line") << "x//" << false << "";
        QTest::newRow("full-width slashes") << u"／／x"_qs << false << "";
        QTest::newRow("empty line") << "" << false << "";
    }

    void headingText_isLineAfterExactMark()
    {
        QFETCH(QString, line);
        QFETCH(bool, isHeading);
        QFETCH(QString, text);
        const std::optional<QString> heading = headingText(line);
        QCOMPARE(heading.has_value(), isHeading);
        if (isHeading)
            QCOMPARE(*heading, text);
    }

    void headingRow_isDrawnOnBandInHighlightColourWithoutMark()
    {
        AboutList about({u"//标题"_qs, u"* 正文"_qs, u"//"_qs});
        const QImage image = about.grab();
        const QRect heading = about.rowRect(0);
        const QRect plain = about.rowRect(1);
        const QRect emptyHeading = about.rowRect(2);
        const QColor highlight = about.colour(QPalette::Highlight);

        // The band shades the row towards its right end; a plain row keeps the list's background.
        const int x = heading.right() - 2;
        // Sampled near the right end, beyond these short texts, so the pixel is pure background.
        // The empty heading is read at the same column below, so the two bands compare exactly
        // even if the shade changes along the row.
        const QColor band = image.pixelColor(x, heading.top() + 1);
        QCOMPARE(image.pixelColor(x, plain.top() + 1), about.colour(QPalette::Base));
        QVERIFY(band != about.colour(QPalette::Base));
        QCOMPARE(image.pixelColor(x, emptyHeading.top() + 1), band);

        // Heading text is in the highlight colour; the "//" of an empty heading is not drawn at all.
        QVERIFY(AboutList::inkOf(image, heading, highlight).count > 0);
        // A zero count also needs the band itself to stay more than 24 away from the highlight
        // colour in some channel; a stronger band would be counted as ink here.
        QCOMPARE(AboutList::inkOf(image, emptyHeading, highlight).count, 0);
        QCOMPARE(AboutList::inkOf(image, plain, highlight).count, 0);
        QVERIFY(AboutList::inkOf(image, plain, about.colour(QPalette::Text)).count > 0);
    }

    void headingText_isBold()
    {
        AboutList about({u"//WWWW"_qs, u"WWWW"_qs});
        const QImage image = about.grab();
        // The tolerance of 80 lets partly covered edge pixels count, which brings the measured
        // extent closer to the real width of the letters.
        const auto heading = AboutList::inkOf(image, about.rowRect(0), about.colour(QPalette::Highlight), 80);
        const auto plain = AboutList::inkOf(image, about.rowRect(1), about.colour(QPalette::Text), 80);
        QFont bold = about.list().font();
        bold.setBold(true);
        const int boldWidth = QFontMetrics(bold).horizontalAdvance(u"WWWW"_qs);
        const int plainWidth = QFontMetrics(about.list().font()).horizontalAdvance(u"WWWW"_qs);
        // A precondition of the check below: with a font whose bold face is no wider, the widths
        // could not tell bold from plain.
        QVERIFY(boldWidth > plainWidth);
        // Both start at the same place; the bold face runs as far as its wider letters reach.
        QCOMPARE(heading.left, plain.left);
        // Ink leaves out the letters' side bearings, so it needn't equal either advance; it must
        // only lie nearer the bold one. With advances of 60 and 52, an ink width of 58 passes,
        // being 2 away from one and 6 from the other.
        QVERIFY2(
            std::abs(heading.right - heading.left + 1 - boldWidth) <
                std::abs(heading.right - heading.left + 1 - plainWidth),
            qPrintable(
                QString("%1 %2 %3").arg(heading.right - heading.left + 1).arg(boldWidth).arg(plainWidth)));
    }

    void selectedRow_isDrawnInHighlightColours_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("heading") << u"//标题"_qs;
        QTest::newRow("plain") << u"* 正文"_qs;
    }

    void selectedRow_isDrawnInHighlightColours()
    {
        QFETCH(QString, line);
        AboutList about({line});
        about.list().setCurrentRow(0);
        const QImage image = about.grab();
        const QRect row = about.rowRect(0);
        const QColor highlight = about.colour(QPalette::Highlight);
        // Opposite corners are sampled so that the selection must fill the row from end to end,
        // replacing a heading's band as well.
        QCOMPARE(image.pixelColor(row.left(), row.top()), highlight);
        QCOMPARE(image.pixelColor(row.right() - 2, row.bottom()), highlight);
        QVERIFY(AboutList::inkOf(image, row, about.colour(QPalette::HighlightedText)).count > 0);
    }

    void text_startsTwoPixelsFromLeftAndShowsAmpersands()
    {
        const QString line = u"|&&&&&&"_qs;
        AboutList about({line});
        const QImage image = about.grab();
        const auto ink = AboutList::inkOn(image, about.rowRect(0), about.colour(QPalette::Base));
        const QFontMetrics metrics(about.list().font());
        // The bar's stroke begins its left bearing after the point where the text starts, so the
        // bearing is added to the indent. One pixel of slack below covers the smoothing of the
        // stroke's edge.
        const int expectedLeft = AboutDelegate::textIndent + metrics.leftBearing(u'|');
        QVERIFY2(std::abs(ink.left - expectedLeft) <= 1,
                 qPrintable(QString("%1 %2").arg(ink.left).arg(expectedLeft)));
        // Six ampersands drawn as characters, not the three that a mnemonic pass would keep.
        const int drawn = ink.right - ink.left + 1;
        const int asWritten = metrics.horizontalAdvance(line);
        const int asMnemonics = metrics.horizontalAdvance(u"|&&&"_qs);
        QVERIFY2(std::abs(drawn - asWritten) < std::abs(drawn - asMnemonics),
                 qPrintable(QString("%1 %2 %3").arg(drawn).arg(asWritten).arg(asMnemonics)));
    }

    void rows_haveOneFixedLineHeight()
    {
        // The text with a line break would need two lines if it were measured as it stands, and
        // the empty one might ask for none; both must match the heading's height.
        AboutList about({u"//标题"_qs, u"* 正文"_qs, u"第一行\n第二行"_qs, u""_qs});
        QFont bold = about.list().font();
        bold.setBold(true);
        const int height = about.rowRect(0).height();
        // The lower bound keeps bold headings from being cut off and the upper one rules out a
        // second line: with both fonts 16 high, 16 to 31 is accepted.
        QVERIFY(height >= QFontMetrics(bold).height());
        QVERIFY(height < 2 * QFontMetrics(about.list().font()).height());
        // Asks the delegate for each row's size itself, since the list's uniform sizes would hide
        // a row that differs.
        for (int row = 0; row < about.list().count(); ++row) {
            const QModelIndex index = about.list().model()->index(row, 0);
            QStyleOptionViewItem option;
            option.initFrom(&about.list());
            QCOMPARE(about.list().itemDelegate()->sizeHint(option, index).height(), height);
        }
    }
};

QTEST_MAIN(TestAboutDelegate)
#include "tst_about_delegate.moc"
