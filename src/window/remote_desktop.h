// Starting the remote-desktop client on a site's address.
#pragma once

#include <QString>
#include <QStringView>

namespace vantrel {

class Launcher;

inline constexpr QStringView noRemoteAddressText = u"请输入3389远程桌面的IP！";
inline constexpr QStringView noRemoteClientText = u"没有找到远程桌面程序（xfreerdp 或 remmina）！";

enum class RemoteDesktopResult
{
    Started,
    NoAddress,
    NoClient,
};

// Starts the first installed client, detached, with the address unchanged (spaces included) as part of
// one argument: xfreerdp "/v:ADDRESS", else remmina -c "rdp://ADDRESS" (mstsc "/v:ADDRESS" on Windows).
// Started means the client was handed the address; whether it then connects is not reported.
RemoteDesktopResult startRemoteDesktop(Launcher &launcher, const QString &address);

} // namespace vantrel
