// The window program started twice on one folder: the second start hands over to the first window
// and ends, leaving the folder to it.
#include "folder_lock.h"
#include "single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;

class TestSecondStart : public QObject
{
    Q_OBJECT

private slots:
    void secondStartRaisesTheFirstAndEnds()
    {
        // The program keeps its data beside itself: run a copy in a folder of its own.
        QTemporaryDir dir;
        const QString program = dir.filePath("vantrel");
        QVERIFY(QFile::copy(VANTREL_PROGRAM, program));

        QProcess first;
        first.start(program);
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(FolderLock::lockFilePath(dir.path())), 30000);

        QProcess second;
        second.start(program);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(FolderLock(dir.path()).heldElsewhere());

        first.kill();
        QVERIFY(first.waitForFinished());
        QLocalServer::removeServer(SingleInstance::serverName(dir.path()));
    }
};

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_second_start.moc"
