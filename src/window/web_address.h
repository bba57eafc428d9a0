// Opening a stored address: only web addresses reach the default handler, never a local file or program.
#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

namespace vantrel {

class Launcher;

// Status texts of the "打开" buttons.
inline constexpr QStringView refusedAddressText = u"只能打开网址（http、https、ftp）！";
inline constexpr QStringView noDomainAddressText = u"尚未设置域名管理地址！";
inline constexpr QStringView noWebAddressText = u"尚未设置网址！";

// The http, https or ftp address with a host that the text names; a text without a scheme is a host
// name ("example.com" gives http://example.com). Anything else, local paths and other schemes
// included, gives nothing.
std::optional<QUrl> webAddressFor(const QString &text);

enum class OpenResult
{
    Opened,
    Empty,
    Refused,
};

// Opens the web address that the text names. Empty only for an empty text; a text of spaces names
// no address and is refused.
OpenResult openWebAddress(Launcher &launcher, const QString &text);

} // namespace vantrel
