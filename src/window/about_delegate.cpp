// Painting of the About list's rows: headings on a band in the highlight colour, every row one
// line of plain text.
#include "about_delegate.h"

#include <QLinearGradient>
#include <QPainter>

namespace vantrel {

namespace {

constexpr QStringView headingMark = u"//";

// Blends each channel in a straight line: a share of 0 gives the first colour, 1 the second, and a
// channel going from 1.0 to 0.2 at 0.25 comes out at 0.8. The share must stay within 0 to 1. Alpha
// is not carried over, so the result is opaque.
QColor mixed(const QColor &from, const QColor &to, qreal share)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// Disabled is tested first, so a disabled list in the active window still gets the disabled
// colours.
QPalette::ColorGroup colorGroup(const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
}

} // namespace

std::optional<QString> headingText(const QString &line)
{
    // The mark must be the very start of the line: a space before it makes a plain row. "// News"
    // gives " News" with its space kept, and a bare "//" gives an empty heading, which still
    // differs from no heading.
    if (!line.startsWith(headingMark))
        return std::nullopt;
    return line.mid(headingMark.size());
}

void AboutDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // Fills in the row's text and font from the index; the heading test below needs that text.
    initStyleOption(&opt, index);
    const std::optional<QString> heading = headingText(opt.text);
    const QPalette::ColorGroup group = colorGroup(opt);
    const QRect &row = opt.rect;

    // The clip, font and pen set below would otherwise carry over to whatever is painted next.
    painter->save();
    painter->setClipRect(row);
    QColor textColour;
    // Selection is tested before the heading, so a selected heading loses its band but stays bold
    // and without its mark.
    if (opt.state & QStyle::State_Selected) {
        painter->fillRect(row, opt.palette.brush(group, QPalette::Highlight));
        textColour = opt.palette.color(group, QPalette::HighlightedText);
    } else if (heading) {
        // A band fading in from the list's background, light enough for text in the highlight colour.
        const QColor base = opt.palette.color(group, QPalette::Base);
        const QColor band = mixed(opt.palette.color(group, QPalette::AlternateBase),
                                  opt.palette.color(group, QPalette::Highlight), 0.25);
        QLinearGradient gradient(row.topLeft(), row.topRight());
        gradient.setColorAt(0, base);
        gradient.setColorAt(1, band);
        painter->fillRect(row, gradient);
        textColour = opt.palette.color(group, QPalette::Highlight);
    } else {
        painter->fillRect(row, opt.palette.brush(group, QPalette::Base));
        textColour = opt.palette.color(group, QPalette::Text);
    }

    QFont font = opt.font;
    font.setBold(heading.has_value());
    painter->setFont(font);
    painter->setPen(textColour);
    // Without Qt::TextShowMnemonic an "&" is drawn as it stands.
    painter->drawText(row.adjusted(textIndent, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, heading.value_or(opt.text));
    painter->restore();
}

QSize AboutDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QFont bold = opt.font;
    bold.setBold(true);
    const QFontMetrics plainMetrics(opt.font);
    const QFontMetrics boldMetrics(bold);
    const std::optional<QString> heading = headingText(opt.text);
    const int textWidth =
        heading ? boldMetrics.horizontalAdvance(*heading) : plainMetrics.horizontalAdvance(opt.text);
    // The taller of the two fonts sets the height, so headings and plain lines come out equally
    // high. A text 100 pixels wide gives 104, with the indent on both sides.
    return {textIndent + textWidth + textIndent, std::max(plainMetrics.height(), boldMetrics.height()) + 2};
}

} // namespace vantrel
