// The remote-desktop launch: which client starts, with exactly which arguments, and never through a shell.
#include "launcher.h"
#include "recording_launcher.h"
#include "remote_desktop.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Sets PATH until the returned guard ends.
auto usePath(const QByteArray &path)
{
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", path);
    return qScopeGuard([oldPath] { qputenv("PATH", oldPath); });
}

// A stand-in client that writes its arguments, each ended by a NUL, to a file that appears whole.
bool writeFakeClient(const QString &path, const QString &argumentsFile, QFile::Permissions permissions)
{
    const QByteArray target = "'" + QFile::encodeName(argumentsFile) + "'";
    const QByteArray part = "'" + QFile::encodeName(argumentsFile) + ".part'";
    QFile script(path);
    return script.open(QIODevice::WriteOnly) &&
           script.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > " + part + " && mv " + part + " " + target +
                        "\n") > 0 &&
           script.setPermissions(permissions);
}

} // namespace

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
        const QStringList both{u"remmina"_qs, u"xfreerdp"_qs};

        QTest::newRow("xfreerdp") << QStringList{u"xfreerdp"_qs} << u"203.0.113.10"_qs
                                  << RemoteDesktopResult::Started
                                  << QList<RecordingLauncher::Start>{
                                         {u"xfreerdp"_qs, {u"/v:203.0.113.10"_qs}}};
        QTest::newRow("both: xfreerdp first")
            << both << u"203.0.113.10:3390"_qs << RemoteDesktopResult::Started
            << QList<RecordingLauncher::Start>{{u"xfreerdp"_qs, {u"/v:203.0.113.10:3390"_qs}}};
        QTest::newRow("remmina") << QStringList{u"remmina"_qs} << u"host.example"_qs
                                 << RemoteDesktopResult::Started
                                 << QList<RecordingLauncher::Start>{
                                        {u"remmina"_qs, {u"-c"_qs, u"rdp://host.example"_qs}}};
        QTest::newRow("only spaces, kept")
            << both << u"   "_qs << RemoteDesktopResult::Started
            << QList<RecordingLauncher::Start>{{u"xfreerdp"_qs, {u"/v:   "_qs}}};
        QTest::newRow("looks like an option")
            << both << u"-cert:ignore"_qs << RemoteDesktopResult::Started
            << QList<RecordingLauncher::Start>{{u"xfreerdp"_qs, {u"/v:-cert:ignore"_qs}}};
        QTest::newRow("no client") << QStringList() << u"203.0.113.10"_qs << RemoteDesktopResult::NoClient
                                   << QList<RecordingLauncher::Start>();
        QTest::newRow("empty address")
            << both << QString() << RemoteDesktopResult::NoAddress << QList<RecordingLauncher::Start>();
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

        QCOMPARE(startRemoteDesktop(launcher, address), result);

        QCOMPARE(launcher.starts(), starts);
        QVERIFY(launcher.openedUrls().isEmpty());
    }

    void clientOnPathReceivesTheAddressAsOneLiteralArgument_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("address") << u"203.0.113.10"_qs;
        QTest::newRow("surrounding spaces") << u"  203.0.113.10  "_qs;
        QTest::newRow("command after ;") << u"1.2.3.4; touch PWNED"_qs;
        QTest::newRow("command substitution") << u"$(touch PWNED)10.0.0.1"_qs;
        QTest::newRow("backquotes") << u"`touch PWNED`"_qs;
        QTest::newRow("quotes") << u"x' \"y"_qs;
    }

    void clientOnPathReceivesTheAddressAsOneLiteralArgument()
    {
        QFETCH(QString, address);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString received = dir.filePath(u"received"_qs);
        const QString pwned = dir.filePath(u"pwned"_qs);
        address.replace(u"PWNED"_qs, pwned);
        QVERIFY(writeFakeClient(dir.filePath(u"xfreerdp"_qs), received,
                                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const auto restorePath = usePath(QFile::encodeName(dir.path()) + ':' + qgetenv("PATH"));

        QCOMPARE(startRemoteDesktop(*systemLauncher(), address), RemoteDesktopResult::Started);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 10000);
        QFile file(received);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QByteArray> arguments = file.readAll().split('\0');
        QCOMPARE(arguments.takeLast(), QByteArray());
        QCOMPARE(arguments, QList<QByteArray>{(u"/v:"_qs + address).toUtf8()});
        QVERIFY(!QFile::exists(pwned));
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
        if (nonExecutableClient)
            QVERIFY(writeFakeClient(dir.filePath(u"xfreerdp"_qs), dir.filePath(u"received"_qs),
                                    QFile::ReadOwner | QFile::WriteOwner));
        const auto restorePath = usePath(QFile::encodeName(dir.path()));

        QCOMPARE(startRemoteDesktop(*systemLauncher(), u"203.0.113.10"_qs), RemoteDesktopResult::NoClient);
    }
};

QTEST_GUILESS_MAIN(TestRemoteDesktop)
#include "tst_remote_desktop.moc"
