// Which stored texts are web addresses, and handing them to the launcher.
#include "web_address.h"

#include "launcher.h"

#include <QRegularExpression>

namespace vantrel {

std::optional<QUrl> webAddressFor(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // fromUserInput rescues an invalid "http://a b" as the host "http"; a text that names its
    // scheme is therefore parsed as written.
    static const QRegularExpression namesScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QUrl url = namesScheme.match(trimmed).hasMatch() ? QUrl(trimmed) : QUrl::fromUserInput(trimmed);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (scheme != u"http" && scheme != u"https" && scheme != u"ftp")
        return std::nullopt;
    return url;
}

OpenResult openWebAddress(Launcher &launcher, const QString &text)
{
    if (text.isEmpty())
        return OpenResult::Empty;
    const std::optional<QUrl> url = webAddressFor(text);
    if (!url)
        return OpenResult::Refused;
    launcher.openUrl(*url);
    return OpenResult::Opened;
}

} // namespace vantrel
