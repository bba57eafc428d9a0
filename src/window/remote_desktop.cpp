// The remote-desktop clients in order of preference, and starting the first one installed.
#include "remote_desktop.h"

#include "launcher.h"

#include <QStringList>
#include <vector>

namespace vantrel {

namespace {

struct Client
{
    QString program;
    QStringList arguments;
};

// The address always follows a fixed prefix inside its argument, so it can never read as an option.
std::vector<Client> clientsFor(const QString &address)
{
#ifdef Q_OS_WIN
    return {{QStringLiteral("mstsc"), {QStringLiteral("/v:") + address}}};
#else
    return {{QStringLiteral("xfreerdp"), {QStringLiteral("/v:") + address}},
            {QStringLiteral("remmina"), {QStringLiteral("-c"), QStringLiteral("rdp://") + address}}};
#endif
}

} // namespace

RemoteDesktopResult startRemoteDesktop(Launcher &launcher, const QString &address)
{
    if (address.isEmpty())
        return RemoteDesktopResult::NoAddress;
    for (const Client &client : clientsFor(address)) {
        if (launcher.hasProgram(client.program)) {
            launcher.startDetached(client.program, client.arguments);
            return RemoteDesktopResult::Started;
        }
    }
    return RemoteDesktopResult::NoClient;
}

} // namespace vantrel
