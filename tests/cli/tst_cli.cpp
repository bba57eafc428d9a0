// vantrel-cli against data folders made by the store: tree, show and check.
#include "cli_run.h"
#include "entry_content.h"
#include "test_files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

// Builds one data folder with the store's own classes, then runs vantrel-cli against it and
// compares exit codes, standard output and standard error. initTestCase() fills m_program once,
// and its passwords are protected by the key in m_data, so m_data stands for the owner and
// m_otherData for a user whose key ring stays empty. The tests share these folders, so those that
// change data work on a copy or a folder of their own. The exit code is 0 for success, 1 when
// check has findings and 2 for an error.
class TestCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_program, m_data, m_otherData;

    // The data folder decides whose key ring the program sees; the program folder is the shared
    // one, so pass only commands that leave it unchanged.
    Run cli(const QStringList &arguments, const QTemporaryDir &data) const
    {
        return runCli(m_program.path(), data.path(), arguments);
    }

private slots:
    // Qt Test runs this once, before the first test. It leaves a site entry with a password and a
    // general entry with one record, both of which the later tests expect by name and value.
    void initTestCase()
    {
        writeCatalogue(m_program.path(), u"[GroupBy]\n0=服务器\n1=帐号\n[Global]\nsign=0\n"_qs);
        Catalogue catalogue(m_program.path());
        AccountTree tree;
        LoadConfig(catalogue, tree);
        ProtectedValues protection(m_data.path() + "/vantrel");
        // Has to come before the first SaveEntry, which protects a password while the ring in
        // m_data is still empty.
        protection.userKey().allowNewKey();
        EntryStore store(catalogue, protection);
        // Slot 0 comes back from show as 3389IP and slot 2 as 3389Pas; the slots left empty print
        // as empty strings.
        SiteFields site(13);
        site[0] = "203.0.113.10";
        site[2] = "Adm!n2012";
        TreeNode &web = *tree.appendEntry(*tree.groups()[0], u"官网"_qs, imageOf(EntryType::Site), false);
        store.SaveEntry(tree, web, EntryType::Site, {site, {}, u"机房A"_qs});
        TreeNode &qq = *tree.appendEntry(*tree.groups()[1], "QQ", imageOf(EntryType::General), false);
        // Image 5 and the second of the three values come back from show as the record's image and
        // its 密码. The empty memo argument is what later prints as null.
        store.SaveEntry(tree, qq, EntryType::General, {{}, {{u"QQ号"_qs, 5, {"10001", "qqpass", ""}}}, {}});
    }

    void treeListsGroupsAndEntries()
    {
        const Run run = cli({"tree"}, m_data);
        QCOMPARE(run.exitCode, 0);
        // QJsonObject keeps its keys sorted, so the comparison does not depend on the order in
        // which the program printed them. The sign was written as 0 and stands at 2 once two
        // entries have been added.
        QCOMPARE(QJsonDocument(run.json()).toJson(QJsonDocument::Compact),
                 u"{\"groups\":[{\"entries\":[{\"name\":\"官网\",\"type\":2}],\"name\":\"服务器\"},"
                 "{\"entries\":[{\"name\":\"QQ\",\"type\":4}],\"name\":\"帐号\"}],\"sign\":2}"_qs.toUtf8());
    }

    // The mask is six asterisks although the stored password has nine characters, so its length
    // does not show.
    void showHidesPasswordsUnlessAsked()
    {
        Run run = cli({"show", u"官网"_qs}, m_data);
        QCOMPARE(run.exitCode, 0);
        QJsonObject fields = run.json()["fields"].toObject();
        QCOMPARE(fields["3389IP"].toString(), "203.0.113.10");
        QCOMPARE(fields["3389Pas"].toString(), "******");
        QCOMPARE(fields["DomainPas"].toString(), ""); // nothing to hide
        QCOMPARE(run.json()["memo"].toString(), u"机房A"_qs);
        QCOMPARE(run.json()["group"].toString(), u"服务器"_qs);

        // "qq" finds the entry "QQ", as names match regardless of case.
        run = cli({"show", "qq", "--show-protected"}, m_data);
        QCOMPARE(run.exitCode, 0);
        const QJsonObject record = run.json()["records"].toArray()[0].toObject();
        QCOMPARE(record["caption"].toString(), u"QQ号"_qs);
        QCOMPARE(record["image"].toInt(), 5);
        QCOMPARE(record["fields"].toObject()[u"密码"_qs].toString(), "qqpass");
        QVERIFY(run.json()["memo"].isNull());
    }

    // A password that cannot be decrypted does not fail the command: it prints as null, standard
    // error names the field, and the exit code stays 0.
    void anotherUsersPasswordsPrintAsNull()
    {
        const Run run = cli({"show", u"官网"_qs, "--show-protected"}, m_otherData);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.json()["fields"].toObject()["3389Pas"].isNull());
        QVERIFY(run.err.contains("3389Pas"));

        // The export goes on in the same way past both passwords and names each with its entry.
        const QString csv = m_otherData.filePath("other.csv");
        const Run exported = cli({"export-csv", csv}, m_otherData);
        QCOMPARE(exported.exitCode, 0);
        QVERIFY(exported.err.contains(u"the 3389Pas of \"官网\" cannot be decrypted"_qs));
        QVERIFY(exported.err.contains(u"the 密码 of \"QQ\" cannot be decrypted"_qs));
        QVERIFY(readBytes(csv).contains("vtp1:")); // as stored, never made up
    }

    void unknownEntryOrCommandFails()
    {
        QCOMPARE(cli({"show", "nobody"}, m_data).exitCode, 2);
        QCOMPARE(cli({"frobnicate"}, m_data).exitCode, 2);
        QCOMPARE(cli({}, m_data).exitCode, 2);
    }

    // A user whose key ring lacks the folder's key may not change its passwords: a new key would
    // split it. A change that protects nothing makes no key and goes ahead.
    void changesWithoutTheFolderKey_refusedWhenTheyMayProtect_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("a password") << QStringList{"set", u"官网"_qs, "FtpPas"} << QByteArray("new") << 2;
        // Domain is no password, yet the change is refused too: the rule goes by what the command
        // may protect, not by the field it was given.
        QTest::newRow("a plain field")
            << QStringList{"set", u"官网"_qs, "Domain", "example.org"} << QByteArray() << 2;
        QTest::newRow("a record") << QStringList{"add-record", "QQ"}
                                  << QByteArray(R"({"帐号": "20002", "密码": "pw"})") << 2;
        // Adding a group or moving an entry stores no password, so these rows succeed without any
        // key.
        QTest::newRow("a group") << QStringList{"add-group", "New"} << QByteArray() << 0;
        QTest::newRow("a move") << QStringList{"move", "QQ", "--before", u"官网"_qs} << QByteArray() << 0;
    }
    // Each row works on its own copy of m_program, because the rows that succeed rewrite the
    // catalogue the other tests read.
    void changesWithoutTheFolderKey_refusedWhenTheyMayProtect()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QTemporaryDir program;
        // The trailing "/." copies the folder's contents, hidden files included, into the existing
        // directory instead of nesting the folder inside it.
        QCOMPARE(QProcess::execute("cp", {"-a", m_program.path() + "/.", program.path()}), 0);
        const QByteArray before = readBytes(program.filePath("Config.ini"));
        const Run run = runCli(program.path(), m_otherData.path(), arguments, input);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        if (exitCode == 0) {
            QVERIFY(readBytes(program.filePath("Config.ini")) != before);
        } else {
            QVERIFY2(run.err.contains(u"restore it first"_qs) && run.err.contains(u"Nothing was changed"_qs),
                     qPrintable(run.err));
            QCOMPARE(readBytes(program.filePath("Config.ini")), before);
        }
        // Holds for the rows that succeed as well: neither outcome may leave a key, and
        // checkFindsWhatIsWrong() relies on this ring lacking the folder's key.
        QVERIFY(UserKey(m_otherData.path() + "/vantrel").ids().isEmpty());
    }

    // A user with a key of their own whose ring lacks a key that a stored password names may not
    // change the folder either; the form standing elsewhere, in a note or a memo, is no password
    // and refuses nothing.
    void keysThatPasswordsName_decide_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QByteArray>("memo");
        QTest::addColumn<int>("exitCode");
        // The part after "vtp1:" names the key, here 0badc0de, which the ring made below does not
        // hold.
        const QByteArray foreign =
            "vtp1:0badc0de:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        const QByteArray head = gbk(u"[0]\r\n名称=QQ号\r\n帐号=1\r\n"_qs);
        // The same text refuses the change under 密码 but not under 其他 in the next row, so its place
        // decides, not its form.
        QTest::newRow("a password under another key") << head + gbk(u"密码="_qs) + foreign + "\r\n"
                                                      << QByteArray("memo") << 2;
        QTest::newRow("the form in a record's note") << head + gbk(u"其他="_qs) + foreign + "\r\n"
                                                     << QByteArray("memo") << 0;
        QTest::newRow("the form in a memo") << head << "see " + foreign << 0;
    }
    void keysThatPasswordsName_decide()
    {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, memo);
        QFETCH(int, exitCode);
        QTemporaryDir program, data;
        writeCatalogue(program.path(),
                       u"[GroupBy]\n0=G\n[G]\n0=QQ\n[QQ]\nImg=4\nList=1001.ini\nMemo=1002.txt\n"_qs);
        QVERIFY(QDir(program.path()).mkdir("Config"));
        writeBytes(program.filePath("Config/1001.ini"), list);
        writeBytes(program.filePath("Config/1002.txt"), memo);
        // protect() makes a key of the user's own, so the ring is not empty and the only key it
        // lacks is the one that the foreign value names.
        ProtectedValues own(data.path() + "/vantrel");
        own.userKey().allowNewKey();
        QVERIFY(!own.protect("makes the key").isEmpty());

        // The new record has no password, yet the first row still refuses it because of what the
        // folder already holds.
        const Run run = runCli(program.path(), data.path(), {"add-record", "QQ"}, R"({"帐号": "2"})");
        QCOMPARE(run.exitCode, exitCode);
        const QByteArray after = readBytes(program.filePath("Config/1001.ini"));
        // Whatever the outcome, the old bytes stay in front untouched; a record that is accepted
        // is appended after them.
        QVERIFY(after.startsWith(list));
        QCOMPARE(after == list, exitCode != 0);
    }

    void checkFindsWhatIsWrong()
    {
        // Sound, with the key its passwords need listed as held; the same folder seen by a user
        // without that key is missing it.
        const QString keyId = UserKey(m_data.path() + "/vantrel").ids().value(0);
        // value(0) gives an empty string for an empty ring, so this stops the test before that
        // string gets into the expected output.
        QCOMPARE(keyId.size(), UserKey::IdLength);
        Run run = cli({"check"}, m_data);
        const QByteArray keyFolder = QFile::encodeName(m_data.path()) + "/vantrel";
        // A sound folder still prints where its key and its ring are kept; these lines are
        // information and leave the exit code at 0.
        QCOMPARE(run.out, "key " + keyId.toLatin1() + ": in the key ring, kept in " + keyFolder + "/" +
                              keyId.toLatin1() + ".key\nkeys are kept in files in " + keyFolder +
                              ", as VANTREL_KEY_STORE=file asks\n");
        QCOMPARE(run.exitCode, 0);
        run = cli({"check"}, m_otherData);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains("key " + keyId.toUtf8() + ": missing from the key ring in " +
                                  QFile::encodeName(m_otherData.path()) + "/vantrel\n"),
                 run.out.constData());

        QTemporaryDir broken, oldFolder;
        writeBytes(oldFolder.filePath("1003.txt"), "left behind");
        // One fault or more per section: "A" differs from "a" only in case, "a" is listed twice
        // and its List path is not in the folder, b has no Img, c has a password under a key
        // nobody holds, d keeps its memo elsewhere, and G stands twice.
        writeCatalogue(
            broken.path(),
            u"[GroupBy]\n0=G\n[G]\n0=a\n1=A\n2=b\n3=a\n4=c\n5=d\n"
            "[a]\nImg=4\nList=D:\\x\\1001.ini\n[b]\nList=x\n[c]\nImg=2\n3389Pas=vtp1:00000000:AAAA\n"
            "[d]\nImg=2\nMemo="_qs +
                oldFolder.filePath("1003.txt") + "\n[G]\n6=e\n");
        QVERIFY(QDir().mkpath(broken.filePath("Config")));
        writeBytes(broken.filePath("Config/1002.txt"), "orphan");
        QProcess process;
        process.start(VANTREL_CLI, {"--dir", broken.path(), "check"});
        process.waitForFinished(60000);
        // Without SkipEmptyParts the final line break would add an empty item, and the count of 11
        // would be off by one.
        const QStringList findings =
            QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(findings.size(), 11);
        QCOMPARE(findings[0],
                 "section \"G\" stands more than once; only the first is read, a later copy holds: 6=e");
        QCOMPARE(findings[1], "\"a\" and \"A\" name the same section");
        QCOMPARE(findings[2], "\"a\" is listed more than once");
        QVERIFY(findings[3].startsWith("entry \"a\": its \"List\" file "));
        // From here the findings on single entries are looked up by text, so their order among
        // themselves is free; those tested by index have a fixed place.
        QCOMPARE(findings.filter("has no \"Img\"").size(), 1);
        QCOMPARE(findings.filter("3389Pas cannot be decrypted").size(), 1);
        QCOMPARE(findings
                     .filter("entry \"d\": its \"Memo\" file is at " + oldFolder.filePath("1003.txt") +
                             ", outside the data folder: copy it to " + broken.filePath("Config/1003.txt"))
                     .size(),
                 1);
        QVERIFY(findings[8].contains("1002.txt is used by no entry"));
        QVERIFY(findings[findings.size() - 2].startsWith("key 00000000: missing from the key ring in "));
        QVERIFY(findings.last().startsWith("keys are kept in files in "));
    }

    // A catalogue that cannot be opened must not look like a folder without entries, so tree and
    // show exit with 2 and give the reason on standard error.
    void unreadableDataIsAnErrorNotEmpty()
    {
        QTemporaryDir folder;
        QVERIFY(QDir().mkdir(folder.filePath("Config.ini"))); // unreadable, even for root
        for (const QStringList &arguments : {QStringList{"tree"}, QStringList{"show", "x"}}) {
            QProcess process;
            process.start(VANTREL_CLI, QStringList{"--dir", folder.path()} + arguments);
            process.waitForFinished(60000);
            QCOMPARE(process.exitCode(), 2);
            QVERIFY(process.readAllStandardError().contains("Cannot open file"));
        }
        // check treats the same failure as a finding: it goes to standard output with exit code 1.
        QProcess check;
        check.start(VANTREL_CLI, {"--dir", folder.path(), "check"});
        check.waitForFinished(60000);
        QCOMPARE(check.exitCode(), 1);
        QVERIFY(check.readAllStandardOutput().startsWith("Cannot open file \"" +
                                                         QFile::encodeName(folder.filePath("Config.ini"))));

        // Empty standard output matters here, as a script could take a printed tree without groups
        // for real data.
        QProcess missing;
        missing.start(VANTREL_CLI, {"--dir", folder.filePath("no such folder"), "tree"});
        missing.waitForFinished(60000);
        QCOMPARE(missing.exitCode(), 2);
        QVERIFY(missing.readAllStandardOutput().isEmpty());
    }
};

// No application object is made; QProcess works without one here because waitForFinished() needs
// no event loop.
QTEST_APPLESS_MAIN(TestCli)
#include "tst_cli.moc"
