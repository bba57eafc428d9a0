// The scripted prompter that window tests rely on: queued answers in order, every call recorded,
// and an unexpected question fails the test instead of blocking it.
#include "scripted_prompter.h"

#include <QTest>

using namespace vantrel;
using namespace vantrel::test;
using Kind = ScriptedPrompter::Kind;
using Call = ScriptedPrompter::Call;

// Drives a ScriptedPrompter as a window test would: answers are queued first, questions are then
// asked, and the record is compared at the end. The first test uses up its queue exactly; the
// data-driven one asks a question for which only an answer of another kind is waiting. Each case
// builds its own prompter, so neither answers nor records carry over. The file runs under the
// GUI-less main, where there is no widget application that could show a real dialog.
class TestScriptedPrompter : public QObject
{
    Q_OBJECT

private slots:
    void answersInQueueOrderAndRecordsEveryCall()
    {
        ScriptedPrompter prompter;
        prompter.answerConfirm(true);
        prompter.answerConfirm(false);
        prompter.answerYesNoCancel(Prompter::No);
        prompter.answerInput(u"新分组"_qs);
        prompter.cancelInput();
        prompter.answerOpenFileName(u"/home/u/导入.txt"_qs);
        // An empty name is an answer like any other: saveFileName below uses it up and hands it
        // back, and it does not count as unanswered.
        prompter.answerSaveFileName(QString());
        prompter.answerChoice(1);
        // The questions go through a reference to the interface, while queueing and reading the
        // record need the ScriptedPrompter itself.
        Prompter &asked = prompter;

        QCOMPARE(asked.confirm(u"删除吗？"_qs), true);
        QCOMPARE(asked.confirm(u"再删除吗？"_qs), false);
        QCOMPARE(asked.askYesNoCancel(u"保存吗？"_qs), Prompter::No);
        // Starts as the opposite of what is expected, so the check below proves that inputBox
        // wrote it.
        bool accepted = false;
        QCOMPARE(asked.inputBox(u"新建"_qs, u"名称"_qs, u"分组"_qs, &accepted), u"新分组"_qs);
        QVERIFY(accepted);
        // accepted is still true from the box before, so this also proves that a cancelled box
        // sets it to false.
        QCOMPARE(asked.inputBox(u"改名"_qs, u"名称"_qs, u"旧名"_qs, &accepted), QString());
        QVERIFY(!accepted);
        asked.notice(u"完成"_qs);
        QCOMPARE(asked.openFileName(u"导入"_qs, u"文本 (*.txt)"_qs), u"/home/u/导入.txt"_qs);
        QCOMPARE(asked.saveFileName(u"导出"_qs, u"文本 (*.txt)"_qs), QString());
        asked.error(u"Unable to write to /x."_qs);
        QCOMPARE(asked.chooseItem(u"恢复备份"_qs, u"选择："_qs, {"2026-12-15", "2026-12-14"}), 1);

        // The calls above pass no caption for these kinds, yet one is recorded. Confirmations and
        // notices carry the first, yes/no/cancel questions and errors the second.
        const QString notice = u"Vantrel V1.1 提醒您"_qs;
        const QString title = u"Vantrel2012"_qs;
        // The last field depends on the kind: the initial text of an input box, the filter of a
        // file dialog, the choices of a list joined by line feeds. File dialogs leave the third
        // field empty.
        const QList<Call> expected{
            {Kind::Confirm, notice, u"删除吗？"_qs, {}},
            {Kind::Confirm, notice, u"再删除吗？"_qs, {}},
            {Kind::YesNoCancel, title, u"保存吗？"_qs, {}},
            {Kind::InputBox, u"新建"_qs, u"名称"_qs, u"分组"_qs},
            {Kind::InputBox, u"改名"_qs, u"名称"_qs, u"旧名"_qs},
            {Kind::Notice, notice, u"完成"_qs, {}},
            {Kind::OpenFileName, u"导入"_qs, {}, u"文本 (*.txt)"_qs},
            {Kind::SaveFileName, u"导出"_qs, {}, u"文本 (*.txt)"_qs},
            {Kind::Error, title, u"Unable to write to /x."_qs, {}},
            {Kind::ChooseItem, u"恢复备份"_qs, u"选择："_qs, "2026-12-15\n2026-12-14"},
        };
        QCOMPARE(prompter.calls(), expected);
        // Eight answers were queued and eight questions asked. The notice and the error are
        // recorded too, which makes ten calls, but they take nothing from the queue.
        QCOMPARE(prompter.pendingAnswers(), 0);
        QVERIFY(prompter.unanswered().isEmpty());
    }

    // One row for each kind that waits for an answer; Notice and Error have no row because they
    // ask nothing.
    void unansweredQuestionFailsTheTestAndGetsTheCautiousAnswer_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("input box") << Kind::InputBox;
        QTest::newRow("confirmation") << Kind::Confirm;
        QTest::newRow("yes/no/cancel") << Kind::YesNoCancel;
        QTest::newRow("open file name") << Kind::OpenFileName;
        QTest::newRow("save file name") << Kind::SaveFileName;
        QTest::newRow("choice") << Kind::ChooseItem;
    }

    void unansweredQuestionFailsTheTestAndGetsTheCautiousAnswer()
    {
        QFETCH(Kind, kind);
        ScriptedPrompter prompter;
        // An answer of another kind must not be taken for this one.
        if (kind == Kind::Confirm)
            prompter.answerYesNoCancel(Prompter::Yes);
        else
            prompter.answerConfirm(true);

        // The expectation applies to the next check that runs. That is the prompter's own, since
        // the question is asked while QCOMPARE's arguments are evaluated. Continue lets the
        // function go on to look at the returned value. Should the prompter not fail, the
        // expectation would fall on a passing check, which Qt Test reports as a failure too.
        QEXPECT_FAIL("", "no answer is queued for this question", Continue);
        switch (kind) {
        case Kind::InputBox: {
            // Starts true, so the check below fails unless the unanswered box resets it.
            bool accepted = true;
            QCOMPARE(prompter.inputBox(u"新建"_qs, u"名称"_qs, u"x"_qs, &accepted), QString());
            QVERIFY(!accepted);
            break;
        }
        case Kind::Confirm:
            QCOMPARE(prompter.confirm(u"删除吗？"_qs), false);
            break;
        case Kind::YesNoCancel:
            QCOMPARE(prompter.askYesNoCancel(u"保存吗？"_qs), Prompter::Cancel);
            break;
        case Kind::OpenFileName:
            QCOMPARE(prompter.openFileName(u"导入"_qs, u"*.txt"_qs), QString());
            break;
        case Kind::SaveFileName:
            QCOMPARE(prompter.saveFileName(u"导出"_qs, u"*.txt"_qs), QString());
            break;
        case Kind::ChooseItem:
            // -1 is no index into the list, whereas 0 would mean that "a" was chosen.
            QCOMPARE(prompter.chooseItem(u"恢复备份"_qs, u"选择"_qs, {"a", "b"}), -1);
            break;
        default:
            QFAIL("notices and errors need no answer");
        }
        QCOMPARE(prompter.unanswered().size(), 1);
        // The answer of the other kind is still queued: it was neither used nor dropped.
        QCOMPARE(prompter.pendingAnswers(), 1);
        // A question is recorded even when nothing could answer it.
        QCOMPARE(prompter.kinds(), QList<Kind>{kind});
    }
};

QTEST_GUILESS_MAIN(TestScriptedPrompter)
#include "tst_scripted_prompter.moc"
