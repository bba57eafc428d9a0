// vantrel-cli's commands for moving in and for passwords: import-csv of each program's export and
// of its own, generate, and check --passwords, run on a fresh program folder per case.
#include "cli_run.h"
#include "folder_lock.h"
#include "test_files.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The folder with the sample exports. CSV_FIXTURES must be defined by the build as a string
// literal, since QStringLiteral takes nothing else.
const QString fixtures = QStringLiteral(CSV_FIXTURES);
// Two groups with four entries and no records: tree() gives "服务器[官网] 帐号[QQ Bank Shop]". Several
// tests spell out that text, so a change here has to be made there too.
const QString fixture = u"[GroupBy]\n0=服务器\n1=帐号\n[服务器]\n0=官网\n[官网]\nImg=2\n"
                        "[帐号]\n0=QQ\n1=Bank\n2=Shop\n[QQ]\nImg=4\n[Bank]\nImg=3\n[Shop]\nImg=15\n"_qs;

} // namespace

// init() gives each case a program folder with the fixture and an empty home. The tests fill them
// with succeed(), run the command in question with cli(), and look at the result through tree(),
// the JSON of show or the bytes of Config.ini.
class TestCliPasswords : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_program, m_data;

    // An empty program stands for the fixture's folder. The home is the same in either case, so a
    // second program folder is read and written with the same keys.
    Run cli(const QStringList &arguments, const QByteArray &input = {}, const QString &program = {}) const
    {
        return runCli(program.isEmpty() ? m_program->path() : program, m_data->path(), arguments, input);
    }

    // For the steps that prepare a test: a failure is reported with the command's own error text.
    void succeed(const QStringList &arguments, const QByteArray &input = {}) const
    {
        const Run run = cli(arguments, input);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    }

    // The groups and their entries as "group[entry ...] ...".
    QString tree(const QString &program = {}) const
    {
        // Keeps the order in which the command lists groups and entries, so a comparison also
        // covers where an import puts new ones. A group without entries shows as "B[]".
        QStringList groups;
        const QJsonObject json = cli({"tree"}, {}, program).json();
        for (const QJsonValue &group : json["groups"].toArray()) {
            QStringList entries;
            for (const QJsonValue &entry : group["entries"].toArray())
                entries << entry["name"].toString();
            groups << group["name"].toString() + '[' + entries.join(' ') + ']';
        }
        return groups.join(' ');
    }

private slots:
    // Runs before each test and also before each data row. Assigning the new folders deletes those
    // of the case before.
    void init()
    {
        m_program = std::make_unique<QTemporaryDir>();
        m_data = std::make_unique<QTemporaryDir>();
        writeCatalogue(m_program->path(), fixture);
    }

    void helpNamesTheNewCommands()
    {
        const Run run = cli({"--help"});
        // The command is also the failure message, so the one missing from the help is named.
        for (const char *command : {"import-csv FILE", "--group NAME", "check --passwords", "generate",
                                    "--length N", "--no-lookalikes", "--words N"})
            QVERIFY2(run.out.contains(command), command);
    }

    // export-csv, import-csv into an empty folder, and export-csv again give the same bytes.
    void exportImportExportGivesTheSameBytes()
    {
        succeed({"set", u"官网"_qs, "3389IP", "10.0.0.1"});
        // Quotes, commas and line breaks are what CSV has to escape. They are spread here over an
        // account, a password, a note and an address, so that a mistake in quoting any of them
        // changes the second export.
        succeed({"set", u"官网"_qs, "3389User", "admin, \"root\""});
        // The password goes in by standard input, not as an argument like the other values.
        succeed({"set", u"官网"_qs, "3389Pas"}, "p,w\"1");
        succeed({"set", u"官网"_qs, "SqlLib", "shop"});
        succeed({"memo", u"官网"_qs}, u"第一行\n\"second\", line"_qs.toUtf8());
        succeed(
            {"add-record", "QQ"},
            u"{\"名称\": \"QQ号\", \"帐号\": \"10001\", \"密码\": \"p--w\", \"其他\": \"主号\"}"_qs.toUtf8());
        succeed({"add-record", "QQ"}, u"{\"名称\": \"邮箱\", \"帐号\": \"a@b.example\"}"_qs.toUtf8());
        succeed({"add-record", "Bank"},
                u"{\"名称\": \"工行\", \"卡号\": \"6222\", \"网号\": \"net\", \"登密\": \"lp\", "
                "\"网址\": \"https://bank.example/?a=1,b=2\"}"_qs.toUtf8());
        succeed(
            {"add-record", "Shop"},
            u"{\"名称\": \"淘宝\", \"主号\": \"buyer\", \"登密\": \"x\", \"支密\": \"y\", \"其他\": \"z\"}"_qs
                .toUtf8());
        const QString first = m_data->filePath("first.csv");
        succeed({"export-csv", first});

        // A program folder without a single group, so every group and entry in it afterwards was
        // made by the import.
        QTemporaryDir empty;
        writeCatalogue(empty.path(), u"[GroupBy]\n"_qs);
        const Run imported = cli({"import-csv", first}, {}, empty.path());
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
        // The records of QQ, Bank and Shop account for four of the six rows, two of them from QQ.
        // The other two come from 官网.
        QVERIFY2(imported.out.contains("6 rows of Vantrel's export imported"), imported.out.constData());
        // The second folder must have the same groups and entries in the same order before the
        // exports are compared.
        QCOMPARE(tree(empty.path()), tree());
        const QString second = m_data->filePath("second.csv");
        QCOMPARE(cli({"export-csv", second}, {}, empty.path()).exitCode, 0);
        QCOMPARE(readBytes(second), readBytes(first));
    }

    void eachProgramsExportImports_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("summary");
        // Only what the import adds. The test puts the fixture's own groups in front.
        QTest::addColumn<QString>("tree");
        // A nested group keeps its path as one name, "Work/Servers", beside "Work". Rows without a
        // group go to 导入, and each group gets one entry named after it.
        QTest::newRow("KeePassXC")
            << "keepassxc.csv"
            << "3 rows of KeePassXC's export imported"
            << u"导入[导入的帐号] Work/Servers[Work/Servers的帐号] Work[Work的帐号]"_qs;
        QTest::newRow("Bitwarden") << "bitwarden.csv"
                                   << "3 rows of Bitwarden's export imported"
                                   << u"Social[Social的帐号] 导入[导入的帐号]"_qs;
        QTest::newRow("Chrome") << "chrome.csv"
                                << "3 rows of Chrome / Edge's export imported" << u"导入[导入的帐号]"_qs;
        QTest::newRow("Firefox") << "firefox.csv"
                                 << "2 rows of Firefox's export imported" << u"导入[导入的帐号]"_qs;
    }

    void eachProgramsExportImports()
    {
        QFETCH(QString, file);
        QFETCH(QString, summary);
        // This local variable hides the method of the same name, which is why the comparison below
        // calls this->tree().
        QFETCH(QString, tree);
        const Run run = cli({"import-csv", fixtures + '/' + file});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(summary.toUtf8()), run.out.constData());
        QCOMPARE(this->tree(), u"服务器[官网] 帐号[QQ Bank Shop] "_qs + tree);
    }

    void rowsWithoutAGroupGoWhereTold()
    {
        succeed({"import-csv", fixtures + "/chrome.csv", "--group", u"浏览器"_qs});
        QCOMPARE(tree(), u"服务器[官网] 帐号[QQ Bank Shop] 浏览器[浏览器的帐号]"_qs);
        // Without --show-protected the output is not asked to hold the passwords that the last
        // check needs.
        const QJsonArray records =
            cli({"show", u"浏览器的帐号"_qs, "--show-protected"}).json()["records"].toArray();
        // All three rows of the file, the number that the Chrome row of the test above expects,
        // end up as records of a single entry.
        QCOMPARE(records.size(), 3);
        // A comma inside a password comes out whole only if the field is read by CSV's quoting and
        // not split at each comma.
        QCOMPARE(records[1]["fields"][u"密码"_qs].toString(), "pa,ss");
    }

    // The rows that are stored are imported, the others listed with their numbers, exit code 1.
    void rowsLeftOutAreListed()
    {
        const QString path = m_data->filePath("mixed.csv");
        // The second row's password contains a line break, which is valid CSV inside quotes but is
        // not stored as a password.
        writeBytes(path, "name,url,username,password\r\nok,https://a.example,u,p\r\n"
                         "bad,https://b.example,u,\"one\r\ntwo\"\r\n");
        const Run run = cli({"import-csv", path});
        // 1 tells a partly done import from a refused one, which gives 2 in the tests below.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains("1 rows of Chrome / Edge's export imported"), run.out.constData());
        // The header counts as row 1, so "ok" is row 2 and "bad" is row 3.
        QVERIFY2(run.out.contains("row 3 (bad)"), run.out.constData());
        QCOMPARE(tree(), u"服务器[官网] 帐号[QQ Bank Shop] 导入[导入的帐号]"_qs);
    }

    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown header") << "user,pass\na,b\n"
                                        << "These are known";
        QTest::newRow("unclosed quote") << "name,url,username,password\n\"a,b,c,d\n"
                                        << "never closed";
        // Empty content means that the test creates no file at all.
        QTest::newRow("no such file") << QString() << "Cannot open file";
        // Opening a FIFO to read normally blocks until someone opens it to write. Nobody does
        // here, so a command that simply opened it would hang.
        QTest::newRow("a FIFO, never waited on") << "<fifo>"
                                                 << "not a regular file";
    }

    void refusalsChangeNothing()
    {
        QFETCH(QString, content);
        QFETCH(QString, error);
        const QString path = m_data->filePath("in.csv");
        if (content == u"<fifo>")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (!content.isEmpty())
            writeBytes(path, content.toUtf8());
        // Config.ini holds the groups and entries, so unchanged bytes show that the import added
        // neither.
        const QByteArray before = readBytes(m_program->filePath("Config.ini"));
        const Run run = cli({"import-csv", path});
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
        QCOMPARE(readBytes(m_program->filePath("Config.ini")), before);
    }

    void refusedWhileTheFolderIsHeld()
    {
        // Held by this process until the test returns, as the window program would hold it, while
        // vantrel-cli tries from a process of its own.
        const FolderLock window(m_program->path());
        // Without the lock the import might be refused for some other reason, or not at all.
        QVERIFY(window.isLocked());
        const QByteArray before = readBytes(m_program->filePath("Config.ini"));
        const Run run = cli({"import-csv", fixtures + "/chrome.csv"});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(readBytes(m_program->filePath("Config.ini")), before);
    }

    // A new key would split the folder between two keys.
    void refusedWhileAKeyIsMissing()
    {
        // Stores a password first, so that the folder depends on a key that can then go missing.
        succeed({"add-record", "QQ"}, u"{\"名称\": \"QQ号\", \"帐号\": \"1\", \"密码\": \"pw\"}"_qs.toUtf8());
        // Takes away the whole key folder, as when the program folder was copied to another
        // machine without it.
        QVERIFY(QDir(m_data->filePath("vantrel")).removeRecursively());
        const QByteArray before = readBytes(m_program->filePath("Config.ini"));
        const Run run = cli({"import-csv", fixtures + "/firefox.csv"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("restore it first"), qPrintable(run.err));
        QCOMPARE(readBytes(m_program->filePath("Config.ini")), before);
    }

    void generateMakesWhatIsAskedFor_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("pattern");
        // The range from "!" to "~" is printable ASCII without the blank, and 20 is the length
        // when none is given.
        QTest::newRow("defaults") << QStringList{} << "^[!-~]{20}$";
        QTest::newRow("digits alone")
            << QStringList{"--length", "8", "--no-upper", "--no-lower", "--no-symbols"} << "^[0-9]{8}$";
        // The pattern leaves out 0, 1, I, O and l. At 64 characters, a generator that ignored the
        // option would miss all five by chance in well under one run in a hundred.
        QTest::newRow("no look-alikes") << QStringList{"--length", "64", "--no-lookalikes", "--no-symbols"}
                                        << "^[2-9A-HJ-NP-Za-km-z]{64}$";
        // Five words in small letters with four hyphens between them.
        QTest::newRow("passphrase") << QStringList{"--words", "5"} << "^[a-z]+(-[a-z]+){4}$";
    }

    void generateMakesWhatIsAskedFor()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, pattern);
        const Run run = cli(QStringList{"generate"} + options);
        QCOMPARE(run.exitCode, 0);
        // Removes the line break after the password, which is not part of it.
        const QString password = QString::fromUtf8(run.out).trimmed();
        QVERIFY2(QRegularExpression(pattern).match(password).hasMatch(), qPrintable(password));
        // A second run must give something else. Even eight digits allow 100 million values, so an
        // equal pair by chance is next to impossible.
        QVERIFY(QString::fromUtf8(cli(QStringList{"generate"} + options).out).trimmed() != password);
    }

    void generateRefusesImpossibleOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        // Switches off all four kinds of characters, so there is nothing left to choose from.
        QTest::newRow("no kind") << QStringList{"--no-upper", "--no-lower", "--no-digits", "--no-symbols"};
        // Four kinds are on by default, and three characters cannot hold one of each.
        QTest::newRow("too short for the kinds") << QStringList{"--length", "3"};
        QTest::newRow("not a number") << QStringList{"--length", "twenty"};
        QTest::newRow("no words") << QStringList{"--words", "0"};
    }

    void generateRefusesImpossibleOptions()
    {
        QFETCH(QStringList, options);
        const Run run = cli(QStringList{"generate"} + options);
        QCOMPARE(run.exitCode, 2);
        // Standard output stays empty, so a script that reads it cannot take an error text for a
        // password.
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }

    // Each finding by where it is, never the password; exit code 1 while there is any.
    void checkPasswordsListsPlacesNotPasswords()
    {
        // The fixture has no records yet, so there is nothing to find and the exit code is 0.
        QCOMPARE(cli({"check", "--passwords"}).exitCode, 0);
        succeed({"set", u"官网"_qs, "3389User", "admin"});
        succeed({"set", u"官网"_qs, "3389Pas"}, "letmein1");
        // This password is long and mixed enough not to be called weak. It is given again to Shop,
        // so that both places are reported for reuse alone.
        succeed({"add-record", "QQ"},
                u"{\"名称\": \"QQ号\", \"帐号\": \"1\", \"密码\": \"Kq7!vX2@pL9#zR4$\"}"_qs.toUtf8());
        succeed({"add-record", "Shop"},
                u"{\"名称\": \"淘宝\", \"主号\": \"b\", \"登密\": \"Kq7!vX2@pL9#zR4$\"}"_qs.toUtf8());
        // An account without a password, for the "empty" finding.
        succeed({"add-record", "QQ"}, u"{\"名称\": \"邮箱\", \"帐号\": \"a@b\"}"_qs.toUtf8());
        const Run run = cli({"check", "--passwords"});
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
        // The lines follow the groups and entries, not the time of adding: 邮箱 was added last but
        // stands before Shop. Three passwords are counted, "letmein1" and the shared one twice,
        // since an empty one does not count. The places are one weak, two reused and one empty,
        // four in all. Shop's unset 支密 is not reported.
        QCOMPARE(lines,
                 (QStringList{u"weak: 服务器 / 官网 / 远程桌面 (3389Pas)"_qs,
                              u"reused: 帐号 / QQ / QQ号 (密码)"_qs, u"empty: 帐号 / QQ / 邮箱 (密码)"_qs,
                              u"reused: 帐号 / Shop / 淘宝 (登密)"_qs,
                              u"3 passwords checked, 4 places found"_qs}));
        QVERIFY(!run.out.contains("letmein1"));
        QVERIFY(!run.out.contains("Kq7!"));
    }
};

QTEST_GUILESS_MAIN(TestCliPasswords)
#include "tst_cli_passwords.moc"
