// Moving in and passwords through the real window: 导入其他密码管理器的CSV… with each program's
// export, 密码体检… and its list, and 生成密码… in the password editors and its dialog.
#include "account_tree_model.h"
#include "password_generator_dialog.h"
#include "password_health_controller.h"
#include "recording_launcher.h"
#include "scripted_prompter.h"
#include "started_window.h"
#include "test_files.h"
#include "tree_clicks.h"
#include "window_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Runs the real main form on a temporary folder and drives it through its menu items, editors and
// dialogs. init() writes the catalogue, then starts the window on it with a scripted prompter; a
// test queues the answers it needs, triggers an item and looks at the prompter's recorded calls
// and at the tree. Answers have to be queued before the trigger, because the prompt comes up
// inside it. cleanup() then checks that prompts and answers matched up. The last two tests turn to
// the generator dialog and the strength words without using the window.
const QString fixtures = QStringLiteral(CSV_FIXTURES);
// One group with qq in row 0 and site in row 1. The tests address the entries by these rows, so
// the order here matters to them.
const char *const catalogue = "[GroupBy]\n0=G\n[G]\n0=qq\n1=site\n[qq]\nImg=4\n[site]\nImg=2\n";

// The tree as "group[entry ...] ...", from the window's model.
QString shownTree(const AccountTreeModel &model)
{
    QStringList groups;
    for (int g = 0; g < model.rowCount(); ++g) {
        const QModelIndex group = model.index(g, 0);
        QStringList entries;
        for (int e = 0; e < model.rowCount(group); ++e)
            entries << model.index(e, 0, group).data().toString();
        // A group without entries would read "name[]". For the catalogue above the result is "G[qq
        // site]".
        groups << group.data().toString() + u'[' + entries.join(u' ') + u']';
    }
    return groups.join(u' ');
}

} // namespace

class TestPasswordsWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_keys;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // One launcher serves the whole run, while the folder, prompter and window are made anew for
    // each test.
    RecordingLauncher m_launcher;
    std::unique_ptr<TMainForm> m_window;
    // Built on the current window, so it is replaced together with it and is of no use after
    // cleanup().
    std::unique_ptr<WindowControls> m_ui;

    const WindowControls &ui() const { return *m_ui; }
    // The row counts within the first group, G; imported groups come after it and are not reached
    // this way.
    QModelIndex entryIndex(int row) const
    {
        return m_window->treeModel().index(row, 0, m_window->treeModel().index(0, 0));
    }
    QString tree() const { return shownTree(m_window->treeModel()); }

    // The context menu's 生成密码… of a password editor.
    static QAction *generateItem(PasswordEdit *editor, std::unique_ptr<QMenu> &menu)
    {
        // The action belongs to the menu, so the caller passes in the pointer that keeps the menu
        // alive while the action is used.
        menu.reset(editor->createContextMenu());
        return menu->findChild<QAction *>(u"GeneratePassword"_qs);
    }

private slots:
    // Set once, before the first window exists, so that what is stored under the user's data
    // directory goes to a temporary one.
    void initTestCase() { qputenv("XDG_DATA_HOME", m_keys.path().toLocal8Bit()); }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The catalogue must be on disk before the window is created on that folder.
        writeCatalogue(m_folder->path(), catalogue);
        m_window = std::make_unique<TMainForm>(m_folder->path(), *m_prompter, m_launcher);
        m_ui = std::make_unique<WindowControls>(*m_window);
        showStarted(*m_window);
        QApplication::setActiveWindow(m_window.get());
    }

    void cleanup()
    {
        // Two opposite mismatches: a prompt the test had no answer for, and an answer that no
        // prompt used.
        QVERIFY(m_prompter->unanswered().isEmpty());
        QCOMPARE(m_prompter->pendingAnswers(), 0);
        // The window was built on the prompter and the folder, so it has to go before the next
        // init() replaces them.
        m_window.reset();
    }

    // The expected trees show how folders come out: a nested one becomes a single group named by
    // its path, "Work/Servers", beside "Work". Each imported group holds one entry, named after
    // the group. Chrome's export has no folders, and its rows land in the group 导入.
    void csvImport_eachProgramsExport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("notice"); // its first line
        QTest::addColumn<QString>("tree");
        QTest::newRow("KeePassXC")
            << "keepassxc.csv" << u"已导入 KeePassXC 导出的 3 行。"_qs
            << u"G[qq site] 导入[导入的帐号] Work/Servers[Work/Servers的帐号] Work[Work的帐号]"_qs;
        QTest::newRow("Bitwarden") << "bitwarden.csv" << u"已导入 Bitwarden 导出的 3 行。"_qs
                                   << u"G[qq site] Social[Social的帐号] 导入[导入的帐号]"_qs;
        QTest::newRow("Chrome") << "chrome.csv" << u"已导入 Chrome / Edge 导出的 3 行。"_qs
                                << u"G[qq site] 导入[导入的帐号]"_qs;
        QTest::newRow("Firefox") << "firefox.csv" << u"已导入 Firefox 导出的 2 行。"_qs
                                 << u"G[qq site] 导入[导入的帐号]"_qs;
    }

    void csvImport_eachProgramsExport()
    {
        QFETCH(QString, file);
        QFETCH(QString, notice);
        QFETCH(QString, tree);
        m_prompter->answerOpenFileName(fixtures + u'/' + file);
        ui().CsvImportItem->trigger();
        // The fetched column hides the member function of the same name, hence this->.
        QCOMPARE(this->tree(), tree);
        const ScriptedPrompter::Call last = m_prompter->calls().last();
        QCOMPARE(last.kind, ScriptedPrompter::Kind::Notice);
        // The notice may go on after its first CRLF, for instance with rows that were left out, so
        // one line is compared.
        QCOMPARE(last.text.section(u"\r\n"_qs, 0, 0), notice);
        // The new entry shows its records like any other.
        const QModelIndex imported = m_window->treeModel().index(1, 0);
        // G keeps row 0, so the group at row 1 is the first imported one.
        clickNode(*m_window, m_window->treeModel().index(0, 0, imported));
        QCOMPARE(m_window->panels().panelInFront(), m_window->panels().panelOfType(EntryType::General));
        QVERIFY(ui().ListView1->model()->rowCount() >= 1);
    }

    // Pending edits are asked about first; the import then reads the shown entry again.
    void csvImport_asksAboutUnsavedChangesFirst()
    {
        clickNode(*m_window, entryIndex(1));
        ui().LabeledEdit4->setText(u"pending.example"_qs);
        m_prompter->answerYesNoCancel(Prompter::Cancel);
        ui().CsvImportItem->trigger();
        // A single call means that cancelling stopped the import before the file dialog was
        // opened.
        QCOMPARE(m_prompter->kinds(), QList<ScriptedPrompter::Kind>{ScriptedPrompter::Kind::YesNoCancel});
        QCOMPARE(tree(), u"G[qq site]"_qs);
        QCOMPARE(ui().LabeledEdit4->text(), u"pending.example"_qs);
    }

    // The error fragments are small on purpose. An unknown header must bring a message that
    // mentions Bitwarden, and the unclosed quote must be reported with a 2, the line it opens on.
    void csvImport_refusedOrCancelledChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: the file dialog is cancelled
        QTest::addColumn<QString>("error");      // a part of the error shown
        QTest::newRow("cancelled") << QByteArray() << QString();
        QTest::newRow("unknown header") << QByteArray("a,b\n1,2\n") << u"Bitwarden"_qs;
        QTest::newRow("unclosed quote") << QByteArray("name,url,username,password\n\"x,y\n") << u"2"_qs;
    }

    void csvImport_refusedOrCancelledChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        // Compared byte for byte after the attempt, so even a rewrite with a different layout
        // would show.
        const QByteArray before = readBytes(m_folder->filePath(u"Config.ini"_qs));
        const QString path = m_folder->filePath(u"in.csv"_qs);
        if (content.isEmpty()) {
            m_prompter->answerOpenFileName(QString());
        } else {
            writeBytes(path, content);
            m_prompter->answerOpenFileName(path);
        }
        ui().CsvImportItem->trigger();
        QCOMPARE(tree(), u"G[qq site]"_qs);
        QCOMPARE(readBytes(m_folder->filePath(u"Config.ini"_qs)), before);
        if (!error.isEmpty()) {
            QCOMPARE(m_prompter->calls().last().kind, ScriptedPrompter::Kind::Error);
            QVERIFY2(m_prompter->calls().last().text.contains(error),
                     qPrintable(m_prompter->calls().last().text));
        }
    }

    void csvImport_listsRowsLeftOut()
    {
        const QString path = m_folder->filePath(u"in.csv"_qs);
        writeBytes(
            path, "name,url,username,password\nok,https://a.example,u,p\nbad,https://b.example,u,\"a\nb\"\n");
        m_prompter->answerOpenFileName(path);
        ui().CsvImportItem->trigger();
        const QString notice = m_prompter->calls().last().text;
        QVERIFY2(notice.contains(u"以下 1 行没有导入"_qs), qPrintable(notice));
        QVERIFY2(notice.contains(u"第 3 行（bad）"_qs), qPrintable(notice));
        // One row left out does not stop the others: "ok" is still imported.
        QCOMPARE(tree(), u"G[qq site] 导入[导入的帐号]"_qs);
    }

    void health_listsPlacesAndShowsTheChosenOne()
    {
        AccountStore &store = m_window->store();
        // Comes before SaveEntry(), since the entry saved next carries passwords that need the
        // user's key.
        store.protection().userKey().allowNewKey();
        // Three records in rows 0 to 2: a strong password, a weak one and none at all. The second
        // item of the inner list is the password.
        store.entries().SaveEntry(store.tree(), *store.tree().find(u"G"_qs, u"qq"_qs), EntryType::General,
                                  {{},
                                   {{u"strong"_qs, 4, {u"a"_qs, u"Kq7!vX2@pL9#zR4$"_qs, {}}},
                                    {u"weak"_qs, 4, {u"b"_qs, u"123456"_qs, {}}},
                                    {u"empty"_qs, 4, {u"c"_qs, {}, {}}}},
                                   {}});
        ui().PasswordHealthItem->trigger();
        auto *dialog = m_window->findChild<QDialog *>(u"PasswordHealthDialog"_qs);
        QVERIFY(dialog);
        // trigger() has already returned here, so the dialog stays open without blocking the
        // window.
        QVERIFY(dialog->isVisible());
        auto *list = dialog->findChild<QTreeWidget *>(u"HealthList"_qs);
        QCOMPARE(list->topLevelItemCount(), 2);
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList columns;
            for (int c = 0; c < list->columnCount(); ++c)
                columns << list->topLevelItem(i)->text(c);
            rows << columns.join(u'|');
        }
        // The columns are verdict, group, entry, record and field. The strong password has no row.
        // The extra parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(rows, (QStringList{u"弱|G|qq|weak|密码"_qs, u"空|G|qq|empty|密码"_qs}));
        // Two, not three: the record without a password is listed, but it does not count as a
        // checked password.
        QVERIFY(dialog->findChild<QLabel *>(u"HealthSummary"_qs)->text().contains(u"检查了 2 个"_qs));
        // No password text anywhere in the dialog.
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            QVERIFY(!label->text().contains(u"123456"_qs));

        // Sends the activation directly, since the click that activates an item depends on the
        // platform. Item 1 is the record "empty", so the window must go to qq and select row 2
        // there.
        emit list->itemActivated(list->topLevelItem(1), 0);
        QCOMPARE(ui().TreeV1->currentIndex(), entryIndex(0));
        QCOMPARE(m_window->panels().panelInFront(), m_window->panels().panelOfType(EntryType::General));
        QCOMPARE(ui().ListView1->currentIndex().row(), 2);
    }

    // Each row pairs an entry with the password editor of the panel it opens: site has
    // LabeledEdit3, qq has LabeledEdit25.
    void generate_putsThePasswordIntoTheEditor_data()
    {
        QTest::addColumn<int>("entryRow");
        QTest::addColumn<QString>("editor");
        QTest::newRow("site panel") << 1 << "LabeledEdit3";
        QTest::newRow("record editor") << 0 << "LabeledEdit25";
    }

    void generate_putsThePasswordIntoTheEditor()
    {
        QFETCH(int, entryRow);
        QFETCH(QString, editor);
        clickNode(*m_window, entryIndex(entryRow));
        auto *field = m_window->findChild<PasswordEdit *>(editor);
        field->setValue(u"old"_qs);
        // Shows at the end that the generated password went straight into the field and not by way
        // of the clipboard.
        QApplication::clipboard()->setText(u"mine"_qs);
        // Has to outlive both triggers below, because the action dies with its menu.
        std::unique_ptr<QMenu> menu;
        QAction *generate = generateItem(field, menu);
        QVERIFY(generate);
        QVERIFY(generate->isEnabled());

        m_prompter->answerGeneratedPassword(QString()); // cancelled
        generate->trigger();
        QCOMPARE(field->value(), u"old"_qs);
        m_prompter->answerGeneratedPassword(u"G3n!erated"_qs);
        generate->trigger();
        QCOMPARE(field->value(), u"G3n!erated"_qs);
        QCOMPARE(QApplication::clipboard()->text(), u"mine"_qs);
    }

    // A stored password this user cannot decrypt is not replaced from the menu.
    void generate_isOffNowhereItCannotBeEdited()
    {
        std::unique_ptr<QMenu> menu;
        // The second argument marks the value as undecryptable. The menu item must still be there,
        // but disabled.
        ui().LabeledEdit3->setValue(u"stored"_qs, true);
        QVERIFY(!generateItem(ui().LabeledEdit3, menu)->isEnabled());
    }

    void generatorDialog_makesWhatTheOptionsSay()
    {
        // The dialog is not shown; its child widgets work without that, and a first password
        // exists as soon as it is constructed.
        PasswordGeneratorDialog dialog;
        auto *password = dialog.findChild<QLineEdit *>(u"GeneratedPassword"_qs);
        auto *strength = dialog.findChild<QLabel *>(u"StrengthLabel"_qs);
        QPushButton *ok =
            dialog.findChild<QDialogButtonBox *>(u"GeneratorButtons"_qs)->button(QDialogButtonBox::Ok);
        QCOMPARE(password->text().size(), 20);
        QCOMPARE(dialog.password(), password->text());
        QVERIFY2(strength->text().startsWith(u"很强（约 10^"_qs), qPrintable(strength->text()));
        QVERIFY(ok->isEnabled());

        // Two random passwords of 20 characters are practically certain to differ.
        const QString first = password->text();
        dialog.findChild<QPushButton *>(u"RegenerateButton"_qs)->click();
        QVERIFY(password->text() != first);

        // Changing an option makes a new password at once, with no click on the button.
        dialog.findChild<QSpinBox *>(u"LengthBox"_qs)->setValue(8);
        QCOMPARE(password->text().size(), 8);
        // With these three kinds off, digits alone remain, so the eight characters must match the
        // pattern.
        for (const char *kind : {"UpperBox", "LowerBox", "SymbolsBox"})
            dialog.findChild<QCheckBox *>(QLatin1StringView(kind))->setChecked(false);
        QVERIFY2(QRegularExpression(u"^[0-9]{8}$"_qs).match(password->text()).hasMatch(),
                 qPrintable(password->text()));
        // No kind of character is left to draw from: the password is empty, it cannot be accepted,
        // and the strength label gives the reason instead of an estimate.
        dialog.findChild<QCheckBox *>(u"DigitsBox"_qs)->setChecked(false);
        QVERIFY(password->text().isEmpty());
        QVERIFY(!ok->isEnabled());
        QVERIFY2(!strength->text().isEmpty(), "the reason is shown");

        dialog.findChild<QRadioButton *>(u"WordsChoice"_qs)->setChecked(true);
        dialog.findChild<QSpinBox *>(u"WordCountBox"_qs)->setValue(4);
        // Four words are joined by three hyphens, so splitting gives four parts. Choosing words
        // also makes the dialog acceptable again, although no character kind is ticked.
        QCOMPARE(password->text().split(u'-').size(), 4);
        QVERIFY(ok->isEnabled());

        // A password typed by hand is estimated too.
        password->setText(u"password"_qs);
        QVERIFY2(strength->text().startsWith(u"很弱"_qs), qPrintable(strength->text()));
    }

    void strengthWords_followTheScore()
    {
        // Scores run from 0, the weakest, to 4, the strongest. The lists are in parentheses
        // because the macro would otherwise split them at their commas.
        QCOMPARE((QStringList{strengthWord(0), strengthWord(1), strengthWord(2), strengthWord(3),
                              strengthWord(4)}),
                 (QStringList{u"很弱"_qs, u"弱"_qs, u"一般"_qs, u"强"_qs, u"很强"_qs}));
    }
};

QTEST_MAIN(TestPasswordsWindow)
#include "tst_passwords_window.moc"
