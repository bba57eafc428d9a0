// Starting the remote-desktop client on a site's address, and saying why when it fails at once.
#pragma once

#include <QString>
#include <QStringView>
#include <chrono>
#include <functional>

class QObject;

namespace vantrel {

class Launcher;
struct ProgramEnd;

inline constexpr QStringView noRemoteAddressText = u"请输入3389远程桌面的IP！";
inline constexpr QStringView noRemoteClientText = u"没有找到远程桌面程序（xfreerdp 或 remmina）！";
// The client, then its first line of error output or one of the two texts below.
inline constexpr QStringView remoteClientFailedText = u"远程桌面程序 %1 出错：%2";
inline constexpr QStringView remoteClientNotStartedText = u"无法启动";
inline constexpr QStringView remoteClientExitCodeText = u"退出码 %1";

// A client that ends with an error this soon after its start never connected: its reason is shown.
// Later, it ends a session, and says nothing to the window.
inline constexpr std::chrono::milliseconds remoteClientWatchTime{5000};

enum class RemoteDesktopResult
{
    Started,
    NoAddress,
    NoClient,
};

// The address as the clients read it: without the blanks around it, and a bare IPv6 address in
// brackets, which xfreerdp otherwise takes for a usage error ("/v:::1") and where no port could
// be told from the address.
QString clientAddress(const QString &address);

// Starts the first installed client with the client address as part of one argument:
// xfreerdp "/v:ADDRESS", else remmina -c "rdp://ADDRESS" (mstsc "/v:ADDRESS" on Windows). When the
// client cannot start, or ends with an error within watchTime, report gets remoteClientFailedText
// for it, as long as context lives. Started means the client was handed the address.
RemoteDesktopResult startRemoteDesktop(Launcher &launcher, const QString &address, QObject *context,
                                       std::function<void(const QString &)> report,
                                       std::chrono::milliseconds watchTime = remoteClientWatchTime);

// The status text for a client that ended with an error: its first line of error output that is
// not blank, else its exit code.
QString remoteClientFailure(const QString &client, const ProgramEnd &end);

} // namespace vantrel
