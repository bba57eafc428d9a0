// SetBarText: the message shows and paints at once, and every message schedules its own blanking.
#include "status_messages.h"

#include <QTest>
#include <QTimer>
#include <memory>

using namespace std::chrono_literals;
using namespace vantrel;

namespace {

// Checks StatusMessages on real labels, with delays short enough to wait for. The first test
// counts paint events with the label below; the others use a plain QLabel and watch its text.
// Where a blanking has to be proved, or proved absent, the test writes a text into the pane itself
// and sees whether it disappears. Delays pass only while the event loop runs, which the QTRY
// macros take care of, and painting needs the widget application of QTEST_MAIN.
class PaintCountingLabel final : public QLabel
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QLabel::paintEvent(event);
    }
};

} // namespace

class TestStatusMessages : public QObject
{
    Q_OBJECT

private slots:
    void messageIsPaintedBeforeTheHandlerReturns()
    {
        PaintCountingLabel pane;
        pane.show();
        // A window is painted only once it is exposed. Waiting here also lets that happen before
        // the count is taken.
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // Ten seconds keep the blanking well away from the checks below.
        StatusMessages messages(&pane, 10s);
        const int paintsBefore = pane.paints;

        messages.setBarText(u"[工作]信息保存完毕！"_qs);

        QCOMPARE(pane.text(), u"[工作]信息保存完毕！"_qs);
        // No events are processed between the message and this check, so a paint that was merely
        // scheduled would not be counted yet.
        QCOMPARE_GT(pane.paints, paintsBefore);
    }

    void messageIsBlankedAfterTheDelay()
    {
        QLabel pane;
        StatusMessages messages(&pane, 50ms);
        messages.setBarText(u"已复制"_qs);
        QCOMPARE(pane.text(), u"已复制"_qs);
        QTRY_COMPARE(pane.text(), QString());
    }

    void earlierBlankingClearsALaterMessageWhoseOwnBlankingStillComes()
    {
        QLabel pane;
        StatusMessages messages(&pane, 200ms);
        // A text that the pane never shows: the comparison with an empty string below cannot pass
        // before the look has been taken.
        QString seenBetweenBlankings = u"(not looked)"_qs;

        messages.setBarText(u"第一条"_qs);
        // Timers run in the order they come due, so however slowly this runs, the second message
        // comes before the first one's blanking and the look comes between the two blankings.
        QTimer::singleShot(100ms, Qt::PreciseTimer, &pane, [&] {
            // In time: the first message at 0 ms is blanked at 200, this one at 100 ms is due at
            // 300, and the look comes at 250. The pane is empty by then because the first blanking
            // does not spare the newer text.
            messages.setBarText(u"第二条"_qs);
            QTimer::singleShot(150ms, Qt::PreciseTimer, &pane, [&] {
                seenBetweenBlankings = pane.text();
                // Only the blanking at 300 ms can remove this text, which proves that the second
                // message scheduled its own.
                pane.setText(u"for the second blanking to clear"_qs);
            });
        });

        QTRY_COMPARE(seenBetweenBlankings, QString());
        QTRY_COMPARE(pane.text(), QString());
    }

    void emptyTextEmptiesAtOnceAndStillSchedulesABlanking()
    {
        QLabel pane(u"旧消息"_qs);
        StatusMessages messages(&pane, 50ms);

        messages.setBarText(QString());
        QCOMPARE(pane.text(), QString());

        // The pane is already empty, so a blanking would go unnoticed without a text for it to
        // remove.
        pane.setText(u"for the blanking to clear"_qs);
        QTRY_COMPARE(pane.text(), QString());
    }

    void lastingTextOutlivesBlankingsUntilTheNextMessage()
    {
        QLabel pane;
        StatusMessages messages(&pane, 100ms);
        messages.setBarText(u"已保存"_qs);
        messages.setLastingText(u"正在检测新版…"_qs);
        bool firstBlankingPassed = false;
        // The blanking of the first message is due at 100 ms; at 150 ms it has passed, and the
        // lasting text must still be there.
        QTimer::singleShot(150ms, Qt::PreciseTimer, &pane, [&] { firstBlankingPassed = true; });
        QTRY_VERIFY(firstBlankingPassed);
        QCOMPARE(pane.text(), u"正在检测新版…"_qs);

        messages.setBarText(u"已经是最新版。"_qs);
        QCOMPARE(pane.text(), u"已经是最新版。"_qs);
        // The lasting text does not switch blanking off for good: the message after it disappears
        // as usual.
        QTRY_COMPARE(pane.text(), QString());
    }

    void blankingDueAfterTheMessagesAreGoneDoesNothing()
    {
        QLabel pane;
        auto messages = std::make_unique<StatusMessages>(&pane, 20ms);
        messages->setBarText(u"正在退出"_qs);
        // Destroyed at once, while the blanking of 20 ms is still outstanding.
        messages.reset();
        pane.setText(u"shown by someone else"_qs);

        // Under the sanitizers a touch of the freed messages fails here.
        bool waitedPastIt = false;
        QTimer::singleShot(60ms, Qt::PreciseTimer, [&] { waitedPastIt = true; });
        QTRY_VERIFY(waitedPastIt);
        QCOMPARE(pane.text(), u"shown by someone else"_qs);
    }

    void blankingDueAfterThePaneIsGoneDoesNothing()
    {
        auto pane = std::make_unique<QLabel>();
        StatusMessages messages(pane.get(), 20ms);
        messages.setBarText(u"正在退出"_qs);

        pane.reset();
        // The object notices that its label was deleted and gives null instead of a dangling
        // pointer.
        QCOMPARE(messages.pane(), nullptr);
        // A message without a pane must be harmless too, not only the blanking that was already
        // due.
        messages.setBarText(u"无处显示"_qs);

        // Outlive the blanking's due time; under the sanitizers a touch of the freed pane fails here.
        bool waitedPastIt = false;
        QTimer::singleShot(60ms, Qt::PreciseTimer, [&] { waitedPastIt = true; });
        QTRY_VERIFY(waitedPastIt);
    }
};

QTEST_MAIN(TestStatusMessages)
#include "tst_status_messages.moc"
