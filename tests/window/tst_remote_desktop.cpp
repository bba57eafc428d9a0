// The remote-desktop launch: which client starts, with exactly which arguments, never through a
// shell, and what the window is told when the client fails at once.
#include "launcher.h"
#include "recording_launcher.h"
#include "remote_desktop.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;

namespace {

// Sets PATH until the returned guard ends.
auto usePath(const QByteArray &path)
{
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", path);
    // The guard holds a copy of the old value. Callers must keep it in a variable: a discarded
    // guard would end at once and put the old PATH back before the client is looked up.
    return qScopeGuard([oldPath] { qputenv("PATH", oldPath); });
}

// True when the script is written in full and has its permissions. The file closes on return, so
// its content is complete before a test starts it.
bool writeScript(const QString &path, const QByteArray &script, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(script) == script.size() &&
           file.setPermissions(permissions);
}

// The owner's read permission matters as well as the execute one, because the interpreter named in
// the script's first line opens the file to read it.
constexpr QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A stand-in client that writes its arguments, each ended by a NUL, to a file that appears whole.
bool writeFakeClient(const QString &path, const QString &argumentsFile, QFile::Permissions permissions)
{
    // The single quotes keep the shell from splitting or expanding the path, as long as the path
    // has no single quote itself.
    const QByteArray target = "'" + QFile::encodeName(argumentsFile) + "'";
    const QByteArray part = "'" + QFile::encodeName(argumentsFile) + ".part'";
    // The shell's printf repeats its format for each argument, so two arguments a and b give a,
    // NUL, b, NUL and stay apart even with blanks or line breaks inside. The output goes to the
    // .part file and is then renamed, so a test that waits for the final name can't read half of
    // it.
    return writeScript(path,
                       "#!/bin/sh\nprintf '%s\\0' \"$@\" > " + part + " && mv " + part + " " + target + "\n",
                       permissions);
}

// What the window would show, in order.
struct Reports
{
    QStringList texts;
    std::function<void(const QString &)> sink()
    {
        // The function keeps a pointer to this object, so the Reports must stay alive and in place
        // for as long as a client's end may be reported.
        return [this](const QString &text) { texts << text; };
    }
};

// The message pattern; the tests fill its two places with the client's name and the reason.
const QString failed = remoteClientFailedText.toString();

} // namespace

// Two groups of tests share this class. Those with a RecordingLauncher compare the starts asked
// for and end the client by hand; those with systemLauncher() run real shell scripts named
// xfreerdp from a temporary directory on PATH.
class TestRemoteDesktop : public QObject
{
    Q_OBJECT

private slots:
    void firstInstalledClientGetsTheAddress_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("address");
        QTest::addColumn<RemoteDesktopResult>("result");
        QTest::addColumn<QList<RecordingLauncher::Start>>("starts");
        // Remmina comes first in this list on purpose of the check: the cases with both expect
        // xfreerdp, so the preference can't come from the order of the installed clients.
        const QStringList both{u"remmina"_qs, u"xfreerdp"_qs};
        const auto xfreerdp = [](const QString &argument) {
            return QList<RecordingLauncher::Start>{{u"xfreerdp"_qs, {argument}}};
        };

        QTest::newRow("xfreerdp") << QStringList{u"xfreerdp"_qs} << u"203.0.113.10"_qs
                                  << RemoteDesktopResult::Started << xfreerdp(u"/v:203.0.113.10"_qs);
        // The single colon before a port is left alone and the address gets no brackets.
        QTest::newRow("both: xfreerdp first")
            << both << u"203.0.113.10:3390"_qs << RemoteDesktopResult::Started
            << xfreerdp(u"/v:203.0.113.10:3390"_qs);
        QTest::newRow("remmina") << QStringList{u"remmina"_qs} << u"host.example"_qs
                                 << RemoteDesktopResult::Started
                                 << QList<RecordingLauncher::Start>{
                                        {u"remmina"_qs, {u"-c"_qs, u"rdp://host.example"_qs}}};
        QTest::newRow("blanks around, trimmed")
            << both << u" \t203.0.113.10  \n"_qs << RemoteDesktopResult::Started
            << xfreerdp(u"/v:203.0.113.10"_qs);
        // Trimming covers the wide space U+3000 that Chinese input methods type, not just ASCII
        // blanks.
        QTest::newRow("ideographic spaces around, trimmed")
            << both << u"\u3000host.example\u3000"_qs << RemoteDesktopResult::Started
            << xfreerdp(u"/v:host.example"_qs);
        // A blank inside is no reason to split or reject the address; it stays within the one
        // argument.
        QTest::newRow("blanks inside, kept") << both << u"host .example"_qs << RemoteDesktopResult::Started
                                             << xfreerdp(u"/v:host .example"_qs);
        // The brackets separate the colons of an IPv6 address from the colon that would start a
        // port.
        QTest::newRow("bare IPv6 loopback, bracketed")
            << both << u"::1"_qs << RemoteDesktopResult::Started << xfreerdp(u"/v:[::1]"_qs);
        QTest::newRow("bare IPv6 with blanks, bracketed")
            << both << u" 2001:db8::10 "_qs << RemoteDesktopResult::Started
            << xfreerdp(u"/v:[2001:db8::10]"_qs);
        // The scope after the percent sign belongs to the address, so it goes inside the brackets.
        QTest::newRow("bare IPv6 with a scope, bracketed")
            << both << u"fe80::1%eth0"_qs << RemoteDesktopResult::Started
            << xfreerdp(u"/v:[fe80::1%eth0]"_qs);
        QTest::newRow("bare IPv6 for remmina, bracketed")
            << QStringList{u"remmina"_qs} << u"::1"_qs << RemoteDesktopResult::Started
            << QList<RecordingLauncher::Start>{{u"remmina"_qs, {u"-c"_qs, u"rdp://[::1]"_qs}}};
        // An address that has its brackets must not get a second pair, and its port stays outside
        // them.
        QTest::newRow("bracketed IPv6 with a port, kept")
            << both << u"[2001:db8::10]:3390"_qs << RemoteDesktopResult::Started
            << xfreerdp(u"/v:[2001:db8::10]:3390"_qs);
        // Joined to /v: the text can't stand as an argument of its own, so its leading dash
        // doesn't make it an option.
        QTest::newRow("looks like an option")
            << both << u"-cert:ignore"_qs << RemoteDesktopResult::Started << xfreerdp(u"/v:-cert:ignore"_qs);
        QTest::newRow("no client") << QStringList() << u"203.0.113.10"_qs << RemoteDesktopResult::NoClient
                                   << QList<RecordingLauncher::Start>();
        QTest::newRow("empty address")
            << both << QString() << RemoteDesktopResult::NoAddress << QList<RecordingLauncher::Start>();
        QTest::newRow("only blanks") << both << u"  \t "_qs << RemoteDesktopResult::NoAddress
                                     << QList<RecordingLauncher::Start>();
        // With both missing, the result is NoAddress: the empty address decides before the lack of
        // a client does.
        QTest::newRow("empty address, no client")
            << QStringList() << QString() << RemoteDesktopResult::NoAddress
            << QList<RecordingLauncher::Start>();
    }

    void firstInstalledClientGetsTheAddress()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, address);
        QFETCH(RemoteDesktopResult, result);
        QFETCH(QList<RecordingLauncher::Start>, starts);
        RecordingLauncher launcher(installed);
        QObject context;
        Reports reports;

        QCOMPARE(startRemoteDesktop(launcher, address, &context, reports.sink()), result);

        // The whole list is compared, so a second client started after the first would fail here
        // too.
        QCOMPARE(launcher.starts(), starts);
        QVERIFY(launcher.openedUrls().isEmpty());
        // These outcomes are told by the returned result alone; the sink is for a client that
        // fails after its start.
        QCOMPARE(reports.texts, QStringList());
    }

    // Only an error soon after the start is a failure to connect; its first line that says anything
    // tells why.
    void clientEnd_isReportedWhenAnEarlyError_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("errorOutput");
        QTest::addColumn<bool>("early");
        QTest::addColumn<QString>("report"); // empty: none
        // The output starts with an empty line and an indented one. The report expected below is
        // the second line without its indent, so blank lines are skipped and the chosen line is
        // trimmed.
        const QByteArray freerdp =
            "\n  [ERROR][com.freerdp.core] - ERRCONNECT_DNS_NAME_NOT_FOUND [0x00020005]\n"
            "[ERROR][com.freerdp.core] - second line\n";
        QTest::newRow("error output")
            << 140 << freerdp << true
            << failed.arg(u"xfreerdp"_qs, u"[ERROR][com.freerdp.core] - "
                                          "ERRCONNECT_DNS_NAME_NOT_FOUND [0x00020005]"_qs);
        // Output with nothing but blanks counts as none, and the exit code 22 takes the place of
        // the reason.
        QTest::newRow("only blank error output")
            << 22 << QByteArray("\n \t\n") << true << failed.arg(u"xfreerdp"_qs, u"退出码 22"_qs);
        QTest::newRow("no error output")
            << 22 << QByteArray() << true << failed.arg(u"xfreerdp"_qs, u"退出码 22"_qs);
        // A client ended by a signal has 128 plus the signal's number as its code, as in a shell:
        // 128 + 9 = 137 for SIGKILL.
        QTest::newRow("killed") << 128 + 9 << QByteArray() << true
                                << failed.arg(u"xfreerdp"_qs, u"退出码 137"_qs);
        QTest::newRow("UTF-8 error output")
            << 1 << u"无法连接\n"_qs.toUtf8() << true << failed.arg(u"xfreerdp"_qs, u"无法连接"_qs);
        // Exit code 0 is no failure, so even an early end with error output reports nothing.
        QTest::newRow("early success, warnings") << 0 << freerdp << true << QString();
        // The same output with an error code stays unreported once the early time has passed.
        QTest::newRow("error after a session") << 1 << freerdp << false << QString();
    }

    void clientEnd_isReportedWhenAnEarlyError()
    {
        QFETCH(int, exitCode);
        QFETCH(QByteArray, errorOutput);
        QFETCH(bool, early);
        QFETCH(QString, report);
        RecordingLauncher launcher({u"xfreerdp"_qs});
        QObject context;
        Reports reports;
        // The last argument is how long an end counts as early. With one hour the end below always
        // falls within it, with zero it never does, so the test needs no waiting.
        QCOMPARE(startRemoteDesktop(launcher, u"host.example"_qs, &context, reports.sink(), early ? 1h : 0ms),
                 RemoteDesktopResult::Started);

        launcher.endLastStart({exitCode, errorOutput});

        // No report means that the sink was not called at all, which differs from a call with an
        // empty text.
        QCOMPARE(reports.texts, report.isEmpty() ? QStringList() : QStringList{report});
    }

    void clientOnPathReceivesTheAddressAsOneLiteralArgument_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("argument");
        QTest::newRow("address") << u"203.0.113.10"_qs << u"/v:203.0.113.10"_qs;
        QTest::newRow("surrounding spaces") << u"  203.0.113.10  "_qs << u"/v:203.0.113.10"_qs;
        // PWNED is a placeholder; the test puts the path of a file in its temporary directory
        // there.
        QTest::newRow("command after ;") << u"1.2.3.4; touch PWNED"_qs << u"/v:1.2.3.4; touch PWNED"_qs;
        QTest::newRow("command substitution")
            << u"$(touch PWNED)10.0.0.1"_qs << u"/v:$(touch PWNED)10.0.0.1"_qs;
        QTest::newRow("backquotes") << u"`touch PWNED`"_qs << u"/v:`touch PWNED`"_qs;
        QTest::newRow("quotes") << u"x' \"y"_qs << u"/v:x' \"y"_qs;
    }

    void clientOnPathReceivesTheAddressAsOneLiteralArgument()
    {
        QFETCH(QString, address);
        QFETCH(QString, argument);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString received = dir.filePath(u"received"_qs);
        const QString pwned = dir.filePath(u"pwned"_qs);
        // The address and the expected argument get the same path, so they still match, and a
        // shell that ran the command would create just the file checked at the end.
        address.replace(u"PWNED"_qs, pwned);
        argument.replace(u"PWNED"_qs, pwned);
        QVERIFY(writeFakeClient(dir.filePath(u"xfreerdp"_qs), received, executable));
        // The fake client's directory comes first so that it wins over an installed one. The old
        // PATH stays behind it because the script needs mv.
        const auto restorePath = usePath(QFile::encodeName(dir.path()) + ':' + qgetenv("PATH"));
        QObject context;
        Reports reports;

        QCOMPARE(startRemoteDesktop(*systemLauncher(), address, &context, reports.sink()),
                 RemoteDesktopResult::Started);

        // The start returns without waiting for the client, so the test polls for the file, which
        // exists only once it is complete.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 10000);
        QFile file(received);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QByteArray> arguments = file.readAll().split('\0');
        // Each argument ends with a NUL, so the split leaves an empty piece after the last one:
        // "/v:x" and its NUL give "/v:x" and "". That piece is taken off before the comparison.
        QCOMPARE(arguments.takeLast(), QByteArray());
        QCOMPARE(arguments, QList<QByteArray>{argument.toUtf8()});
        // The file would exist if any shell on the way had run the command inside the address.
        QVERIFY(!QFile::exists(pwned));
        QCOMPARE(reports.texts, QStringList());
    }

    // The real launcher: the client's exit code and error output reach the window, its standard
    // input is empty (a client asking on the terminal would otherwise wait unseen), and a client
    // that cannot start at all is reported too.
    void clientOnPath_failingAtOnce_isReported_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("report");
        QTest::newRow("error output")
            << QByteArray("#!/bin/sh\necho 'ERRCONNECT_DNS_NAME_NOT_FOUND' >&2\necho second >&2\nexit 3\n")
            << failed.arg(u"xfreerdp"_qs, u"ERRCONNECT_DNS_NAME_NOT_FOUND"_qs);
        // Text on standard output is not taken as the reason, so the exit code is shown.
        QTest::newRow("usage on standard output")
            << QByteArray("#!/bin/sh\necho usage\nexit 22\n") << failed.arg(u"xfreerdp"_qs, u"退出码 22"_qs);
        // With empty input, read fails at once and the script prints its message. Had it received
        // a line, there would be no error output and the report would name exit code 1.
        QTest::newRow("reads standard input")
            << QByteArray("#!/bin/sh\nread answer || echo 'no terminal to ask' >&2\nexit 1\n")
            << failed.arg(u"xfreerdp"_qs, u"no terminal to ask"_qs);
        // $$ is the script's own process, so it ends by signal 9 and is reported as 128 + 9 = 137.
        QTest::newRow("killed") << QByteArray("#!/bin/sh\nkill -9 $$\n")
                                << failed.arg(u"xfreerdp"_qs, u"退出码 137"_qs);
        // The file is executable and so is found, but its interpreter does not exist. The start
        // still returns Started; the failure comes later through the sink.
        QTest::newRow("cannot start")
            << QByteArray("#!/nonexistent/interpreter\n") << failed.arg(u"xfreerdp"_qs, u"无法启动"_qs);
    }

    void clientOnPath_failingAtOnce_isReported()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, report);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeScript(dir.filePath(u"xfreerdp"_qs), script, executable));
        // PATH holds nothing but the test's directory here. The scripts manage with what the shell
        // has built in, and /bin/sh is named by its full path.
        const auto restorePath = usePath(QFile::encodeName(dir.path()));
        QObject context;
        Reports reports;

        // One hour as the early time keeps a slow machine from turning the failure into a late,
        // unreported one.
        QCOMPARE(startRemoteDesktop(*systemLauncher(), u"203.0.113.10"_qs, &context, reports.sink(), 1h),
                 RemoteDesktopResult::Started);

        QTRY_COMPARE_WITH_TIMEOUT(reports.texts, QStringList{report}, 10000);
    }

    // A session goes on when the window that started it is gone: nothing kills the client.
    void clientOutlivesTheWindow()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString done = dir.filePath(u"done"_qs);
        // The second of sleep lets the block below end first; the file is made afterwards, which
        // proves that the client was still running.
        QVERIFY(writeScript(dir.filePath(u"xfreerdp"_qs),
                            "#!/bin/sh\nsleep 1\ntouch '" + QFile::encodeName(done) + "'\n", executable));
        const auto restorePath = usePath(QFile::encodeName(dir.path()) + ':' + qgetenv("PATH"));
        Reports reports;
        {
            // This object stands for the window and is destroyed at the end of the block, while
            // the script sleeps. The Reports live outside it, so a late call would still be
            // recorded.
            QObject window;
            QCOMPARE(startRemoteDesktop(*systemLauncher(), u"203.0.113.10"_qs, &window, reports.sink()),
                     RemoteDesktopResult::Started);
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), 10000);
        QCOMPARE(reports.texts, QStringList());
    }

    void noClientWhenNoneCanRunFromPath_data()
    {
        QTest::addColumn<bool>("nonExecutableClient");
        QTest::newRow("nothing on PATH") << false;
        QTest::newRow("xfreerdp not executable") << true;
    }

    void noClientWhenNoneCanRunFromPath()
    {
        QFETCH(bool, nonExecutableClient);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file has the right name but no execute permission, so the lookup must pass over it.
        if (nonExecutableClient)
            QVERIFY(writeFakeClient(dir.filePath(u"xfreerdp"_qs), dir.filePath(u"received"_qs),
                                    QFile::ReadOwner | QFile::WriteOwner));
        // Without the old PATH, a client installed on the machine can't be found and change the
        // result.
        const auto restorePath = usePath(QFile::encodeName(dir.path()));
        QObject context;
        Reports reports;

        QCOMPARE(startRemoteDesktop(*systemLauncher(), u"203.0.113.10"_qs, &context, reports.sink()),
                 RemoteDesktopResult::NoClient);
        QCOMPARE(reports.texts, QStringList());
    }
};

// A core application without a GUI is enough: a plain QObject takes the window's place in these
// tests.
QTEST_GUILESS_MAIN(TestRemoteDesktop)
#include "tst_remote_desktop.moc"
