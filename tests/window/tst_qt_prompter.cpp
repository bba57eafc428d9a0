// The real dialogs: captions, icons, buttons and answers, each dialog answered as soon as it shows.
#include "qt_prompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace vantrel;

namespace {

// Acts on the next modal dialog once it shows, so the call under test returns; lives for one test.
class NextDialog final
{
public:
    // Must be constructed before the call that blocks: that call runs the dialog's own event loop,
    // which delivers the timer's ticks, so act runs while the prompter is still waiting for its
    // answer.
    explicit NextDialog(std::function<void(QDialog *)> act)
    {
        m_poll.setInterval(10);
        // The connection has no context object, but the timer that sends the signal is a member,
        // so the lambda and the this it holds end together with NextDialog.
        QObject::connect(&m_poll, &QTimer::timeout, [this, act = std::move(act)] {
            // The cast gives null both when no modal widget is up and when it is not a QDialog; in
            // either case the timer goes on and looks again 10 ms later.
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before act runs, so an event loop that runs inside act cannot bring a second
            // tick in here. One NextDialog answers one dialog.
            m_poll.stop();
            // Set before act, so seen() reports that a dialog came up even when a check inside act
            // fails.
            m_seen = true;
            // The dialog has to outlive act, because its visibility is read right afterwards. It
            // is still inside its own modal loop here, even if act has accepted or closed it.
            act(dialog);
            // A check that failed inside act returned early; the dialog must still go away.
            if (dialog->isVisible())
                dialog->reject();
        });
        m_poll.start();
    }

    // Tests check this after the call returns. Without it, a prompter that showed no dialog would
    // leave the checks inside act unrun, and the test could pass without having looked at
    // anything.
    bool seen() const { return m_seen; }

private:
    // The connected lambda holds this, so a copy or a moved object would leave it pointing at the
    // old one.
    Q_DISABLE_COPY_MOVE(NextDialog)
    QTimer m_poll;
    bool m_seen = false;
};

// Chooses the Prompter method that ask() calls, so one test body can run over several kinds of
// box. As a data column it needs no metatype declaration, since Qt 6 makes one where the type is
// used.
enum class Box
{
    Confirm,
    YesNoCancel,
    YesNo,
    Notice,
    Error,
};

// Asks through the prompter and gives the answer as a number (0 for a box without one).
int ask(Prompter &prompter, Box box, const QString &text)
{
    switch (box) {
    case Box::Confirm:
        // A bool becomes 1 or 0, so that confirm shares the int result column with the questions.
        return prompter.confirm(text) ? 1 : 0;
    case Box::YesNoCancel:
        return prompter.askYesNoCancel(text);
    case Box::YesNo:
        // Turned back into Prompter's own values, so the yes/no rows expect the same 6 and 7 as
        // the rows with three buttons.
        return prompter.askYesNo(text) ? Prompter::Yes : Prompter::No;
    case Box::Notice:
        prompter.notice(text);
        return 0;
    case Box::Error:
        prompter.error(text);
        return 0;
    }
    // Reached only by a value outside the enumerators. -1 matches none of the results the tables
    // expect (0, 1, 2, 6 and 7), so such a call cannot pass for an answer.
    return -1;
}

// Ends the box the way a user would. Keys go to the box itself, so its default and escape buttons
// decide the result, while the named buttons are looked up and clicked. A row may name only a
// button its box has, because button() gives null for the others. An action not listed here does
// nothing, and the caller's visibility check then fails.
void answer(QMessageBox *box, const QString &action)
{
    if (action == u"close")
        box->close();
    else if (action == u"Return")
        QTest::keyClick(box, Qt::Key_Return);
    else if (action == u"Escape")
        QTest::keyClick(box, Qt::Key_Escape);
    else if (action == u"Yes")
        box->button(QMessageBox::Yes)->click();
    else if (action == u"No")
        box->button(QMessageBox::No)->click();
    else if (action == u"OK")
        box->button(QMessageBox::Ok)->click();
    else if (action == u"Cancel")
        box->button(QMessageBox::Cancel)->click();
}

} // namespace

// Runs QtPrompter against real Qt dialogs. A test first sets up a NextDialog with its checks, then
// calls the prompter, which blocks; the checks run inside that call, and the dialog is ended by
// them or by NextDialog's fallback. Control then returns to the test, which compares the answer.
// Functions ending in _data supply the rows that QFETCH reads in the test of the same name.
class TestQtPrompter : public QObject
{
    Q_OBJECT

private slots:
    // The expected look of each kind of box. The question with three buttons and the error carry
    // the plain title, the others the longer caption. The default is Cancel for confirm and No for
    // yes/no, so a bare Return declines there, while the three-button question defaults to Yes.
    void eachBoxHasItsCaptionIconButtonsAndOwner_data()
    {
        QTest::addColumn<Box>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
        const QString notice = u"Vantrel V1.1 提醒您"_qs;
        const QString title = u"Vantrel2012"_qs;
        QTest::newRow("confirm") << Box::Confirm << notice << QMessageBox::Information
                                 << (QMessageBox::Ok | QMessageBox::Cancel) << QMessageBox::Cancel;
        QTest::newRow("yes/no/cancel")
            << Box::YesNoCancel << title << QMessageBox::Question
            << (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << QMessageBox::Yes;
        QTest::newRow("yes/no") << Box::YesNo << notice << QMessageBox::Question
                                << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::No;
        // A single button is wrapped in StandardButtons because a value streamed into a row must
        // have exactly the column's type. Joining two buttons with | already gives that type.
        QTest::newRow("notice") << Box::Notice << notice << QMessageBox::Information
                                << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok;
        QTest::newRow("error") << Box::Error << title << QMessageBox::Critical
                               << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok;
    }

    void eachBoxHasItsCaptionIconButtonsAndOwner()
    {
        QFETCH(Box, box);
        QFETCH(QString, caption);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(QMessageBox::StandardButton, defaultButton);
        QWidget window;
        QtPrompter prompter(&window);

        // The captures by reference are sound because the lambda runs during ask() below. A
        // failing QVERIFY or QCOMPARE in it returns from the lambda only: the failure is recorded,
        // NextDialog rejects the box, and the test body goes on.
        const NextDialog next([&](QDialog *dialog) {
            auto *shown = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(shown);
            QCOMPARE(shown->parentWidget(), &window);
            QCOMPARE(shown->windowTitle(), caption);
            QCOMPARE(shown->text(), u"确定要删除吗？"_qs);
            QCOMPARE(shown->icon(), icon);
            QCOMPARE(shown->standardButtons(), buttons);
            // defaultButton() gives a button object; standardButton() turns it back into the enum
            // value that the row holds.
            QCOMPARE(shown->standardButton(shown->defaultButton()), defaultButton);
        });
        // The lambda only looks and never answers, so NextDialog's reject ends the box and the
        // result is of no interest.
        ask(prompter, box, u"确定要删除吗？"_qs);
        QVERIFY(next.seen());
    }

    // Results are written as plain numbers, which pins the values behind the Prompter names: 6 for
    // Yes, 7 for No, 2 for Cancel. Confirm uses 1 and 0.
    void answersFollowTheButtonsKeysAndClosing_data()
    {
        QTest::addColumn<Box>("box");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("confirm: OK") << Box::Confirm << u"OK"_qs << 1;
        QTest::newRow("confirm: Cancel") << Box::Confirm << u"Cancel"_qs << 0;
        // Return presses the default button, which is Cancel in this box, so the answer is 0 and
        // not 1.
        QTest::newRow("confirm: Return takes the default") << Box::Confirm << u"Return"_qs << 0;
        QTest::newRow("confirm: Escape") << Box::Confirm << u"Escape"_qs << 0;
        QTest::newRow("confirm: closed") << Box::Confirm << u"close"_qs << 0;
        QTest::newRow("question: Yes") << Box::YesNoCancel << u"Yes"_qs << 6;
        QTest::newRow("question: No") << Box::YesNoCancel << u"No"_qs << 7;
        QTest::newRow("question: Cancel") << Box::YesNoCancel << u"Cancel"_qs << 2;
        QTest::newRow("question: Return takes the default") << Box::YesNoCancel << u"Return"_qs << 6;
        QTest::newRow("question: Escape") << Box::YesNoCancel << u"Escape"_qs << 2;
        QTest::newRow("question: closed") << Box::YesNoCancel << u"close"_qs << 2;
        QTest::newRow("yes/no: Yes") << Box::YesNo << u"Yes"_qs << 6;
        QTest::newRow("yes/no: No") << Box::YesNo << u"No"_qs << 7;
        QTest::newRow("yes/no: Return takes the default") << Box::YesNo << u"Return"_qs << 7;
        // This box has no Cancel button, so Escape, like closing the window below, counts as No
        // and gives 7.
        QTest::newRow("yes/no: Escape") << Box::YesNo << u"Escape"_qs << 7;
        QTest::newRow("yes/no: closed") << Box::YesNo << u"close"_qs << 7;
    }

    void answersFollowTheButtonsKeysAndClosing()
    {
        QFETCH(Box, box);
        QFETCH(QString, action);
        QFETCH(int, result);
        QWidget window;
        QtPrompter prompter(&window);

        const NextDialog next([&](QDialog *dialog) {
            auto *shown = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(shown);
            answer(shown, action);
            // Checked here because NextDialog would reject a box left open. That fallback could
            // produce the expected Cancel or No, and an action without effect would then look
            // right.
            QVERIFY2(!shown->isVisible(), "the action must end the box");
        });
        QCOMPARE(ask(prompter, box, u"是否保存？"_qs), result);
        QVERIFY(next.seen());
    }

    // Each row puts markup into a part that comes from elsewhere: an entry name, a group name, a
    // path or a reply. Left to guess the format, Qt would take such text for rich text. The first
    // row also has a line break that must survive.
    void outsideTextIsShownAsItIs_data()
    {
        QTest::addColumn<Box>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("entry name in the guard's question")
            << Box::YesNoCancel << u"项目“<b>网银</b>”的内容未保存，\r\n是否保存配置？"_qs;
        QTest::newRow("group name in a confirmation")
            << Box::Confirm << u"确定要删除分组“<u>A</u>”，及分组下全部内容？"_qs;
        QTest::newRow("export path in a notice") << Box::Notice << u"号码已保存到 /home/user/<h1>BIG.txt"_qs;
        QTest::newRow("update reply in a notice")
            << Box::Notice
            << u"发现新版2.0 <a href=\"file:///etc/passwd\">下载</a><img src=\"/tmp/x.png\">，请到官网下载升级！"_qs;
        QTest::newRow("file name in an error")
            << Box::Error << u"Cannot create file \"/tmp/<i>x</i>.txt\"."_qs;
    }

    // Rich text would make a link of any scheme, load a local picture, or set the text in a heading.
    void outsideTextIsShownAsItIs()
    {
        QFETCH(Box, box);
        QFETCH(QString, text);
        QWidget window;
        QtPrompter prompter(&window);

        const NextDialog next([&](QDialog *dialog) {
            auto *shown = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(shown);
            QCOMPARE(shown->text(), text);
            QCOMPARE(shown->textFormat(), Qt::PlainText);
            // This is Qt's own name for the child label that draws the text. Checking it as well
            // shows that the format and text reached the widget on screen and not only the box's
            // properties.
            const auto *label = shown->findChild<QLabel *>(u"qt_msgbox_label"_qs);
            QVERIFY(label);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->text(), text);
        });
        ask(prompter, box, text);
        QVERIFY(next.seen());
    }

    void boxIsAsWideAsItsCaption_data()
    {
        QTest::addColumn<Box>("box");
        QTest::newRow("notice") << Box::Notice;
        QTest::newRow("confirm") << Box::Confirm;
        QTest::newRow("yes/no/cancel") << Box::YesNoCancel;
        QTest::newRow("error") << Box::Error;
    }

    // A short text must not cut the caption short: a title bar draws it (in bold, often) beside
    // the window's icon and caption buttons, each about a title bar's height wide.
    void boxIsAsWideAsItsCaption()
    {
        QFETCH(Box, box);
        QtPrompter prompter(nullptr);

        const NextDialog next([&](QDialog *dialog) {
            // The expected width is an estimate: the caption in bold title bar type plus four
            // squares of title bar height. With a caption of 200 pixels and a height of 24, the
            // dialog must be at least 200 + 4 * 24 = 296 wide.
            QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
            titleFont.setBold(true);
            const int buttons = 4 * dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight);
            const int caption = QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle());
            QCOMPARE_GE(dialog->width(), caption + buttons);
        });
        // A single character keeps the text far narrower than the caption, so the text cannot be
        // what makes the box wide enough.
        ask(prompter, box, u"好"_qs);
        QVERIFY(next.seen());
    }

    void inputBoxGivesTheTextOnlyWhenAccepted_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("result");
        QTest::newRow("OK") << true << u"新名称"_qs;
        QTest::newRow("Cancel") << false << QString();
    }

    // Both rows type the new name before ending the dialog, so the Cancel row proves that typed
    // text is dropped and not merely that none was entered.
    void inputBoxGivesTheTextOnlyWhenAccepted()
    {
        QFETCH(bool, accept);
        QFETCH(QString, result);
        QWidget window;
        QtPrompter prompter(&window);

        const NextDialog next([&](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            QVERIFY(input);
            QCOMPARE(input->parentWidget(), &window);
            QCOMPARE(input->windowTitle(), u"重命名"_qs);
            QCOMPARE(input->labelText(), u"请输入新名称："_qs);
            QCOMPARE(input->textValue(), u"旧名称"_qs);
            input->setTextValue(u"新名称"_qs);
            accept ? input->accept() : input->reject();
        });
        // Starts as the opposite of what is expected, so the test notices if inputBox leaves the
        // flag unwritten, on OK as well as on Cancel.
        bool accepted = !accept;
        QCOMPARE(prompter.inputBox(u"重命名"_qs, u"请输入新名称："_qs, u"旧名称"_qs, &accepted), result);
        QCOMPARE(accepted, accept);
        QVERIFY(next.seen());
    }

    // Accepts twice in one dialog. The first, with an empty field, is refused: the dialog stays
    // and names the problem in its label. The second carries a passphrase with a space and Chinese
    // characters, which must come back unchanged.
    void passwordBoxHidesWhatIsTypedAndRefusesNothing()
    {
        QWidget window;
        QtPrompter prompter(&window);
        const NextDialog next([&](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), u"恢复密钥"_qs);
            auto *field = dialog->findChild<QLineEdit *>(u"PassphraseEdit"_qs);
            QVERIFY(field);
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            // The second field belongs to the dialog that sets a new passphrase; entering an
            // existing one needs no repeat.
            QVERIFY(!dialog->findChild<QLineEdit *>(u"PassphraseAgainEdit"_qs));
            dialog->accept(); // nothing typed: said, and the dialog stays
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->findChild<QLabel *>(u"PassphraseProblem"_qs)->text(), u"口令不能为空。"_qs);
            field->setText(u"口令 phrase"_qs);
            dialog->accept();
        });
        bool accepted = false;
        QCOMPARE(prompter.passwordBox(u"恢复密钥"_qs, u"此文件的口令："_qs, &accepted), u"口令 phrase"_qs);
        QVERIFY(accepted);
        QVERIFY(next.seen());
    }

    // Two empty fields agree with each other, so the first row also shows that emptiness is
    // reported in its own words and not as a mismatch.
    void newPassphrase_staysOpenUntilBothAgree_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("problem");
        QTest::newRow("nothing typed") << ""
                                       << "" << u"口令不能为空。"_qs;
        QTest::newRow("the two differ") << "one phrase"
                                        << "other phrase" << u"两次输入的口令不一致，请重新输入。"_qs;
    }
    // The refusal and the correction happen in the same dialog: the first accept must leave it
    // open with the problem shown, and the second, with equal texts, must close it and return the
    // phrase.
    void newPassphrase_staysOpenUntilBothAgree()
    {
        QFETCH(QString, first);
        QFETCH(QString, again);
        QFETCH(QString, problem);
        QtPrompter prompter(nullptr);
        const NextDialog next([&](QDialog *dialog) {
            auto *field = dialog->findChild<QLineEdit *>(u"PassphraseEdit"_qs);
            auto *second = dialog->findChild<QLineEdit *>(u"PassphraseAgainEdit"_qs);
            QVERIFY(field && second);
            QCOMPARE(second->echoMode(), QLineEdit::Password);
            field->setText(first);
            second->setText(again);
            dialog->accept();
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->findChild<QLabel *>(u"PassphraseProblem"_qs)->text(), problem);
            field->setText(u"agreed phrase"_qs);
            second->setText(u"agreed phrase"_qs);
            dialog->accept();
        });
        QCOMPARE(prompter.newPassphrase(u"密钥备份"_qs, u"保护此文件的口令："_qs), u"agreed phrase"_qs);
        QVERIFY(next.seen());
    }

    // A text is typed before the reject, so the empty result shows that cancelling drops it.
    void newPassphrase_cancelled_givesNothing()
    {
        QtPrompter prompter(nullptr);
        const NextDialog next([&](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(u"PassphraseEdit"_qs)->setText(u"typed"_qs);
            dialog->reject();
        });
        QCOMPARE(prompter.newPassphrase(u"密钥备份"_qs, u"保护此文件的口令："_qs), QString());
    }

    void fileDialogsGiveTheChosenNameOrNothing_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("accept");
        QTest::newRow("open, chosen") << false << true;
        QTest::newRow("open, cancelled") << false << false;
        QTest::newRow("save, chosen") << true << true;
        QTest::newRow("save, cancelled") << true << false;
    }

    void fileDialogsGiveTheChosenNameOrNothing()
    {
        QFETCH(bool, save);
        QFETCH(bool, accept);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Opening needs a file that exists; saving a new name asks no overwrite question.
        const QString chosen = dir.filePath(save ? u"导出.txt"_qs : u"导入.txt"_qs);
        // The file is only created; it closes as it goes out of scope, before the dialog looks for
        // it.
        if (!save) {
            QFile file(chosen);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QWidget window;
        QtPrompter prompter(&window);

        const NextDialog next([&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            QCOMPARE(files->parentWidget(), &window);
            QCOMPARE(files->windowTitle(), u"选择文件"_qs);
            QCOMPARE(files->nameFilters(), QStringList{u"文本文件 (*.txt)"_qs});
            QCOMPARE(files->testOption(QFileDialog::HideNameFilterDetails), !save); // the import's "*.txt"
            // The name typed below is bare, so the directory set here decides which full path the
            // dialog gives back.
            files->setDirectory(dir.path());
            // What the user types; selectFile leaves a focused name field alone.
            auto *name = files->findChild<QLineEdit *>(u"fileNameEdit"_qs);
            // The field is found by the name Qt's own widget dialog gives it; a native platform
            // dialog would have no such child.
            QVERIFY(name);
            name->setText(QFileInfo(chosen).fileName());
            accept ? dialog->accept() : dialog->reject(); // QFileDialog::accept is protected
        });
        const QString name = save ? prompter.saveFileName(u"选择文件"_qs, u"文本文件 (*.txt)"_qs)
                                  : prompter.openFileName(u"选择文件"_qs, u"文本文件 (*.txt)"_qs);
        // The whole path is compared, not just the name that was typed. A cancelled dialog gives
        // an empty string for opening and saving alike.
        QCOMPARE(name, accept ? chosen : QString());
        QVERIFY(next.seen());
    }

    // A bare name gets the kind's extension; a name with one of its own keeps it.
    void saveFileName_addsTheDefaultSuffixToABareName_data()
    {
        // The suffix is passed without its dot: "vkeys" turns 密钥 into 密钥.vkeys, while keys.bak
        // stays as typed although the first filter asks for *.vkeys.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("given");
        QTest::newRow("bare") << "密钥" << u"密钥.vkeys"_qs;
        QTest::newRow("with its own") << "keys.bak"
                                      << "keys.bak";
    }
    void saveFileName_addsTheDefaultSuffixToABareName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, given);
        QTemporaryDir dir;
        QtPrompter prompter(nullptr);
        const NextDialog next([&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            // The prompter takes one string with ";;" between the filters, and the dialog must
            // show them as two. The parentheses keep the comma in the braces from splitting the
            // macro's arguments.
            QCOMPARE(files->nameFilters(), (QStringList{u"密钥备份 (*.vkeys)"_qs, u"所有文件 (*)"_qs}));
            files->setDirectory(dir.path());
            files->findChild<QLineEdit *>(u"fileNameEdit"_qs)->setText(typed);
            dialog->accept();
        });
        QCOMPARE(prompter.saveFileName(u"密钥备份"_qs, u"密钥备份 (*.vkeys);;所有文件 (*)"_qs, u"vkeys"_qs),
                 dir.filePath(given));
    }

    // Qt's own buttons, translated by qtbase_zh_CN (Debian: qt6-translations-l10n).
    void guardButtonsReadChinese()
    {
        QtPrompter prompter(nullptr);

        const NextDialog next([&](QDialog *dialog) {
            auto *shown = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(shown);
            // The ampersand marks the shortcut letter and is part of the text a button returns, so
            // it belongs in the expected value.
            QCOMPARE(shown->button(QMessageBox::Yes)->text(), u"是(&Y)"_qs);
            QCOMPARE(shown->button(QMessageBox::No)->text(), u"否(&N)"_qs);
            QCOMPARE(shown->button(QMessageBox::Cancel)->text(), u"取消"_qs);
        });
        // The answer is not compared. The lambda leaves the box open, and NextDialog rejects it
        // once the captions are read.
        prompter.askYesNoCancel(u"是否保存？"_qs);
        QVERIFY(next.seen());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because a class with Q_OBJECT is defined in this source file itself.
QTEST_MAIN(TestQtPrompter)
#include "tst_qt_prompter.moc"
