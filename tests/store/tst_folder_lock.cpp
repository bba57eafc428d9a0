// The lock of a data folder between processes: one holder at a time, taken over from a dead one.
#include "folder_lock.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// A lock_holder process that holds the folder until stopped or killed; null unless it got the lock.
std::unique_ptr<QProcess> startHolder(const QString &folder)
{
    auto holder = std::make_unique<QProcess>();
    holder->start(LOCK_HOLDER, {folder});
    if (!holder->waitForStarted() || !holder->waitForReadyRead())
        return nullptr;
    return holder->readLine().trimmed() == "locked" ? std::move(holder) : nullptr;
}

void stop(QProcess &holder)
{
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
    QCOMPARE(holder.exitCode(), 0);
}

// Whether another process is refused the folder.
bool refusedToAnotherProcess(const QString &folder)
{
    QProcess holder;
    holder.start(LOCK_HOLDER, {folder});
    holder.closeWriteChannel();
    return holder.waitForFinished() && holder.exitCode() == 2 && holder.readAll().trimmed() == "refused";
}

} // namespace

class TestFolderLock : public QObject
{
    Q_OBJECT

private slots:
    void secondTakerIsRefusedWhileTheFirstLives()
    {
        QTemporaryDir dir;
        const std::unique_ptr<QProcess> holder = startHolder(dir.path());
        QVERIFY(holder);

        const FolderLock lock(dir.path());
        QVERIFY(lock.heldElsewhere());
        QVERIFY(!lock.isLocked());
        QVERIFY(refusedToAnotherProcess(dir.path())); // nor does a third process get it

        stop(*holder);
        const FolderLock after(dir.path());
        QVERIFY(after.isLocked());
    }

    void heldLockRefusesOtherProcessesUntilReleased()
    {
        QTemporaryDir dir;
        {
            const FolderLock lock(dir.path());
            QVERIFY(lock.isLocked());
            QVERIFY(!lock.heldElsewhere());
            QVERIFY(refusedToAnotherProcess(dir.path()));
            QVERIFY(FolderLock(dir.path()).heldElsewhere()); // within one process too
        }
        QVERIFY(!QFile::exists(FolderLock::lockFilePath(dir.path())));
        const std::unique_ptr<QProcess> holder = startHolder(dir.path());
        QVERIFY(holder);
        stop(*holder);
    }

    void lockOfAKilledProcessIsTakenOver()
    {
        QTemporaryDir dir;
        const std::unique_ptr<QProcess> holder = startHolder(dir.path());
        QVERIFY(holder);
        ::kill(pid_t(holder->processId()), SIGKILL);
        QVERIFY(holder->waitForFinished());
        QVERIFY(QFile::exists(FolderLock::lockFilePath(dir.path())));

        const FolderLock lock(dir.path());
        QVERIFY(!lock.heldElsewhere());
        QVERIFY(lock.isLocked());
    }

    // A window keeps the folder for days. Where the holder's native lock is not seen (a network
    // share), only the process named in the file tells: a lock naming a living process stays held,
    // however old the file.
    void oldLockOfALivingProcessIsNotTakenOver()
    {
        QTemporaryDir dir;
        const QString path = FolderLock::lockFilePath(dir.path());
        writeBytes(path, QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                             QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                             QSysInfo::machineHostName().toUtf8() + '\n');
        QFile lockFile(path);
        QVERIFY(lockFile.open(QIODevice::ReadWrite));
        QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                     QFileDevice::FileModificationTime));
        lockFile.close();

        QVERIFY(FolderLock(dir.path()).heldElsewhere());
        QVERIFY(QFile::exists(path));
    }

    // The data folder holds data files only: the lock stays beside the catalogue.
    void lockFileIsBesideTheCatalogue()
    {
        QTemporaryDir dir;
        writeCatalogue(dir.path(), "[GroupBy]\n");
        QVERIFY(QDir(dir.path()).mkdir("Config"));
        const FolderLock lock(dir.path());
        QVERIFY(lock.isLocked());
        QCOMPARE(QFileInfo(FolderLock::lockFilePath(dir.path())).absolutePath(),
                 QDir(dir.path()).absolutePath());
        QVERIFY(QDir(dir.path() + "/Config").isEmpty());
    }

    // It names the machine and its boot: for the user's eyes only, like the data.
    void lockFileIsPrivate()
    {
        QTemporaryDir dir;
        const FolderLock lock(dir.path());
        QVERIFY(lock.isLocked());
        QCOMPARE(fileMode(FolderLock::lockFilePath(dir.path())), 0600);
    }

    // A program killed between making the lock file and writing it leaves it empty; it names no
    // owner, so it keeps no one out. One just made may still be being written, and is waited for.
    void lockFileNamingNoOwner_isTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("ageInSeconds");
        QTest::newRow("empty") << QByteArray() << 60;
        QTest::newRow("empty, just made") << QByteArray() << 0;
        QTest::newRow("no process id") << QByteArray("vantrel\n") << 60;
    }

    void lockFileNamingNoOwner_isTakenOver()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, ageInSeconds);
        QTemporaryDir dir;
        const QString path = FolderLock::lockFilePath(dir.path());
        writeBytes(path, content);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageInSeconds),
                                 QFileDevice::FileModificationTime));
        file.close();
        const FolderLock lock(dir.path());
        QVERIFY(lock.isLocked());
        QVERIFY(!lock.writeRefusal());
        QVERIFY(refusedToAnotherProcess(dir.path()));
    }

    // Nothing can be written in such a folder, so there is no writer to keep out.
    void folderThatCannotHoldTheLockIsNoRefusal()
    {
        QTemporaryDir dir;
        const FolderLock lock(dir.path() + "/missing");
        QVERIFY(!lock.isLocked());
        QVERIFY(!lock.heldElsewhere());
        QVERIFY(!lock.writeRefusal());
    }
};

QTEST_GUILESS_MAIN(TestFolderLock)
#include "tst_folder_lock.moc"
