// Locking through the real window: a sealed ring starts locked, the passphrase opens it and a wrong
// one waits longer each time; 锁定 asks about unsaved changes first and leaves no password in any
// widget, model or the clipboard, and no key; the idle time locks; 设置主密码… sets, changes and
// removes the passphrase, 自动锁定… the idle time. Without a passphrase the window is as it was.
#include "account_tree_model.h"
#include "entry_edit_session.h"
#include "find_dialog.h"
#include "lock_fixture.h"
#include "password_health_controller.h"
#include "qt_prompter.h"
#include "record_table_model.h"
#include "store_error.h"
#include "tree_clicks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;

namespace {

// Gathers the texts depth first. The edit role is read beside the display role, as a model can
// show a mask and still hand out the value for editing. Children are looked for under column 0,
// where Qt's tree models keep them.
void collectModelTexts(const QAbstractItemModel &model, const QModelIndex &parent, QStringList &texts)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        for (int column = 0; column < model.columnCount(parent); ++column) {
            const QModelIndex index = model.index(row, column, parent);
            texts << index.data(Qt::DisplayRole).toString() << index.data(Qt::EditRole).toString();
        }
        collectModelTexts(model, model.index(row, 0, parent), texts);
    }
}

// Every text a widget of the application shows or holds, or a model behind it; the clipboard's too.
QStringList everyText()
{
    QStringList texts{QGuiApplication::clipboard()->text()};
    QList<QWidget *> widgets;
    // Hidden widgets are included, which matters because the window's content is hidden, not
    // destroyed, while locked. A dialog may turn up twice, as a top-level widget and as a child;
    // that does no harm to a search.
    for (QWidget *top : QApplication::topLevelWidgets())
        widgets << top << top->findChildren<QWidget *>();
    for (const QWidget *widget : std::as_const(widgets)) {
        texts << widget->windowTitle() << widget->toolTip();
        // A masked field returns mask characters from displayText() but the password itself from
        // text(), so both are taken.
        if (const auto *line = qobject_cast<const QLineEdit *>(widget))
            texts << line->text() << line->displayText();
        else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
            texts << plain->toPlainText();
        else if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
            texts << rich->toPlainText();
        else if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        else if (const auto *combo = qobject_cast<const QComboBox *>(widget))
            texts << combo->currentText();
        else if (const auto *view = qobject_cast<const QAbstractItemView *>(widget); view && view->model())
            collectModelTexts(*view->model(), QModelIndex(), texts);
    }
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Catches models that no view has at the moment and which the widget loop would therefore
        // miss.
        for (const QAbstractItemModel *model : top->findChildren<QAbstractItemModel *>())
            collectModelTexts(*model, QModelIndex(), texts);
    }
    return texts;
}

// The fixture's passwords and memo found anywhere, with the text that holds each.
QStringList secretsShown()
{
    // One line for each pair of a secret and a text that holds it; the text is kept to tell where
    // the secret stayed. An empty list means that nothing was found.
    QStringList found;
    for (const QString &text : everyText()) {
        for (const QString &secret : fixtureSecrets) {
            if (text.contains(secret))
                found << secret + u" in \""_qs + text + u'"';
        }
    }
    return found;
}

} // namespace

// Each test and data row gets a fixture of its own and mostly picks the initial state with
// start(): sealed or without a passphrase. Settings that the window has to find are written before
// that call.
class TestLock : public QObject
{
    Q_OBJECT

    std::unique_ptr<LockFixture> m_fixture;

    LockFixture &f() { return *m_fixture; }
    const WindowControls &ui() { return f().ui(); }
    void start(bool sealed)
    {
        f().writeData(sealed);
        f().startWindow();
    }
    // A sealed ring comes up locked, so tests that need an open window unlock it with the
    // fixture's passphrase first.
    void startUnlocked()
    {
        start(true);
        f().unlockWith(masterPassphrase);
        QVERIFY(!f().isLocked());
    }
    void showEntry(int row) { clickNode(f().window(), f().entry(row)); }
    // For tests in which the lock must go through; where a question may stop it, the item is
    // triggered directly.
    void lock()
    {
        ui().LockItem->trigger();
        QVERIFY(f().isLocked());
    }

private slots:
    void init() { m_fixture = std::make_unique<LockFixture>(); }

    void cleanup()
    {
        QVERIFY(f().prompter().unanswered().isEmpty());
        // An answer left over means that an expected question was not asked, which fails the test
        // just as an unexpected one does.
        QCOMPARE(f().prompter().pendingAnswers(), 0);
        m_fixture.reset();
    }

    void noPassphrase_theWindowIsAsBefore()
    {
        start(false);
        QVERIFY(!f().isLocked());
        QVERIFY(!f().panel());
        QCOMPARE(f().window().centralWidget(), ui().client);
        QCOMPARE(f().window().treeModel().rowCount(), 1);
        QVERIFY(!ui().LockItem->isEnabled());
        QVERIFY(ui().MasterPassphraseItem->isEnabled());
        // Triggered although it is disabled, the item must still not lock a window that has no
        // passphrase to open it again.
        ui().LockItem->trigger();
        QVERIFY(!f().isLocked());
        showEntry(0);
        QCOMPARE(ui().LabeledEdit3->value(), fixtureSecrets[0]);
    }

    void sealed_startsLockedAndReadsTheTreeOnlyWhenOpened()
    {
        start(true);
        QVERIFY(f().isLocked());
        QVERIFY(f().panel()->isVisible());
        QVERIFY(f().panel()->passphraseField()->hasFocus());
        // The passphrase is never copied out of its field.
        QLineEdit *field = f().panel()->passphraseField();
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // Known text shows whether a copy took place; an empty clipboard could not tell "nothing
        // copied" from "empty text copied".
        QGuiApplication::clipboard()->setText(u"before"_qs);
        field->setText(masterPassphrase);
        field->selectAll();
        // QLineEdit refuses copy and cut unless its echo mode is Normal. Everything is selected
        // first, as without a selection the keys would do nothing in any case.
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_qs);
        field->setText(QString());
        QVERIFY(!ui().client->isVisible());
        // The tree is empty and not merely hidden: nothing has been read into it before the ring
        // is open.
        QCOMPARE(f().window().treeModel().rowCount(), 0);
        QVERIFY(!f().ring().isUnlocked());
        for (const QAction *item : {ui().N25, ui().N11, ui().KeyBackupItem, ui().DataExportItem,
                                    ui().PasswordHealthItem, ui().LockItem, ui().MasterPassphraseItem})
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        QVERIFY(ui().N23->isEnabled());
        QCOMPARE(secretsShown(), QStringList());

        f().unlockWith(masterPassphrase);
        QVERIFY(!f().isLocked());
        QVERIFY(f().ring().isUnlocked());
        QVERIFY(ui().client->isVisible());
        QVERIFY(!f().panel()->isVisible());
        // The passphrase must not stay in the hidden panel's field.
        QCOMPARE(f().panel()->passphraseField()->text(), QString());
        QCOMPARE(f().window().treeModel().rowCount(), 1);
        for (const QAction *item : {ui().N25, ui().KeyBackupItem, ui().LockItem, ui().MasterPassphraseItem})
            QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
        showEntry(0);
        QCOMPARE(ui().LabeledEdit3->value(), fixtureSecrets[0]);
    }

    void wrongPassphrase_saysSoAndWaitsLongerEachTime()
    {
        start(true);
        LockPanel *panel = f().panel();
        f().unlockWith(u"wrong"_qs);
        QVERIFY(f().isLocked());
        QVERIFY(!f().ring().isUnlocked());
        QCOMPARE(panel->findChild<QLabel *>(u"LockProblem"_qs)->text(), u"主密码不正确，请稍候再试。"_qs);
        QCOMPARE(panel->passphraseField()->text(), QString());
        // The wait doubles here: 1000 ms after the first wrong passphrase, 2000 ms after the
        // second.
        QCOMPARE(f().lock().unlockDelay(), 1000ms);
        QVERIFY(!panel->unlockButton()->isEnabled());
        // Enter does not get round the wait.
        panel->passphraseField()->setText(masterPassphrase);
        // The passphrase is the right one, so staying locked shows that it is the wait that
        // refuses it.
        QTest::keyClick(panel->passphraseField(), Qt::Key_Return);
        QVERIFY(f().isLocked());

        QTRY_VERIFY(panel->unlockButton()->isEnabled());
        f().unlockWith(u"wrong again"_qs);
        QCOMPARE(f().lock().unlockDelay(), 2000ms);
        QVERIFY(!panel->unlockButton()->isEnabled());
        QCOMPARE(f().window().treeModel().rowCount(), 0);
    }

    void lock_leavesNoPasswordAnywhereAndForgetsTheKeys()
    {
        // The test first spreads the secrets over many places, namely the clipboard, the editors,
        // the record list, the find dialog and the health dialog, so that the lock has something
        // to clear in each.
        startUnlocked();
        showEntry(0);
        ui().CopySitePassword[0]->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), fixtureSecrets[0]);
        showEntry(1);
        ui().RzToolButton2->click();
        // A row being modified: its password stands in the editors.
        QTreeView *list = ui().ListView1;
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Opens the list's menu on the selected row as a right click would; it is hidden again,
        // and N10 is then triggered without it.
        emit list->customContextMenuRequested(QPoint(2, 2));
        ui().PopQQ->hide();
        ui().N10->trigger();
        QVERIFY(f().window().session().isModifyingRow());
        QCOMPARE(ui().LabeledEdit25->value(), fixtureSecrets[2]);
        // The find dialog, its index built and a memo line found.
        QTest::keyClick(&f().window(), Qt::Key_F, Qt::ControlModifier);
        auto *find = f().window().findChild<FindDialog *>();
        QVERIFY(find);
        find->findChild<QLineEdit *>()->setText(u"memo-note"_qs);
        QTRY_COMPARE(find->findChild<QTreeWidget *>(u"FindResults"_qs)->topLevelItemCount(), 1);
        ui().PasswordHealthItem->trigger();
        QVERIFY(f().window().findChild<QDialog *>(u"PasswordHealthDialog"_qs));
        // Every secret is there to be found before the lock, the password copied above too.
        QStringList before = secretsShown();
        // Without this the empty list after the lock would prove nothing. The filter relies on the
        // wording of secretsShown(), in which the secret is followed by " in".
        for (const QString &secret : fixtureSecrets)
            QVERIFY2(!before.filter(secret + u" in"_qs).isEmpty(), qPrintable(secret));

        // The row is still under modification and no answer is scripted, so the lock has to go
        // through without asking; a question would fail the test in cleanup().
        lock();
        QCOMPARE(secretsShown(), QStringList());
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        // findChild() finds hidden children as well, so null means that the dialog is no longer
        // there, not just closed.
        QVERIFY(!f().window().findChild<FindDialog *>());
        QVERIFY(!f().window().findChild<QDialog *>(u"PasswordHealthDialog"_qs));
        QCOMPARE(f().window().treeModel().rowCount(), 0);
        QVERIFY(!f().window().session().shownEntry());
        QVERIFY(!f().window().session().isModifyingRow());
        QVERIFY(!f().ring().isUnlocked());
        // The ring must refuse by throwing, so code that still asks for the key while locked gets
        // an error and no value.
        QVERIFY_THROWS_EXCEPTION(StoreError, f().ring().key());
        QVERIFY_THROWS_EXCEPTION(StoreError, f().ring().ids());
        QVERIFY(f().panel()->isVisible());
        // focusWidget() of the window gives the answer even when the window is not the active one,
        // unlike hasFocus() on the field.
        QCOMPARE(f().window().focusWidget(), f().panel()->passphraseField());

        // Opened again: the tree, and the entry that was shown.
        f().unlockWith(masterPassphrase);
        QCOMPARE(f().window().treeModel().rowCount(), 1);
        QVERIFY(f().window().session().shownEntry());
        QCOMPARE(f().window().session().shownEntry()->name(), u"qq"_qs);
        QCOMPARE(f().window().panels().records(EntryType::General).model().rowCount(), 1);
        // Modifying a row disables the tree, and that state must not outlast the lock.
        QVERIFY(ui().TreeV1->isEnabled());
        QVERIFY(!secretsShown().isEmpty());
    }

    void lock_asksAboutUnsavedChangesFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("locks");
        QTest::addColumn<QString>("domainAfter"); // once opened again, or kept open
        QTest::newRow("yes saves") << int(Prompter::Yes) << true << u"new.example"_qs;
        QTest::newRow("no discards") << int(Prompter::No) << true << u"old.example"_qs;
        QTest::newRow("cancel keeps it open") << int(Prompter::Cancel) << false << u"new.example"_qs;
    }

    void lock_asksAboutUnsavedChangesFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, locks);
        QFETCH(QString, domainAfter);
        startUnlocked();
        showEntry(0);
        ui().LabeledEdit4->setText(u"new.example"_qs);
        f().prompter().answerYesNoCancel(answer);
        ui().LockItem->trigger();
        QCOMPARE(f().prompter().kinds(), QList<ScriptedPrompter::Kind>{ScriptedPrompter::Kind::YesNoCancel});
        QCOMPARE(f().isLocked(), locks);
        // The ring follows the window: after Cancel it stays open together with the unsaved edit.
        QCOMPARE(f().ring().isUnlocked(), !locks);
        if (locks) {
            QCOMPARE(secretsShown(), QStringList());
            f().unlockWith(masterPassphrase);
        }
        // After Yes the new domain comes back from the stored entry, after No the old one; after
        // Cancel the editor was never emptied.
        QCOMPARE(ui().LabeledEdit4->text(), domainAfter);
        QCOMPARE(ui().LabeledEdit3->value(), fixtureSecrets[0]);
    }

    void idleTime_locks()
    {
        // Written before the window is made, so that it is in force from the start.
        QVERIFY(LockSettings(LockSettings::defaultPath()).setIdleMinutes(0.001)); // 60 ms
        startUnlocked();
        QTRY_VERIFY(f().isLocked());
        QVERIFY(!f().ring().isUnlocked());
        QCOMPARE(f().window().treeModel().rowCount(), 0);
    }

    // Away from unsaved changes: the question waits, and its answer counts as for 锁定.
    void idleTime_asksAboutUnsavedChangesFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("locks");
        QTest::newRow("yes saves") << int(Prompter::Yes) << true;
        QTest::newRow("cancel keeps it open") << int(Prompter::Cancel) << false;
    }

    void idleTime_asksAboutUnsavedChangesFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, locks);
        QVERIFY(LockSettings(LockSettings::defaultPath()).setIdleMinutes(0.001));
        startUnlocked();
        showEntry(0);
        ui().LabeledEdit4->setText(u"new.example"_qs);
        f().prompter().answerYesNoCancel(answer);
        // The question comes from the idle timer without any action of the test, so its arrival is
        // waited for.
        QTRY_COMPARE(f().prompter().calls().size(), 1);
        QCOMPARE(f().isLocked(), locks);
        QVERIFY(f().window().centralWidget()->isVisible());
        if (locks)
            f().unlockWith(masterPassphrase);
        // Both answers keep the new domain: Yes through the store, Cancel in the editor.
        QCOMPARE(ui().LabeledEdit4->text(), u"new.example"_qs);
    }

    // A real question box open when the idle time comes, or when 锁定 is chosen in the tray menu,
    // is closed, as if cancelled, and the lock follows once its command has ended.
    void lock_closesAQuestionLeftOpen_data()
    {
        QTest::addColumn<bool>("idle");
        QTest::newRow("idle time") << true;
        QTest::newRow("锁定 in the tray menu") << false;
    }

    void lock_closesAQuestionLeftOpen()
    {
        QFETCH(bool, idle);
        if (idle)
            QVERIFY(LockSettings(LockSettings::defaultPath()).setIdleMinutes(0.001));
        f().writeData(true);
        // The scripted prompter opens no box, so the real one is used here; its box is left for
        // the lock, or failing that the rescue timer, to close.
        QtPrompter prompter(nullptr);
        f().startWindow(&prompter);
        f().unlockWith(masterPassphrase);
        // Set up beforehand, as the trigger of IdleLockItem blocks: the timer fires in the event
        // loop of the modal box.
        if (!idle)
            QTimer::singleShot(50, ui().LockItem, &QAction::trigger);
        // Should the box stay, the test fails rather than waits for ever.
        bool closedByTest = false;
        QTimer rescue;
        connect(&rescue, &QTimer::timeout, this, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                closedByTest = true;
                modal->close();
            }
        });
        // Far beyond the 50 or 60 ms after which the lock itself should close the box.
        rescue.start(5000);
        ui().IdleLockItem->trigger(); // asks for the minutes in a modal box
        // Reached only when the box has closed; the flag tells who closed it.
        QVERIFY(!closedByTest);
        QTRY_VERIFY(f().isLocked());
        // Cancelled: the setting is as it was.
        QCOMPARE(LockSettings(LockSettings::defaultPath()).idleMinutes(),
                 idle ? 0.001 : LockSettings::defaultIdleMinutes);
    }

    // The same short idle time, without a passphrase: nothing to lock with.
    void idleTime_withoutPassphrase_changesNothing()
    {
        QVERIFY(LockSettings(LockSettings::defaultPath()).setIdleMinutes(0.001));
        start(false);
        // Five times the idle time of 60 ms, so a timer that ran would have shown itself.
        QTest::qWait(300);
        QVERIFY(!f().isLocked());
        QCOMPARE(f().window().treeModel().rowCount(), 1);
    }

    void masterPassphrase_setChangedAndRemoved()
    {
        start(false);
        ScriptedPrompter &prompter = f().prompter();
        prompter.answerNewPassphrase(u"one"_qs);
        ui().MasterPassphraseItem->trigger();
        QVERIFY(f().ring().isSealed());
        QVERIFY(ui().LockItem->isEnabled());
        QVERIFY(prompter.calls().last().text.contains(u"密钥备份"_qs));
        // Kept over a restart: the window starts locked.
        f().startWindow();
        QVERIFY(f().isLocked());
        f().unlockWith(u"one"_qs);
        QVERIFY(!f().isLocked());

        // Changing asks for the one in use first; a wrong one changes nothing.
        prompter.answerChoice(0);
        prompter.answerPassword(u"not it"_qs);
        ui().MasterPassphraseItem->trigger();
        QCOMPARE(prompter.calls().last().text, u"主密码不正确。"_qs);
        // Choice 0 changes the passphrase, choice 1 further down removes it. The answers are
        // queued before the trigger, one for each question: the choice, the passphrase in use, the
        // new one.
        prompter.answerChoice(0);
        prompter.answerPassword(u"one"_qs);
        prompter.answerNewPassphrase(u"two"_qs);
        ui().MasterPassphraseItem->trigger();
        lock();
        // Asked of the ring directly: a wrong try in the panel would start the wait and hold up
        // the next unlock.
        QVERIFY(!f().ring().unlock(u"one"_qs));
        f().unlockWith(u"two"_qs);
        QVERIFY(!f().isLocked());

        // Removing asks first; No keeps it.
        prompter.answerChoice(1);
        // No ends the command, so no passphrase is queued; cleanup() would report it as left over.
        prompter.answerYesNo(false);
        ui().MasterPassphraseItem->trigger();
        QVERIFY(f().ring().isSealed());
        prompter.answerChoice(1);
        prompter.answerYesNo(true);
        prompter.answerPassword(u"two"_qs);
        ui().MasterPassphraseItem->trigger();
        QVERIFY(!f().ring().isSealed());
        QVERIFY(!ui().LockItem->isEnabled());
        f().startWindow();
        QVERIFY(!f().isLocked());
        // The stored passwords must stay readable after the passphrase has gone.
        showEntry(0);
        QCOMPARE(ui().LabeledEdit3->value(), fixtureSecrets[0]);
    }

    void masterPassphrase_cancelledChangesNothing_data()
    {
        QTest::addColumn<bool>("sealed");
        QTest::addColumn<int>("choice"); // for a sealed ring
        // The -1 is unused in this row, as the choice is scripted only for a sealed ring.
        QTest::newRow("new passphrase cancelled") << false << -1;
        QTest::newRow("choice cancelled") << true << -1;
        QTest::newRow("current passphrase cancelled") << true << 0;
    }

    void masterPassphrase_cancelledChangesNothing()
    {
        QFETCH(bool, sealed);
        QFETCH(int, choice);
        start(sealed);
        if (sealed)
            f().unlockWith(masterPassphrase);
        ScriptedPrompter &prompter = f().prompter();
        if (!sealed) {
            // A null string stands for a cancelled box.
            prompter.answerNewPassphrase(QString());
        } else {
            prompter.answerChoice(choice);
            // The passphrase is asked for only after a choice has been made.
            if (choice >= 0)
                prompter.cancelPassword();
        }
        ui().MasterPassphraseItem->trigger();
        QCOMPARE(f().ring().isSealed(), sealed);
        QCOMPARE(ui().LockItem->isEnabled(), sealed);
        if (sealed) {
            lock();
            f().unlockWith(masterPassphrase);
            QVERIFY(!f().isLocked());
        }
    }

    void idleLockItem_writesTheSetting_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<bool>("refused");
        QTest::newRow("minutes") << u"5"_qs << 5.0 << false;
        QTest::newRow("fraction, spaces") << u" 0.5 "_qs << 0.5 << false;
        QTest::newRow("never") << u"0"_qs << 0.0 << false;
        QTest::newRow("negative") << u"-2"_qs << LockSettings::defaultIdleMinutes << true;
        QTest::newRow("words") << u"ten"_qs << LockSettings::defaultIdleMinutes << true;
        // Qt's number parsing takes "inf" for a valid number, so being a number is not enough to
        // be accepted.
        QTest::newRow("infinite") << u"inf"_qs << LockSettings::defaultIdleMinutes << true;
    }

    void idleLockItem_writesTheSetting()
    {
        QFETCH(QString, typed);
        QFETCH(double, minutes);
        QFETCH(bool, refused);
        start(false);
        f().prompter().answerInput(typed);
        ui().IdleLockItem->trigger();
        // The input box is preset with the minutes in force, 10 by default.
        QCOMPARE(f().prompter().calls().first().detail, u"10"_qs);
        QCOMPARE(LockSettings(LockSettings::defaultPath()).idleMinutes(), minutes);
        // When the value is accepted, the input question is itself the last call; a notice follows
        // only a refusal.
        QCOMPARE(f().prompter().calls().last().kind == ScriptedPrompter::Kind::Notice, refused);
    }
};

QTEST_MAIN(TestLock)
#include "tst_lock.moc"
