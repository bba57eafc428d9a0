// The window when passwords need a key this user's key ring lacks: one notice, a read-only
// placeholder that saves back as stored, no second key made without the user's yes, and the key
// backup and restore of the main menu.
#include "account_tree_model.h"
#include "entry_content.h"
#include "labeled_edit.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "protected_values.h"
#include "record_table_model.h"
#include "recording_launcher.h"
#include "scripted_prompter.h"
#include "started_window.h"
#include "test_files.h"
#include "tree_clicks.h"
#include "window_controls.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Site entry "a" (3389Pas = LabeledEdit3, Domain = LabeledEdit4, FtpPas = LabeledEdit8) and the
// general entry "qq" with its list file.
QString catalogueWith(const QString &sitePassword, const QString &ftpPassword)
{
    return u"[GroupBy]\n0=G\n[G]\n0=a\n1=qq\n[a]\nImg=2\n3389Pas="_qs + sitePassword + u"\nFtpPas="_qs +
           ftpPassword + u"\n[qq]\nImg=4\nList=1001.ini\n"_qs;
}

// Selects a row of a record list and opens its popup, as a right click does, and closes it again.
RecordPopup openRecordPopup(QTreeView *list, int row)
{
    const RecordPopup popup(list);
    list->selectionModel()->select(list->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit list->customContextMenuRequested(QPoint(2, 2));
    [&] { QVERIFY(popup.PopQQ->isVisible()); }();
    popup.PopQQ->hide();
    return popup;
}

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

QList<ScriptedPrompter::Call> callsOf(const ScriptedPrompter &prompter, ScriptedPrompter::Kind kind)
{
    QList<ScriptedPrompter::Call> calls;
    for (const ScriptedPrompter::Call &call : prompter.calls()) {
        if (call.kind == kind)
            calls << call;
    }
    return calls;
}

} // namespace

class TestMissingKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir m_other; // another user's key ring
    QString m_theirs;      // a password under that user's key
    std::unique_ptr<QTemporaryDir> m_home, m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    RecordingLauncher m_launcher;
    std::unique_ptr<TMainForm> m_window;

    std::unique_ptr<WindowControls> m_ui;
    const WindowControls &ui() const { return *m_ui; }
    QModelIndex entry(int row) const
    {
        return m_window->treeModel().index(row, 0, m_window->treeModel().index(0, 0));
    }
    QString keyFolder() const { return m_home->filePath("vantrel"); }
    // A password under this user's own key, which a new key ring is given first.
    QString mine(const QString &password) const
    {
        ProtectedValues own(keyFolder());
        own.userKey().allowNewKey();
        return own.protect(password);
    }
    void startWindow(const QString &catalogue, const QString &listPassword)
    {
        writeCatalogue(m_folder->path(), catalogue);
        QVERIFY(QDir(m_folder->path()).mkpath("Config"));
        writeBytes(m_folder->filePath("Config/1001.ini"),
                   gbk(u"[0]\r\n名称=QQ号\r\n帐号=10001\r\n密码="_qs + m_theirs +
                       u"\r\n[1]\r\n名称=邮箱\r\n帐号=me@example.org\r\n密码="_qs + listPassword +
                       u"\r\n"_qs));
        m_window = std::make_unique<TMainForm>(m_folder->path(), *m_prompter, m_launcher);
        m_ui = std::make_unique<WindowControls>(*m_window);
        showStarted(*m_window);
    }

private slots:
    void initTestCase()
    {
        ProtectedValues other(m_other.path());
        other.userKey().allowNewKey();
        m_theirs = other.protect(QStringLiteral("their password"));
        qputenv("VANTREL_KDF_LIMITS", "min");
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_folder = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_home->path().toLocal8Bit()); // the window's key ring
        m_prompter = std::make_unique<ScriptedPrompter>();
    }

    void cleanup()
    {
        m_window.reset();
        QVERIFY(m_prompter->unanswered().isEmpty());
    }

    void missingKey_isNoticedOnceWithWhereAndHow()
    {
        startWindow(catalogueWith(m_theirs, mine("ftp")), mine("mail"));
        clickNode(*m_window, entry(0));
        clickNode(*m_window, entry(1));
        const QList<ScriptedPrompter::Call> notices = callsOf(*m_prompter, ScriptedPrompter::Kind::Notice);
        QCOMPARE(notices.size(), 1);
        const QString &text = notices[0].text;
        QVERIFY2(text.contains(ProtectedValues::keyIdOf(m_theirs)), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(keyFolder())), qPrintable(text));
        QVERIFY2(text.contains(u"主菜单 > “恢复密钥…”"_qs), qPrintable(text));
        QVERIFY2(!text.contains(ProtectedValues::keyIdOf(mine("x"))), qPrintable(text));
    }

    void keysInFiles_areNoticedOnceUnlessChosen_data()
    {
        QTest::addColumn<QByteArray>("keyStore");
        QTest::addColumn<int>("notices");
        QTest::newRow("no Secret Service answers") << QByteArray("auto") << 1;
        QTest::newRow("files chosen") << QByteArray("file") << 0;
    }
    void keysInFiles_areNoticedOnceUnlessChosen()
    {
        QFETCH(QByteArray, keyStore);
        QFETCH(int, notices);
        qputenv("VANTREL_KEY_STORE", keyStore);
        startWindow(catalogueWith(mine("site"), mine("ftp")), mine("mail"));
        clickNode(*m_window, entry(0));
        clickNode(*m_window, entry(1));
        qputenv("VANTREL_KEY_STORE", "file");
        // Beside the notice of the other user's key in the list.
        QList<ScriptedPrompter::Call> shown;
        for (const ScriptedPrompter::Call &call : callsOf(*m_prompter, ScriptedPrompter::Kind::Notice)) {
            if (call.text.contains(u"保存在文件中"_qs))
                shown << call;
        }
        QCOMPARE(shown.size(), notices);
        if (notices == 0)
            return;
        QVERIFY2(shown[0].text.contains(QDir::toNativeSeparators(keyFolder())) &&
                     shown[0].text.contains(u"VANTREL_KEY_STORE=file"_qs),
                 qPrintable(shown[0].text));
    }

    void listOnlyMissingKey_isNoticedWhenTheEntryIsShown()
    {
        startWindow(catalogueWith(QString(), QString()), QString());
        QVERIFY(callsOf(*m_prompter, ScriptedPrompter::Kind::Notice).isEmpty());
        clickNode(*m_window, entry(1));
        QCOMPARE(callsOf(*m_prompter, ScriptedPrompter::Kind::Notice).size(), 1);
    }

    void undecryptablePasswords_showThePlaceholderAndSaveAsStored()
    {
        const QString ftp = mine("ftp");
        startWindow(catalogueWith(m_theirs, ftp), mine("mail"));
        clickNode(*m_window, entry(0));
        QCOMPARE(ui().LabeledEdit3->text(), undecryptableText.toString());
        QVERIFY(ui().LabeledEdit3->isReadOnly());
        QCOMPARE(ui().LabeledEdit8->text(), "ftp");
        QVERIFY(!ui().LabeledEdit8->isReadOnly());
        ui().LabeledEdit4->setText("example.org");
        // A key the folder uses is missing: the save goes ahead only when the user says so.
        m_prompter->answerYesNo(true);
        ui().Button3->click();
        const QString config = QString::fromLatin1(readBytes(m_folder->filePath("Config.ini")));
        QVERIFY2(config.contains("3389Pas=" + m_theirs), qPrintable(config));
        QVERIFY(config.contains("FtpPas=" + ftp));
        QVERIFY(config.contains("Domain=example.org"));

        clickNode(*m_window, entry(1));
        const RecordTableModel &model = m_window->panels().records(EntryType::General).model();
        QCOMPARE(model.index(0, 2).data().toString(), undecryptableText.toString());
        QCOMPARE(model.index(1, 2).data().toString(), "mail");
        QCOMPARE(model.index(0, 1).data().toString(), "10001");
        // Modifying the record: its password stays what it was.
        openRecordPopup(ui().ListView1, 0);
        ui().N10->trigger();
        QCOMPARE(ui().LabeledEdit25->text(), undecryptableText.toString());
        QVERIFY(ui().LabeledEdit25->isReadOnly());
        ui().LabeledEdit26->setText("note");
        m_prompter->answerYesNo(true);
        ui().SpeedButton1->click();
        QCOMPARE(model.record(0).SubItems, (QStringList{"10001", m_theirs, "note"}));
        QVERIFY(!ui().LabeledEdit25->isReadOnly()); // adding mode again
        ui().Button3->click();
        QVERIFY(
            readBytes(m_folder->filePath("Config/1001.ini")).contains("=" + m_theirs.toLatin1() + "\r\n"));
        QVERIFY(!readBytes(m_folder->filePath("Config/1001.ini")).contains(undecryptableText.toUtf8()));
    }

    // A password that cannot be decrypted is no password: copying it is refused with the reason, and
    // an export leaves its row out, by name, and writes the others.
    void undecryptablePasswords_areNeitherCopiedNorExported()
    {
        startWindow(catalogueWith(m_theirs, mine("ftp")), mine("mail"));
        clickNode(*m_window, entry(0));
        clipboard()->setText("mine");
        ui().CopySitePassword[0]->trigger();
        QCOMPARE(clipboard()->text(), "mine");
        QCOMPARE(ui().RzStatusPane2->text(), undecryptableCopyText.toString());
        ui().CopySitePassword[2]->trigger(); // the FTP password opens
        QCOMPARE(clipboard()->text(), "ftp");

        clickNode(*m_window, entry(1));
        clipboard()->setText("mine");
        const RecordPopup popup = openRecordPopup(ui().ListView1, 0);
        popup.CopyPassword->trigger();
        QCOMPARE(clipboard()->text(), "mine");
        QCOMPARE(ui().RzStatusPane2->text(), undecryptableCopyText.toString());

        const QString exported = m_folder->filePath("export.txt");
        ui().ListView1->selectAll();
        m_prompter->answerSaveFileName(exported);
        popup.N18->trigger();
        QCOMPARE(readBytes(exported), "me@example.org----mail----\r\n");
        const QString said = m_prompter->calls().last().text;
        QVERIFY2(said.startsWith(u"号码已保存到 "_qs + exported), qPrintable(said));
        QVERIFY2(said.contains(u"第1行：10001"_qs), qPrintable(said));
        QVERIFY2(!said.contains(u"me@example.org"_qs), qPrintable(said));
    }

    void aSecondKey_isMadeOnlyWhenTheUserSaysYes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void aSecondKey_isMadeOnlyWhenTheUserSaysYes()
    {
        QFETCH(bool, yes);
        startWindow(catalogueWith(m_theirs, QString()), QString()); // the ring is empty
        clickNode(*m_window, entry(0));
        const QByteArray before = readBytes(m_folder->filePath("Config.ini"));
        ui().LabeledEdit8->setText("new ftp");
        m_prompter->answerYesNo(yes);
        ui().Button3->click();

        const QList<ScriptedPrompter::Call> asked = callsOf(*m_prompter, ScriptedPrompter::Kind::YesNo);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].text.contains(u"此后保存的密码只能用新密钥读取"_qs), qPrintable(asked[0].text));
        const UserKey ring(keyFolder());
        if (!yes) {
            QCOMPARE(readBytes(m_folder->filePath("Config.ini")), before);
            QVERIFY(ring.ids().isEmpty());
            return;
        }
        QCOMPARE(ring.ids().size(), 1);
        const ProtectedValues reader(keyFolder());
        EntryStore store(m_window->store().catalogue(), reader);
        const SiteFields fields = store.ReadSiteFields("a");
        QCOMPARE(fields[8], "new ftp");
        QCOMPARE(fields[2], m_theirs); // kept as stored
    }

    void keys_goToABackupAndComeBackFromIt()
    {
        const QString ftp = mine("ftp");
        const QString backup = m_other.filePath("keys.vkeys");
        startWindow(catalogueWith(QString(), ftp), QString());
        m_prompter->answerSaveFileName(backup);
        m_prompter->answerNewPassphrase("secret phrase");
        ui().KeyBackupItem->trigger();
        QCOMPARE(m_prompter->calls()[m_prompter->calls().size() - 3].detail,
                 u"密钥备份 (*.vkeys);;所有文件 (*)|vkeys"_qs);
        QCOMPARE(fileMode(backup), 0600);

        // Another machine: the ring is empty, so the password is missing until the key is restored.
        m_window.reset();
        init();
        startWindow(catalogueWith(QString(), ftp), QString());
        QCOMPARE(callsOf(*m_prompter, ScriptedPrompter::Kind::Notice).size(), 1);
        // An empty ring has nothing to back up, which is said before a file or passphrase is asked.
        ui().KeyBackupItem->trigger();
        // The store's errors read in the window's language.
        QCOMPARE(callsOf(*m_prompter, ScriptedPrompter::Kind::Error).size(), 1);
        QCOMPARE(callsOf(*m_prompter, ScriptedPrompter::Kind::Error).first().text,
                 QDir::toNativeSeparators(keyFolder()) + u" 中没有可备份的密钥."_qs);
        QVERIFY(callsOf(*m_prompter, ScriptedPrompter::Kind::SaveFileName).isEmpty());
        m_prompter->answerOpenFileName(backup);
        m_prompter->answerPassword("wrong phrase");
        ui().KeyRestoreItem->trigger();
        QCOMPARE(callsOf(*m_prompter, ScriptedPrompter::Kind::Error).size(), 2);
        QCOMPARE(callsOf(*m_prompter, ScriptedPrompter::Kind::Error).last().text,
                 u"口令无法打开这个 Vantrel 密钥备份，或者文件已损坏."_qs);
        QVERIFY(UserKey(keyFolder()).ids().isEmpty());

        m_prompter->answerOpenFileName(backup);
        m_prompter->answerPassword("secret phrase");
        ui().KeyRestoreItem->trigger();
        QCOMPARE(UserKey(keyFolder()).ids(), QStringList{ProtectedValues::keyIdOf(ftp)});
        clickNode(*m_window, entry(0));
        QCOMPARE(ui().LabeledEdit8->text(), "ftp");
    }
};

QTEST_MAIN(TestMissingKeys)
#include "tst_missing_keys.moc"
