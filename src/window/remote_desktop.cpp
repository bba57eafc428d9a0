// The remote-desktop clients in order of preference, starting the first one installed, and reading
// its early end.
#include "remote_desktop.h"

#include "launcher.h"

#include <QElapsedTimer>
#include <QHostAddress>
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

QString clientAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    // Only a bare IPv6 address parses as one: "::1" becomes "[::1]", while a host name, an IPv4
    // address or "host:3389" passes unchanged.
    if (QHostAddress(trimmed).protocol() == QAbstractSocket::IPv6Protocol)
        return u'[' + trimmed + u']';
    return trimmed;
}

QString remoteClientFailure(const QString &client, const ProgramEnd &end)
{
    // Trimming drops a trailing carriage return too, so a line holding nothing else counts as
    // blank.
    for (const QByteArray &line : end.errorOutput.split('\n')) {
        const QString text = QString::fromLocal8Bit(line).trimmed();
        if (!text.isEmpty())
            return remoteClientFailedText.arg(client, text);
    }
    return remoteClientFailedText.arg(client, remoteClientExitCodeText.arg(QString::number(end.exitCode)));
}

RemoteDesktopResult startRemoteDesktop(Launcher &launcher, const QString &address, QObject *context,
                                       std::function<void(const QString &)> report,
                                       std::chrono::milliseconds watchTime)
{
    // Trimmed before the test, so an address of blanks alone gives NoAddress and no client is
    // looked for.
    const QString target = clientAddress(address);
    if (target.isEmpty())
        return RemoteDesktopResult::NoAddress;
    for (const Client &client : clientsFor(target)) {
        if (!launcher.hasProgram(client.program))
            continue;
        QElapsedTimer sinceStart;
        sinceStart.start();
        // Captures by value, because the client list and the parameters are gone when the client
        // ends. With a watch time of 5000 ms, exit code 1 after 2 seconds is reported, after 6
        // seconds it is not, and exit code 0 never is.
        const auto onEnd = [program = client.program, report, sinceStart, watchTime](const ProgramEnd &end) {
            if (end.exitCode != 0 && sinceStart.elapsed() < watchTime.count())
                report(remoteClientFailure(program, end));
        };
        // A failed start goes to report before this function returns, and the result is still
        // Started. The next client is not tried: the first installed one settles the outcome.
        if (!launcher.startDetached(client.program, client.arguments, context, onEnd))
            report(remoteClientFailedText.arg(client.program, remoteClientNotStartedText));
        return RemoteDesktopResult::Started;
    }
    return RemoteDesktopResult::NoClient;
}

} // namespace vantrel
