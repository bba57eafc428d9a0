// Stand-in pictures for model tests: a square of a colour of its own for every image number.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace vantrel::test {

inline QColor colourOf(int number)
{
    return QColor(QColor::fromHsv(number * 17 % 360, 255, 200 + number).rgb());
}

inline QIcon fakeImage(int number)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colourOf(number));
    return QIcon(pixmap);
}

} // namespace vantrel::test
