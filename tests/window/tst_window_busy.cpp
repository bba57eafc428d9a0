// The busy flag: set while a scope lives, nested scopes keep it, and an escaping error clears it.
#include "error_guard.h"
#include "scripted_prompter.h"
#include "store_error.h"
#include "window_busy.h"

#include <QCoreApplication>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

// Checks WindowBusy through its Scope objects: the flag follows their lifetime, whether a block
// ends normally or an exception unwinds it. The last test shows what the flag is for, as a handler
// that looks at it first gives up when the event loop runs it in the middle of another operation.
// Each test has its own WindowBusy, so no state is shared.
class TestWindowBusy : public QObject
{
    Q_OBJECT

private slots:
    void busyWhileAnyScopeLives()
    {
        WindowBusy busy;
        QVERIFY(!busy.isBusy());
        {
            const WindowBusy::Scope outer(busy);
            QVERIFY(busy.isBusy());
            {
                const WindowBusy::Scope inner(busy);
                QVERIFY(busy.isBusy());
            }
            // Two scopes were alive and one has ended. A plain flag that each scope's end sets to
            // false would fail here.
            QVERIFY2(busy.isBusy(), "the inner scope's end must not clear the outer one");
        }
        QVERIFY(!busy.isBusy());
    }

    void errorLeavingTheScopeClearsTheFlag()
    {
        WindowBusy busy;
        ScriptedPrompter prompter;
        // The error leaves the lambda, which destroys the scope on its way, and runGuarded stops
        // it and reports it through the prompter. That report is the one call counted below.
        runGuarded(prompter, [&] {
            const WindowBusy::Scope scope(busy);
            throw StoreError::unableToWrite(u"/x/Config.ini"_qs, u"Input/output error"_qs);
        });
        QVERIFY(!busy.isBusy());
        QCOMPARE(prompter.calls().size(), 1);
    }

    void handlerReachedThroughPendingEventsDoesNotStartWhileBusy()
    {
        WindowBusy busy;
        int secondRuns = 0;
        // The handler asks for the flag before it does any work; secondRuns counts only the runs
        // that got past this check.
        const auto secondHandler = [&] {
            if (busy.isBusy())
                return;
            ++secondRuns;
        };
        {
            const WindowBusy::Scope scope(busy);
            // What PM does between steps: a click that was waiting is dispatched now.
            QMetaObject::invokeMethod(QCoreApplication::instance(), secondHandler, Qt::QueuedConnection);
            QCoreApplication::processEvents();
            QCOMPARE(secondRuns, 0);
        }
        // Queued again with no scope alive, the same handler now runs. The total is 1 and not 2:
        // the call turned away earlier was dropped, not kept for later.
        QMetaObject::invokeMethod(QCoreApplication::instance(), secondHandler, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCOMPARE(secondRuns, 1);
    }
};

QTEST_GUILESS_MAIN(TestWindowBusy)
#include "tst_window_busy.moc"
