// The window program's memory never reaches a core dump, and no other process may read it.
#include "core_dumps.h"

#include <QTest>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel;

class TestCoreDumps : public QObject
{
    Q_OBJECT

private slots:
    // In a child process, so this test program stays debuggable. A hard limit of 0 is for good: an
    // unprivileged process cannot raise it again.
    void forbiddenForGood()
    {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const bool locked = forbidCoreDumps();
            rlimit limit{};
            getrlimit(RLIMIT_CORE, &limit);
            int failures = 0;
            failures |= locked ? 0 : 1;
            failures |= limit.rlim_cur == 0 && limit.rlim_max == 0 ? 0 : 2;
            failures |= prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 4;
            _exit(failures);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_GUILESS_MAIN(TestCoreDumps)
#include "tst_core_dumps.moc"
