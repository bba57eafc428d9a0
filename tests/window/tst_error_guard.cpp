// The handler guard: escaping errors end the handler and appear in the error box; the program goes on.
#include "error_guard.h"
#include "scripted_prompter.h"
#include "store_error.h"

#include <QPushButton>
#include <QTest>
#include <stdexcept>

using namespace vantrel;
using namespace vantrel::test;
using Kind = ScriptedPrompter::Kind;

// No window is needed: the guard is called directly, and the scripted prompter records what the
// error box would have shown.
class TestErrorGuard : public QObject
{
    Q_OBJECT

private slots:
    // The stop is added when the last character has a higher code than ".", U+002E: "i" is U+0069
    // and gets one, "!" is U+0021 and does not. The fullwidth "！" is U+FF01, so it gets one
    // although it ends a sentence.
    void fullStopIsAddedAfterCharactersThatSortAfterIt_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << u"Unable to write to /x/y.ini"_qs << u"Unable to write to /x/y.ini."_qs;
        QTest::newRow("full stop") << u"Cannot open file \"a\". Gone."_qs
                                   << u"Cannot open file \"a\". Gone."_qs;
        QTest::newRow("ASCII ! sorts before .") << u"Stop!"_qs << u"Stop!"_qs;
        QTest::newRow("closing quote sorts before .")
            << u"Cannot create file \"a\""_qs << u"Cannot create file \"a\""_qs;
        // The slash, U+002F, comes directly after the full stop and so tests the boundary.
        QTest::newRow("slash sorts after .") << u"/x/"_qs << u"/x/."_qs;
        QTest::newRow("fullwidth bracket") << u"无法写入（只读）"_qs << u"无法写入（只读）."_qs;
        QTest::newRow("fullwidth !") << u"出错了！"_qs << u"出错了！."_qs;
        // There is no last character to compare, so nothing is added.
        QTest::newRow("empty") << QString() << QString();
    }

    void fullStopIsAddedAfterCharactersThatSortAfterIt()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }

    void escapingErrorEndsTheHandlerAndIsShownInTheErrorBox_data()
    {
        QTest::addColumn<bool>("storeError");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("store error") << true << u"Unable to write to /x/y.ini"_qs
                                     << u"Unable to write to /x/y.ini."_qs;
        QTest::newRow("store error in Chinese") << true << u"写入失败！"_qs << u"写入失败！."_qs;
        // The text travels through what() as UTF-8 bytes and has to be read back as UTF-8.
        QTest::newRow("other exception, UTF-8 text") << false << u"内存不足"_qs << u"内存不足."_qs;
        QTest::newRow("other exception, empty text") << false << QString() << QString();
    }

    void escapingErrorEndsTheHandlerAndIsShownInTheErrorBox()
    {
        QFETCH(bool, storeError);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ScriptedPrompter prompter;
        QStringList steps;

        const bool completed = runGuarded(prompter, [&] {
            steps << u"before"_qs;
            if (storeError)
                throw StoreError(message);
            throw std::runtime_error(message.toStdString());
            // Not reached, since one of the two throws leaves the lambda first; steps therefore
            // ends at "before".
            steps << u"after"_qs;
        });

        QVERIFY(!completed);
        QCOMPARE(steps, QStringList{u"before"_qs});
        // The whole call log is compared, so a second box or another title would fail as well.
        const QList<ScriptedPrompter::Call> expected{{Kind::Error, u"Vantrel2012"_qs, shown, {}}};
        QCOMPARE(prompter.calls(), expected);
    }

    void handlerWithoutErrorShowsNothing()
    {
        ScriptedPrompter prompter;
        int runs = 0;
        QVERIFY(runGuarded(prompter, [&] { ++runs; }));
        QCOMPARE(runs, 1);
        QVERIFY(prompter.calls().isEmpty());
    }

    void guardedSlotKeepsWorkingAfterAnError()
    {
        ScriptedPrompter prompter;
        QPushButton button;
        int clicks = 0;
        // Qt does not support exceptions leaving a slot, so the wrapper has to catch the error
        // before it gets back to the signal.
        QObject::connect(&button, &QPushButton::clicked, &button, guarded(prompter, [&] {
            ++clicks;
            throw StoreError::unableToWrite(u"/data/Config.ini"_qs, u"No space left on device"_qs);
        }));

        button.click();
        // The second click shows that the connection survived the first error.
        button.click();

        QCOMPARE(clicks, 2);
        QCOMPARE(prompter.kinds(), (QList<Kind>{Kind::Error, Kind::Error}));
        // The stop after the reason comes from the error box: the message ends in "e", which sorts
        // after ".".
        QCOMPARE(prompter.calls().back().text,
                 u"Unable to write to /data/Config.ini. No space left on device."_qs);
    }
};

QTEST_MAIN(TestErrorGuard)
#include "tst_error_guard.moc"
