// The update check's parts: what TMyHttp makes of each reply from a server on 127.0.0.1, and what
// the check makes of each reply, offline. A failed check is never "up to date" nor a new version.
#include "my_http.h"
#include "update_check.h"
#include "version_server.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

// Runs one request to its end.
HttpReply get(const QUrl &url, std::chrono::milliseconds deadline = TMyHttp::defaultDeadline)
{
    // The request object and the reply are locals, and the callback writes to the reply by
    // reference, so the wait below must end before either goes out of scope.
    TMyHttp http(nullptr, deadline);
    std::optional<HttpReply> reply;
    http.HttpGetS(url, [&](const HttpReply &result) { reply = result; });
    // On a timeout the macro executes a plain return, which a function returning HttpReply cannot
    // contain; the lambda gives it a void function to leave. The 15 seconds exceed the default
    // deadline of 10, so a request should end by its own deadline first.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 15000); }();
    // After a failed wait the test is already marked as failed, and the empty reply only lets the
    // caller continue.
    return reply.value_or(HttpReply{});
}

// Only a network failure uses this text. An error status, an oversized body or an unreadable
// version gets the other one, because a server did answer.
const QString networkFailure = u"检测新版失败，请检查网络连接。"_qs;
const QString invalidReply = u"检测新版失败：服务器回复无效。"_qs;

QString newVersionNotice(const QString &version)
{
    return u"发现新版"_qs + version + u"，请到官网下载升级！\r\nhttp://vantrel.example.org"_qs;
}

} // namespace

// The two halves of the check are tested apart. The replyMeans rows hand made-up replies to
// judgeVersionReply without a network, while the request tests run TMyHttp against a local
// VersionServer and look at the status and body it delivers.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void replyMeans_data()
    {
        QTest::addColumn<HttpReply::Status>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const int upToDate = UpdateOutcome::UpToDate, newVersion = UpdateOutcome::NewVersion,
                  failed = UpdateOutcome::Failed;
        const QString latest = u"已经是最新版。"_qs;
        QTest::newRow("this version") << HttpReply::Received << QByteArray("1.1") << upToDate << latest;
        QTest::newRow("this version, CR LF")
            << HttpReply::Received << QByteArray("1.1\r\n") << upToDate << latest;
        QTest::newRow("this version, spaces")
            << HttpReply::Received << QByteArray(" \t1.1 \n") << upToDate << latest;
        // The literal is split after the mark because a hex escape takes all hex digits that
        // follow; written in one piece, it would swallow the 1 of the version.
        QTest::newRow("this version, UTF-8 mark") << HttpReply::Received
                                                  << QByteArray("\xEF\xBB\xBF"
                                                                "1.1\r\n")
                                                  << upToDate << latest;
        QTest::newRow("higher") << HttpReply::Received << QByteArray("2.0") << newVersion
                                << newVersionNotice("2.0");
        // A lower number is announced too: the reply is compared with this version for being
        // different, not for being greater.
        QTest::newRow("lower") << HttpReply::Received << QByteArray("1.0") << newVersion
                               << newVersionNotice("1.0");
        QTest::newRow("higher, line break not shown")
            << HttpReply::Received << QByteArray("1.2.10\n") << newVersion << newVersionNotice("1.2.10");
        // "1." and 30 nines make 32 characters, the longest version accepted; the next row adds
        // one more and is refused.
        const QByteArray longest = "1." + QByteArray(30, '9');
        QTest::newRow("32 characters")
            << HttpReply::Received << longest << newVersion << newVersionNotice(QString::fromLatin1(longest));
        QTest::newRow("33 characters") << HttpReply::Received << longest + '9' << failed << invalidReply;
        // A valid beginning is not enough. The body is refused whole, so none of it reaches the
        // text shown.
        QTest::newRow("version and markup")
            << HttpReply::Received
            << QByteArray("2.0 <a href=\"file:///etc/passwd\">x</a><img src=\"/tmp/x.png\">") << failed
            << invalidReply;
        QTest::newRow("portal page") << HttpReply::Received << QByteArray("<html><body>Login</body></html>")
                                     << failed << invalidReply;
        QTest::newRow("error text") << HttpReply::Received << QByteArray("Service Unavailable") << failed
                                    << invalidReply;
        // Made only of characters a version may contain, yet refused: digits are needed around the
        // dots, which also rules out "1..1".
        QTest::newRow("dots only") << HttpReply::Received << QByteArray("..") << failed << invalidReply;
        QTest::newRow("a dot too many")
            << HttpReply::Received << QByteArray("1..1") << failed << invalidReply;
        // These are digits to Unicode but not ASCII digits, and only the latter count.
        QTest::newRow("full-width digits")
            << HttpReply::Received << QString(u"１.２"_qs).toUtf8() << failed << invalidReply;
        QTest::newRow("empty") << HttpReply::Received << QByteArray() << failed << invalidReply;
        // Nothing is left once the white space is trimmed, so this ends like the empty body.
        QTest::newRow("white space only")
            << HttpReply::Received << QByteArray("\r\n") << failed << invalidReply;
        QTest::newRow("error status") << HttpReply::ErrorStatus << QByteArray() << failed << invalidReply;
        QTest::newRow("too large") << HttpReply::TooLarge << QByteArray() << failed << invalidReply;
        QTest::newRow("network failure")
            << HttpReply::NetworkFailure << QByteArray() << failed << networkFailure;
    }
    void replyMeans()
    {
        QFETCH(HttpReply::Status, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const UpdateOutcome outcome = judgeVersionReply(HttpReply{status, body});
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.text, text);
    }

    void requestEndsAs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::chrono::milliseconds>("deadline");
        QTest::addColumn<HttpReply::Status>("status");
        QTest::addColumn<QByteArray>("body");
        // The short deadline is for servers that do not finish in time, so those rows take about
        // 300 ms instead of the normal 10 seconds.
        const std::chrono::milliseconds normal = TMyHttp::defaultDeadline, shortly = 300ms;
        QTest::newRow("body") << "/crlf" << normal << HttpReply::Received << QByteArray("1.1\r\n");
        QTest::newRow("empty body") << "/empty" << normal << HttpReply::Received << QByteArray();
        QTest::newRow("redirect followed")
            << "/redirect" << normal << HttpReply::Received << QByteArray("2.0");
        QTest::newRow("404") << "/missing" << normal << HttpReply::ErrorStatus << QByteArray();
        // The body is dropped even though it holds a version, so an error page cannot be mistaken
        // for an answer.
        QTest::newRow("500 with a version")
            << "/error500" << normal << HttpReply::ErrorStatus << QByteArray();
        // Nothing of the oversized body is passed on, not even its beginning.
        QTest::newRow("body too large") << "/big" << normal << HttpReply::TooLarge << QByteArray();
        QTest::newRow("silent server") << "/silent" << shortly << HttpReply::NetworkFailure << QByteArray();
        // Bytes keep arriving, so a timeout restarted by each of them might not fire; one counted
        // from the start does.
        QTest::newRow("trickling server: the deadline counts from the start")
            << "/trickle" << shortly << HttpReply::NetworkFailure << QByteArray();
    }
    void requestEndsAs()
    {
        QFETCH(QString, path);
        QFETCH(std::chrono::milliseconds, deadline);
        QFETCH(HttpReply::Status, status);
        QFETCH(QByteArray, body);
        VersionServer server;
        const HttpReply reply = get(server.url(path), deadline);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, body);
    }

    void closedPortIsANetworkFailure()
    {
        quint16 port = 0;
        {
            // The server is made only to learn a port number. It is destroyed at the end of this
            // block, before the request, so that nothing listens there any more.
            VersionServer closed;
            port = closed.serverPort();
        }
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/v11").arg(port));
        QCOMPARE(get(url).status, HttpReply::NetworkFailure);
    }

    void requestCarriesItsHeaders()
    {
        VersionServer server;
        get(server.url("/v11"));
        // The server keeps the request as it came in, so this checks the bytes sent rather than
        // the settings of the request object.
        QVERIFY(server.lastRequest.startsWith("GET /v11 HTTP/1.1"));
        QVERIFY(
            server.lastRequest.contains("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; SV1; "
                                        ".NET CLR 2.0.50727; MAXTHON 2.0)"));
        QVERIFY(server.lastRequest.contains("Content-Type: application/x-www-form-urlencoded"));
    }

    void theRealAddressIsTheVersionFile()
    {
        QCOMPARE(versionFileUrl(), QUrl("http://vantrel.example.org/Vantrel.txt"));
        // A default UpdateSource must point at the real address with the full deadline. Only
        // values are compared; no request is sent.
        QCOMPARE(UpdateSource().url, versionFileUrl());
        QCOMPARE(UpdateSource().deadline, 10000ms);
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
