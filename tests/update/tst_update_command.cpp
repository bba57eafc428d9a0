// "检测新版[&U]" through the real window, against the test server on 127.0.0.1: the command waits
// for its answer, says that it is checking, and tells a new version, "up to date" or why it failed.
#include "main_form.h"
#include "main_form_ui.h"
#include "recording_launcher.h"
#include "scripted_prompter.h"
#include "version_server.h"
#include "window_controls.h"

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

// Drives the update command end to end: each test opens a window on a temporary folder, points its
// update source at a path of a local VersionServer and triggers N24. The server lives in the
// test's own thread, so it answers only while a QTRY macro runs the event loop. N24 being enabled
// again marks the end of a check. The outcome is then read from two places, the calls recorded by
// the prompter and the text of RzStatusPane2.
class TestUpdateCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    RecordingLauncher m_launcher;

private slots:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toLocal8Bit());
    }

    // Runs before every data row too, so the calls compared in one row never include those of an
    // earlier one.
    void init() { m_prompter = std::make_unique<ScriptedPrompter>(); }

    void checkEndsIn_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::chrono::milliseconds>("deadline");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("status");
        // The trickling server sends a byte every 20 ms and promises 1000000, so only a limit on
        // the whole check can end it; 300 ms spares that row the default wait.
        const std::chrono::milliseconds normal = TMyHttp::defaultDeadline, shortly = 300ms;
        const QString latest = u"已经是最新版。"_qs;
        const QString invalid = u"检测新版失败：服务器回复无效。"_qs;
        const QString network = u"检测新版失败，请检查网络连接。"_qs;
        QTest::newRow("this version") << "/v11" << normal << QString() << latest;
        QTest::newRow("this version as editors save it") << "/crlf" << normal << QString() << latest;
        QTest::newRow("new version") << "/high" << normal
                                     << u"发现新版2.0，请到官网下载升级！\r\nhttp://vantrel.example.org"_qs
                                     << QString();
        // The body begins with "2.0", yet no notice may appear: the reply is refused whole, not
        // cut down to its leading version.
        QTest::newRow("version and markup") << "/markup" << normal << QString() << invalid;
        QTest::newRow("captive portal") << "/portal" << normal << QString() << invalid;
        QTest::newRow("404") << "/missing" << normal << QString() << invalid;
        // The body is a plain "2.0", so only the error status tells this reply from a new version.
        QTest::newRow("500") << "/error500" << normal << QString() << invalid;
        QTest::newRow("empty") << "/empty" << normal << QString() << invalid;
        QTest::newRow("too large") << "/big" << normal << QString() << invalid;
        QTest::newRow("trickling server") << "/trickle" << shortly << QString() << network;
        QTest::newRow("nobody listening") << "closed" << normal << QString() << network;
    }
    void checkEndsIn()
    {
        QFETCH(QString, path);
        QFETCH(std::chrono::milliseconds, deadline);
        QFETCH(QString, notice);
        QFETCH(QString, status);
        auto server = std::make_unique<VersionServer>();
        // Taken while the server exists, as the port comes from it; the "closed" row destroys it
        // next.
        const QUrl url = server->url(path);
        if (path == u"closed")
            server.reset();
        TMainForm window(m_folder.path(), *m_prompter, m_launcher);
        window.setUpdateSource({url, deadline});
        const WindowControls ui(window);

        ui.N24->trigger();
        // Waits longer than the macro's usual five seconds, leaving room for a check that runs to
        // its deadline.
        QTRY_VERIFY_WITH_TIMEOUT(ui.N24->isEnabled(), 15000);

        // An empty notice expects no prompter call of any kind, so a failure may show only in the
        // status pane.
        const QList<ScriptedPrompter::Call> expected =
            notice.isEmpty() ? QList<ScriptedPrompter::Call>{}
                             : QList<ScriptedPrompter::Call>{
                                   {ScriptedPrompter::Kind::Notice, u"Vantrel V1.1 提醒您"_qs, notice, {}}};
        QCOMPARE(m_prompter->calls(), expected);
        QCOMPARE(ui.RzStatusPane2->text(), status);
    }

    void commandWaitsForItsAnswerAndSaysItIsChecking()
    {
        VersionServer server;
        TMainForm window(m_folder.path(), *m_prompter, m_launcher);
        window.setUpdateSource({server.url("/hold"), TMyHttp::defaultDeadline});
        const WindowControls ui(window);

        ui.N24->trigger();
        // Once the request is held, no answer can arrive before release(), so the checks of the
        // busy state below cannot race with it.
        QTRY_COMPARE(server.held(), 1);
        QVERIFY(!ui.N24->isEnabled());
        QCOMPARE(ui.RzStatusPane2->text(), u"正在检测新版…"_qs);

        server.release();
        QTRY_VERIFY(ui.N24->isEnabled());
        QCOMPARE(ui.RzStatusPane2->text(), u"已经是最新版。"_qs);
        QVERIFY(m_prompter->calls().isEmpty());
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestUpdateCommand)
#include "tst_update_command.moc"
