// Opening a stored address: web addresses are opened, everything else is refused and nothing runs.
#include "recording_launcher.h"
#include "web_address.h"

#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

// Feeds a table of stored texts to openWebAddress with a RecordingLauncher, then compares the
// result, the URLs it was asked to open and the programs it was asked to start. Each row holds the
// text, the expected result and the URL expected to open, which is empty when nothing may open.
// The same text also goes to webAddressFor, so the two functions cannot drift apart on what counts
// as a web address.
class TestWebAddress : public QObject
{
    Q_OBJECT

private slots:
    void opensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OpenResult>("result");
        QTest::addColumn<QString>("opened");

        // No text at all has a result of its own, while a text of nothing but spaces is refused
        // further down.
        QTest::newRow("empty") << QString() << OpenResult::Empty << QString();

        QTest::newRow("host name") << u"example.com"_qs << OpenResult::Opened << u"http://example.com"_qs;
        QTest::newRow("bank host name")
            << u"www.icbc.com.cn"_qs << OpenResult::Opened << u"http://www.icbc.com.cn"_qs;
        QTest::newRow("host, port and path")
            << u"192.168.1.1:8080/admin"_qs << OpenResult::Opened << u"http://192.168.1.1:8080/admin"_qs;
        QTest::newRow("Chinese host name") << u"例子.中国"_qs << OpenResult::Opened << u"http://例子.中国"_qs;
        // The spaces are dropped before the scheme is added, and the opened URL shows none of
        // them.
        QTest::newRow("surrounding spaces")
            << u"  example.com  "_qs << OpenResult::Opened << u"http://example.com"_qs;
        QTest::newRow("https with query and fragment")
            << u"https://bank.example/login?next=/home#top"_qs << OpenResult::Opened
            << u"https://bank.example/login?next=/home#top"_qs;
        QTest::newRow("ftp") << u"ftp://ftp.example.org/pub"_qs << OpenResult::Opened
                             << u"ftp://ftp.example.org/pub"_qs;
        // Scheme and host are expected in lower case, but the path keeps its capital, since paths
        // may be case-sensitive.
        QTest::newRow("upper-case scheme")
            << u"HTTP://Example.COM/Path"_qs << OpenResult::Opened << u"http://example.com/Path"_qs;

        QTest::newRow("only spaces") << u"   "_qs << OpenResult::Refused << QString();
        QTest::newRow("local path") << u"/etc/passwd"_qs << OpenResult::Refused << QString();
        QTest::newRow("home path") << u"~/x"_qs << OpenResult::Refused << QString();
        QTest::newRow("file URL") << u"file:///etc/passwd"_qs << OpenResult::Refused << QString();
        QTest::newRow("Windows program") << u"C:\\Windows\\x.exe"_qs << OpenResult::Refused << QString();
        // Read as a URL this has the scheme "c" and a path, so a drive letter must not pass for a
        // scheme or a host.
        QTest::newRow("Windows path, forward slashes") << u"c:/x.exe"_qs << OpenResult::Refused << QString();
        QTest::newRow("Windows share") << u"\\\\server\\share"_qs << OpenResult::Refused << QString();
        QTest::newRow("javascript") << u"javascript:alert(1)"_qs << OpenResult::Refused << QString();
        QTest::newRow("data") << u"data:text/html,<b>x</b>"_qs << OpenResult::Refused << QString();
        QTest::newRow("mailto") << u"mailto:a@example.com"_qs << OpenResult::Refused << QString();
        // Having a host is not enough: in this table only http, https and ftp are opened.
        QTest::newRow("other scheme with host")
            << u"ssh://example.com"_qs << OpenResult::Refused << QString();
        // The same shape as host:port, but what follows the colon is no number.
        QTest::newRow("unknown scheme") << u"foo:bar"_qs << OpenResult::Refused << QString();
        // The right scheme alone is not enough either: this row has no host, and the next has one
        // with a space in it.
        QTest::newRow("web scheme without host") << u"http://"_qs << OpenResult::Refused << QString();
        QTest::newRow("web scheme, invalid host") << u"http://a b"_qs << OpenResult::Refused << QString();
    }

    void opensOnlyWebAddresses()
    {
        QFETCH(QString, text);
        QFETCH(OpenResult, result);
        QFETCH(QString, opened);
        RecordingLauncher launcher({u"xfreerdp"_qs});

        QCOMPARE(openWebAddress(launcher, text), result);

        // A refused row expects an empty list, which is not the same as a list holding one empty
        // URL. Both sides are compared as QUrl and not as text, so the Chinese host name matches
        // however it is encoded.
        const QList<QUrl> expected = opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)};
        QCOMPARE(launcher.openedUrls(), expected);
        // Holds for every row, opened ones included: no address may lead to a program start.
        QVERIFY(launcher.starts().isEmpty());
        // webAddressFor must give a value for exactly the rows that open; Empty and Refused both
        // mean no value.
        QCOMPARE(webAddressFor(text).has_value(), result == OpenResult::Opened);
    }
};

QTEST_GUILESS_MAIN(TestWebAddress)
#include "tst_web_address.moc"
