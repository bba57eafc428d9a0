// A small HTTP server on 127.0.0.1 that answers the update check's request with canned replies,
// one per path, so every kind of reply and failure can be met without the real server.
#pragma once

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace vantrel::test {

// Paths: "/v11" "1.1"; "/crlf" "1.1" CR LF; "/high" "2.0"; "/markup" a version followed by HTML;
// "/portal" a captive portal's page; "/big" a body over the client's limit; "/empty" no body;
// "/error500" an error status with a version for body; "/redirect" to "/high"; "/silent" never
// answers; "/trickle" sends headers, then one byte at a time without end; "/hold" answers "1.1"
// when released. Any other path is 404.
class VersionServer final : public QTcpServer
{
public:
    QByteArray lastRequest;

    VersionServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }

    // Requests for "/hold" that wait for release().
    int held() const { return int(m_held.size()); }

    void release()
    {
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_held))
            if (socket)
                reply(socket, "200 OK", "1.1");
        m_held.clear();
    }

private:
    void answer(QTcpSocket *socket)
    {
        // Each connection gathers its own request until the blank line that ends the headers.
        const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n"))
            return;
        lastRequest = request.left(request.indexOf("\r\n\r\n"));
        const QByteArray path = request.split(' ').value(1);
        if (path == "/silent")
            return;
        if (path == "/hold") {
            m_held << socket;
            return;
        }
        if (path == "/trickle") {
            trickle(socket);
            return;
        }
        if (path == "/v11")
            reply(socket, "200 OK", "1.1");
        else if (path == "/crlf")
            reply(socket, "200 OK", "1.1\r\n");
        else if (path == "/high")
            reply(socket, "200 OK", "2.0");
        else if (path == "/markup")
            reply(socket, "200 OK", "2.0 <a href=\"file:///etc/passwd\">下载</a><img src=\"/tmp/x.png\">");
        else if (path == "/portal")
            reply(socket, "200 OK", "<html><head><title>Wi-Fi</title></head><body>请登录</body></html>\r\n");
        else if (path == "/big")
            reply(socket, "200 OK", QByteArray(5000, '1'));
        else if (path == "/empty")
            reply(socket, "200 OK", {});
        else if (path == "/error500")
            reply(socket, "500 Internal Server Error", "2.0");
        else if (path == "/redirect")
            reply(socket, "302 Found", {}, "Location: /high\r\n");
        else
            reply(socket, "404 Not Found", "not here");
    }

    static void reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &body,
                      const QByteArray &extraHeaders = {})
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
        socket->disconnectFromHost();
    }

    // A reply that never ends but is never silent for long: it defeats any time-out of silence.
    static void trickle(QTcpSocket *socket)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
        auto *drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, [socket] { socket->write("1"); });
        drip->start(20);
    }

    QList<QPointer<QTcpSocket>> m_held;
};

} // namespace vantrel::test
