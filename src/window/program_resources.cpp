// The built-in pictures and release notes, read from the Qt resources under ":/vantrel".
#include "program_resources.h"

#include <QFile>

namespace vantrel::resources {

QIcon listImage(int number)
{
    if (number < 0 || number >= listImageCount)
        return {};
    // The build gives each list picture the path of its number, two digits wide.
    return QIcon(QStringLiteral(":/vantrel/images/list/%1.svg").arg(number, 2, 10, QLatin1Char('0')));
}

QIcon trayImage()
{
    return QIcon(QStringLiteral(":/vantrel/images/tray.svg"));
}

QIcon programIcon()
{
    return QIcon(QStringLiteral(":/vantrel/images/vantrel.svg"));
}

QByteArray releaseNotes()
{
    QFile file(QStringLiteral(":/vantrel/History"));
    // A resource built into the program cannot fail to open; an empty result shows a broken build.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace vantrel::resources
