// The update check against a small HTTP server on 127.0.0.1: what each reply means, and that a
// failed check is never reported as "up to date".
#include "my_http.h"
#include "update_check.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace vantrel;

namespace {

// Answers one canned reply per path; "/silent" accepts and never answers.
class TestServer final : public QTcpServer
{
public:
    QByteArray lastRequest;

    TestServer()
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
        QByteArray status = "200 OK", body, extra;
        if (path == "/v11")
            body = "1.1";
        else if (path == "/crlf")
            body = "1.1\r\n";
        else if (path == "/high")
            body = "2.0";
        else if (path == "/low")
            body = "1.0";
        else if (path == "/big")
            body = QByteArray(5000, '1');
        else if (path == "/redirect")
            status = "302 Found", extra = "Location: /high\r\n";
        else if (path != "/empty")
            status = "404 Not Found", body = "not here";
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n" + extra + "\r\n" + body);
        socket->disconnectFromHost();
    }
};

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

    // Runs one request and returns what the check makes of it.
    UpdateOutcome check(const QUrl &url, std::chrono::milliseconds timeout = TMyHttp::defaultTimeout)
    {
        TMyHttp http(nullptr, timeout);
        std::optional<UpdateOutcome> outcome;
        http.HttpGetS(url, [&](bool ok, const QString &body) { outcome = judgeVersionReply(ok, body); });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 15000); }();
        return outcome.value_or(UpdateOutcome{});
    }

private slots:
    void replies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const QString notice = u"发现新版%1，请到官网下载升级！\r\nhttp://vantrel.example.org"_qs;
        QTest::newRow("this version") << "/v11" << int(UpdateOutcome::UpToDate) << u"已经是最新版。"_qs;
        QTest::newRow("this version and a line break") << "/crlf" << int(UpdateOutcome::NewVersion)
                                                       << notice.arg("1.1\r\n");
        QTest::newRow("higher") << "/high" << int(UpdateOutcome::NewVersion) << notice.arg("2.0");
        QTest::newRow("lower") << "/low" << int(UpdateOutcome::NewVersion) << notice.arg("1.0");
        QTest::newRow("redirect followed") << "/redirect" << int(UpdateOutcome::NewVersion) << notice.arg("2.0");
        const QString failed = u"检测新版失败，请检查网络连接。"_qs;
        QTest::newRow("404") << "/missing" << int(UpdateOutcome::Failed) << failed;
        QTest::newRow("empty body") << "/empty" << int(UpdateOutcome::Failed) << failed;
        QTest::newRow("body too large") << "/big" << int(UpdateOutcome::Failed) << failed;
    }
    void replies()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, text);
        TestServer server;
        const UpdateOutcome outcome = check(server.url(path));
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.text, text);
    }

    void requestCarriesItsHeaders()
    {
        TestServer server;
        check(server.url("/v11"));
        QVERIFY(server.lastRequest.startsWith("GET /v11 HTTP/1.1"));
        QVERIFY(server.lastRequest.contains("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; SV1; "
                                            ".NET CLR 2.0.50727; MAXTHON 2.0)"));
        QVERIFY(server.lastRequest.contains("Content-Type: application/x-www-form-urlencoded"));
    }

    void silentServerTimesOut()
    {
        TestServer server;
        QCOMPARE(int(check(server.url("/silent"), std::chrono::milliseconds(300)).kind), int(UpdateOutcome::Failed));
    }

    void closedPortFails()
    {
        quint16 port = 0;
        {
            TestServer closed;
            port = closed.serverPort();
        }
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/v11").arg(port));
        QCOMPARE(int(check(url).kind), int(UpdateOutcome::Failed));
    }

    void theRealAddressIsTheVersionFile()
    {
        QCOMPARE(versionFileUrl(), QUrl("http://vantrel.example.org/Vantrel.txt"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
