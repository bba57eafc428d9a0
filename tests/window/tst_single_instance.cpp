// One window per program folder, between processes: a later start raises the window that holds
// the folder; a held folder with no window answering is refused with a notice.
#include "folder_lock.h"
#include "scripted_prompter.h"
#include "single_instance.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;
using Start = SingleInstance::Start;

namespace {

// An instance_holder process that holds folder with its window open; null if it could not.
std::unique_ptr<QProcess> startHolder(const QString &folder)
{
    auto holder = std::make_unique<QProcess>();
    holder->start(INSTANCE_HOLDER, {folder});
    // Blocks until the holder has written its first output, so the caller does not go on before
    // the holder has reported on the folder.
    if (!holder->waitForStarted() || !holder->waitForReadyRead())
        return nullptr;
    // The move must be written out, because holder is not moved implicitly inside a conditional
    // expression. With any word other than "open" the pointer keeps the process, and its
    // destructor kills it on return.
    return holder->readLine().trimmed() == "open" ? std::move(holder) : nullptr;
}

// Runs a holder while this process serves the folder; its output, once it ended.
QByteArray runHolderServedHere(const QString &folder)
{
    QProcess holder;
    holder.start(INSTANCE_HOLDER, {folder});
    // stop() ends a holder by closing its input. Doing so at once means that a holder which did
    // get the folder would end as well, instead of waiting for input.
    holder.closeWriteChannel();
    // The answer comes from this process's event loop: wait without blocking it.
    if (!QTest::qWaitFor([&holder] { return holder.state() == QProcess::NotRunning; }, 30000))
        return "still running";
    return holder.readAllStandardOutput().trimmed();
}

// Ends a holder in the orderly way, by closing its standard input, and waits for it. A failed
// check returns from this helper only: the calling test goes on, already marked as failed.
void stop(QProcess &holder)
{
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
    QCOMPARE(holder.exitCode(), 0);
}

} // namespace

// This process and the holder child swap roles: in some tests this one has the folder and the
// child starts later, in others the child has it first. Each test makes its own temporary folder,
// so the locks and servers of one do not meet those of another.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void laterStartRaisesTheWindowThatHoldsTheFolder()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        SingleInstance first(dir.path());
        // The claim has to succeed before a holder is started, or the holder would find the folder
        // free.
        QCOMPARE(first.claim(prompter), Start::Open);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        QCOMPARE(runHolderServedHere(dir.path()), "raised-other");
        QCOMPARE(raised.count(), 1);
        // A second round shows that the first window goes on listening after it has served one
        // start.
        QCOMPARE(runHolderServedHere(dir.path()), "raised-other");
        QCOMPARE(raised.count(), 2);
        QVERIFY(prompter.calls().isEmpty());
    }

    void heldFolderWithoutAnsweringWindowIsRefused_data()
    {
        QTest::addColumn<bool>("windowHangs");
        QTest::newRow("a write command holds the folder") << false;
        QTest::newRow("the window that holds it hangs") << true;
    }

    void heldFolderWithoutAnsweringWindowIsRefused()
    {
        QFETCH(bool, windowHangs);
        QTemporaryDir dir;
        // Declared outside the branches so that the lock or the process is still alive when the
        // later instance makes its claim.
        std::unique_ptr<FolderLock> writeCommand;
        std::unique_ptr<QProcess> window;
        if (windowHangs) {
            // The SIGSTOP below freezes the holder: it still exists and keeps what it holds, but
            // it can answer nothing.
            window = startHolder(dir.path());
            QVERIFY(window);
            ::kill(pid_t(window->processId()), SIGSTOP);
        } else {
            writeCommand = std::make_unique<FolderLock>(dir.path());
        }

        ScriptedPrompter prompter;
        SingleInstance later(dir.path(), std::chrono::milliseconds(200));
        QCOMPARE(later.claim(prompter), Start::Refused);
        // Exactly one notice and no question, the same for both rows.
        const QList<ScriptedPrompter::Call> told{
            {ScriptedPrompter::Kind::Notice, noticeCaption.toString(), folderInUseText(), {}}};
        QCOMPARE(prompter.calls(), told);

        if (window) {
            ::kill(pid_t(window->processId()), SIGCONT);
            // Works only after the SIGCONT above: a stopped process cannot react to its closed
            // input, and the wait in stop() would run out.
            stop(*window);
        }
    }

    // A killed window leaves its lock and its socket behind; neither keeps the next one out.
    void windowThatDiedIsReplaced()
    {
        QTemporaryDir dir;
        const std::unique_ptr<QProcess> killed = startHolder(dir.path());
        QVERIFY(killed);
        ::kill(pid_t(killed->processId()), SIGKILL);
        // Wait for the process to be gone, or the claim could still meet a living holder.
        QVERIFY(killed->waitForFinished());

        ScriptedPrompter prompter;
        SingleInstance next(dir.path());
        QCOMPARE(next.claim(prompter), Start::Open);
        QSignalSpy raised(&next, &SingleInstance::raiseRequested);
        // Goes beyond the successful claim: a further start must reach the new window although the
        // dead one left its socket under the same folder.
        QCOMPARE(runHolderServedHere(dir.path()), "raised-other");
        QCOMPARE(raised.count(), 1);
    }

    void closedWindowLeavesTheFolderFree()
    {
        QTemporaryDir dir;
        const std::unique_ptr<QProcess> window = startHolder(dir.path());
        QVERIFY(window);
        stop(*window);
        ScriptedPrompter prompter;
        // The counterpart of the killed window: here the holder ended by itself. The instance is a
        // temporary and is gone again at the end of this statement.
        QCOMPARE(SingleInstance(dir.path()).claim(prompter), Start::Open);
    }

    void serverNameIsShortAndOneForEverySpellingOfAFolder()
    {
        QTemporaryDir dir;
        // Eighty of these characters take 240 bytes in UTF-8. That fits the usual limit of 255
        // bytes for one file name, but exceeds what the path of a Unix domain socket can hold.
        QVERIFY(QDir(dir.path()).mkpath("sub/" + QString(80, u'长')));
        QVERIFY(QFile::link(dir.path() + "/sub", dir.path() + "/link"));
        const QString name = SingleInstance::serverName(dir.path() + "/sub");
        QCOMPARE(SingleInstance::serverName(dir.path() + "/sub/"), name);
        QCOMPARE(SingleInstance::serverName(dir.path() + "/link"), name);
        // Goes down into the long folder and back up through "..", which is /sub again.
        QCOMPARE(SingleInstance::serverName(dir.path() + "/sub/" + QString(80, u'长') + "/.."), name);
        QVERIFY(SingleInstance::serverName(dir.path()) != name);
        const QString deep = SingleInstance::serverName(dir.path() + "/sub/" + QString(80, u'长'));
        QVERIFY(deep != name);
        // The name must not grow with the path: this folder's last component alone has 80
        // characters.
        QVERIFY(deep.size() < 50);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
