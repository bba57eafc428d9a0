// vantrel-cli's commands that change the store, run on a fresh program folder per case and
// checked with tree and show: the store operations, and the window's rules that refuse changes.
#include "cli_run.h"
#include "field_keys.h"
#include "folder_lock.h"
#include "test_files.h"
#include "user_key.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Drives vantrel-cli through data tables: a slot ending in _data adds the rows, and the slot of
// the same name runs once for each, after init() has written this catalogue into new folders. Tree
// commands share treeColumns() and runTreeCase(), which compare the exit code, standard error and
// the whole tree; content commands are read back through show() and records(). Exit code 1 tells a
// refusal by the store's rules, 2 a command that is wrong or cannot be carried out. Refused tree
// commands expect fixtureTree, which proves that they changed nothing in it.
const QString fixture =
    u"[GroupBy]\n0=服务器\n1=帐号\n[服务器]\n0=官网\n1=Mail\n[官网]\nImg=2\n[Mail]\nImg=2\n"
    "[帐号]\n0=QQ\n1=Bank\n[QQ]\nImg=4\n[Bank]\nImg=3\n[Global]\nsign=0\n"_qs;
// The fixture in the notation of tree(), where the number is the entry's Img: 2 for a site, 3 for
// bank, 4 for general. Change it together with the fixture, as the refused rows compare against
// it.
const QString fixtureTree = u"服务器[官网:2 Mail:2] 帐号[QQ:4 Bank:3]"_qs;

} // namespace

// Holds the two folders by pointer so that init() can replace them: assigning a new QTemporaryDir
// destroys the old one, which deletes its folder, and no row sees what another left behind.
class TestCliEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_program, m_data;

    QString programFile(const QString &name) const { return m_program->filePath(name); }

    // The input reaches the program on standard input, which is where it takes passwords, memos
    // and records from.
    Run cli(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return runCli(m_program->path(), m_data->path(), arguments, input);
    }

    // For the steps a test builds on. QVERIFY2 returns only from this function, so after a failure
    // the caller runs on, with the test already marked as failed.
    void succeed(const QStringList &arguments, const QByteArray &input = {}) const
    {
        const Run run = cli(arguments, input);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    }

    // The tree as "group[entry:type ...] ...".
    QString tree() const
    {
        QStringList groups;
        // The exit code is not looked at: output that is no JSON parses to an empty object and
        // gives an empty string, which matches none of the expected trees.
        const QJsonObject json = QJsonDocument::fromJson(cli({"tree"}).out).object();
        for (const QJsonValue &group : json["groups"].toArray()) {
            QStringList entries;
            for (const QJsonValue &entry : group["entries"].toArray())
                entries << entry["name"].toString() + ':' + QString::number(entry["type"].toInt());
            // A group without entries still appears, as "name[]".
            groups << group["name"].toString() + '[' + entries.join(' ') + ']';
        }
        return groups.join(' ');
    }

    // Asks for passwords in the clear so that tests can compare them. A show that fails gives an
    // empty object, whose fields read as empty strings.
    QJsonObject show(const QString &entry) const
    {
        return QJsonDocument::fromJson(cli({"show", entry, "--show-protected"}).out).object();
    }

    // Each record as "caption:image:" and its fields in their stored order.
    QStringList records(const QString &entry) const
    {
        const QJsonObject json = show(entry);
        QStringList rows;
        for (const QJsonValue &record : json["records"].toArray()) {
            QStringList fields;
            // The stored order has to come from recordKeys(), since a JSON object sorts its keys.
            // The type is dereferenced unchecked, but only once a record exists, so a failed show
            // does not get here.
            const QList<FieldKey> &keys = recordKeys(*entryTypeOf(json["type"].toInt()));
            // Starts at 1 because the first key is the record's name, which is already in the row
            // as its caption.
            for (qsizetype i = 1; i < keys.size(); ++i)
                fields << record["fields"][keys[i].key].toString();
            rows << record["caption"].toString() + ':' + QString::number(record["image"].toInt()) + ':' +
                        fields.join(',');
        }
        return rows;
    }

    // An empty error demands that standard error be empty. It needs its own branch, since
    // contains() is true for an empty string and would let any message pass.
    void checkRun(const Run &run, int exitCode, const QString &error)
    {
        QCOMPARE(run.exitCode, exitCode);
        if (error.isEmpty())
            QCOMPARE(run.err, QString());
        else
            QVERIFY2(run.err.contains(error), qPrintable(run.err));
    }

    // The columns of the tree commands' tables, and their one check.
    static void treeColumns()
    {
        // Has to run before a _data slot adds its first row, because newRow() fills the columns
        // declared so far.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error"); // a part of standard error; empty: nothing on it
        QTest::addColumn<QString>("tree");  // the tree afterwards
    }

    // Checks the tree after a refusal as well as after a success, so a command that reports an
    // error but still changes the tree fails its row.
    void runTreeCase()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QFETCH(QString, tree);
        checkRun(cli(arguments), exitCode, error);
        // QFETCH declares a local variable named after the column, which hides the method tree();
        // hence the this->.
        QCOMPARE(this->tree(), tree);
    }

private slots:
    // Qt Test calls this before every test function and again before each row of a table. The data
    // folder is new too, so every row starts with no key of its own.
    void init()
    {
        m_program = std::make_unique<QTemporaryDir>();
        m_data = std::make_unique<QTemporaryDir>();
        writeCatalogue(m_program->path(), fixture);
    }

    void helpListsEveryCommand()
    {
        const Run run = cli({"--help"});
        QCOMPARE(run.exitCode, 0);
        // Some items carry their arguments because the bare word would prove little: "rm" also
        // stands in "rm-record". A new command has to be added to this list by hand.
        for (const char *command :
             {"tree", "show", "check", "where", "add-group", "add-entry", "set ENTRY KEY", "add-record",
              "rm-record", "memo", "rename", "rm NAME", "move NAME --before", "--into", "import",
              "export ENTRY", "export-csv", "ini FILE"})
            QVERIFY2(run.out.contains(command), command);
    }

    void writesWaitForNoOneWhoHoldsTheFolder()
    {
        {
            // This test process stands for the window: another program holding the folder.
            const FolderLock window(m_program->path());
            // Without this check, a lock that was not obtained would show up only as a puzzling
            // success of the write below.
            QVERIFY(window.isLocked());
            const QByteArray before = readBytes(programFile("Config.ini"));
            const Run refused = cli({"add-group", "G2"});
            QCOMPARE(refused.exitCode, 2);
            QCOMPARE(refused.err, u"vantrel-cli: The data files are in use by another program."_qs);
            QCOMPARE(readBytes(programFile("Config.ini")), before);
            QCOMPARE(cli({"tree"}).exitCode, 0); // reading goes on
        }
        // The lock ended with the block above, so the very command that was refused now goes
        // through.
        succeed({"add-group", "G2"});
    }

    // The output is compared with the path as file system bytes, after trimming the line break.
    void whereNamesTheFolderInUse()
    {
        const Run run = cli({"where"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.trimmed(), QFile::encodeName(m_program->path()));
    }

    void addGroup_data()
    {
        treeColumns();
        QTest::newRow("new last group")
            << QStringList{"add-group", u"备用"_qs} << 0 << "" << fixtureTree + u" 备用[]"_qs;
        // Groups and entries share one set of names, compared regardless of case: "mail" is
        // refused as a group because the entry "Mail" exists.
        QTest::newRow("an entry's name in other letters")
            << QStringList{"add-group", "mail"} << 1 << u"名称重复，请更换！"_qs << fixtureTree;
        // Names are sections of the catalogue, so a new one must not collide with the catalogue's
        // own [Global] either.
        QTest::newRow("a catalogue section")
            << QStringList{"add-group", "global"} << 1 << u"名称重复，请更换！"_qs << fixtureTree;
        QTest::newRow("empty") << QStringList{"add-group", ""} << 1 << u"The name cannot be empty."_qs
                               << fixtureTree;
        // A "]" ends a section header, so "[a]b]" would not read back as the name that was given.
        QTest::newRow("unstorable")
            << QStringList{"add-group", "a]b"} << 1
            << u"The name holds a character that cannot be stored; please choose another."_qs << fixtureTree;
    }

    void addGroup() { runTreeCase(); }

    void addEntry_data()
    {
        treeColumns();
        // A new entry goes behind the last one of its group, and the type name trade is stored as
        // 15.
        QTest::newRow("trade at the end of its group")
            << QStringList{"add-entry", u"帐号"_qs, "Shop", "--type", "trade"} << 0 << ""
            << u"服务器[官网:2 Mail:2] 帐号[QQ:4 Bank:3 Shop:15]"_qs;
        QTest::newRow("site, group named in other letters")
            << QStringList{"add-entry", u"服务器"_qs, "Web2", "--type", "site"} << 0 << ""
            << u"服务器[官网:2 Mail:2 Web2:2] 帐号[QQ:4 Bank:3]"_qs;
        // The group's name is refused for an entry too, even with the entry going into another
        // group.
        QTest::newRow("duplicate of a group")
            << QStringList{"add-entry", u"帐号"_qs, u"服务器"_qs, "--type", "bank"} << 1
            << u"名称重复，请更换！"_qs << fixtureTree;
        // A group that is not found, a type that is not known and a type left out are errors in
        // the command, so they give 2 where the duplicate name gives 1.
        QTest::newRow("no such group")
            << QStringList{"add-entry", "nobody", "X", "--type", "general"} << 2 << "no group" << fixtureTree;
        QTest::newRow("unknown type")
            << QStringList{"add-entry", u"帐号"_qs, "X", "--type", "note"} << 2 << "--type" << fixtureTree;
        QTest::newRow("no type") << QStringList{"add-entry", u"帐号"_qs, "X"} << 2 << "--type" << fixtureTree;
    }

    void addEntry() { runTreeCase(); }

    void rename_data()
    {
        treeColumns();
        QTest::newRow("entry") << QStringList{"rename", "mail", "Post"} << 0 << ""
                               << u"服务器[官网:2 Post:2] 帐号[QQ:4 Bank:3]"_qs;
        // The entries and their order have to follow the group to its new name.
        QTest::newRow("group keeps its entries") << QStringList{"rename", u"帐号"_qs, "Accounts"} << 0 << ""
                                                 << u"服务器[官网:2 Mail:2] Accounts[QQ:4 Bank:3]"_qs;
        // The new name equals the old one apart from case, so the node must not count as a
        // duplicate of itself.
        QTest::newRow("own name in other letters") << QStringList{"rename", "Mail", "MAIL"} << 0 << ""
                                                   << u"服务器[官网:2 MAIL:2] 帐号[QQ:4 Bank:3]"_qs;
        // "qq" collides with an entry of the other group: names are unique across the whole tree,
        // not just within a group.
        QTest::newRow("another node's name")
            << QStringList{"rename", "Mail", "qq"} << 1 << u"名称重复，请更换！"_qs << fixtureTree;
        QTest::newRow("empty") << QStringList{"rename", "Mail", ""} << 1 << u"The name cannot be empty."_qs
                               << fixtureTree;
        QTest::newRow("no such node")
            << QStringList{"rename", "nobody", "x"} << 2 << "no group or entry" << fixtureTree;
    }

    void rename() { runTreeCase(); }

    void rm_data()
    {
        treeColumns();
        QTest::newRow("entry") << QStringList{"rm", "QQ"} << 0 << ""
                               << u"服务器[官网:2 Mail:2] 帐号[Bank:3]"_qs;
        // The group's entries go with it; they do not move to the group that is left.
        QTest::newRow("group with its entries")
            << QStringList{"rm", u"服务器"_qs} << 0 << "" << u"帐号[QQ:4 Bank:3]"_qs;
        QTest::newRow("no such node")
            << QStringList{"rm", "nobody"} << 2 << "no group or entry" << fixtureTree;
    }

    void rm() { runTreeCase(); }

    void set_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // as show prints it afterwards
        QTest::newRow("plain key from the argument")
            << QStringList{"set", u"官网"_qs, "3389IP", "10.0.0.1"} << QByteArray() << 0 << ""
            << "3389IP"
            << "10.0.0.1";
        // A password comes from standard input, without a value argument. Its final line break is
        // dropped, while the comma and the quotes are kept.
        QTest::newRow("password from standard input")
            << QStringList{"set", u"官网"_qs, "FtpPas"} << QByteArray("s3cret, \"quoted\"\n") << 0 << ""
            << "FtpPas"
            << "s3cret, \"quoted\"";
        // Exactly one line break is cut, here "\r\n"; the two blanks on either side belong to the
        // value and must survive storing.
        QTest::newRow("one final line break goes, blanks stay")
            << QStringList{"set", u"官网"_qs, "SqlLib"} << QByteArray("  db  \r\n") << 0 << ""
            << "SqlLib"
            << "  db  ";
        // The entry and the key are matched regardless of case, but the value is read back as
        // DomainUrl, the key's own spelling, since JSON lookups do tell case apart.
        QTest::newRow("key in other letters")
            << QStringList{"set", "MAIL", "domainurl", u"域名.中国"_qs} << QByteArray() << 0 << ""
            << "DomainUrl" << u"域名.中国"_qs;
        // Refused with a pointer to standard input, and the field has to stay empty afterwards.
        QTest::newRow("password as an argument")
            << QStringList{"set", u"官网"_qs, "3389Pas", "s3cret"} << QByteArray() << 2 << "standard input"
            << "3389Pas"
            << "";
        // Once the final break is cut, "a\nb" still holds one, and a value must fit on one line.
        QTest::newRow("a value of two lines")
            << QStringList{"set", u"官网"_qs, "3389User"} << QByteArray("a\nb\n") << 2 << "line break"
            << "3389User"
            << "";
        // The field read back is 3389IP, which must still be empty: an unknown key must not end up
        // in another field.
        QTest::newRow("no such key") << QStringList{"set", u"官网"_qs, "Port", "22"} << QByteArray() << 2
                                     << "Port"
                                     << "3389IP"
                                     << "";
        // The empty key tells set() to skip reading a field back, as a general entry has records
        // and no site fields.
        QTest::newRow("no site entry")
            << QStringList{"set", "QQ", "3389IP", "x"} << QByteArray() << 2 << "no site entry"
            << ""
            << "";
    }

    // Runs one row, then checks the stored bytes as well as the program's view: show would look
    // right even if a password stood in the catalogue unprotected.
    void set()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QFETCH(QString, key);
        QFETCH(QString, value);
        checkRun(cli(arguments, input), exitCode, error);
        // The second argument is the entry's name in every row.
        if (!key.isEmpty())
            QCOMPARE(show(arguments[1])["fields"][key].toString(), value);
        QVERIFY(!readBytes(programFile("Config.ini")).contains("s3cret")); // passwords only protected
        // Setting a field must not touch the names, types or order of the entries.
        QCOMPARE(tree(), fixtureTree);
    }

    void addRecord_data()
    {
        // The expected records are those that the command adds, in the notation of records(); an
        // empty list means that the entry must stay as it was.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("records");
        // The caption QQ号 gets picture 5. The three fields are 帐号, 密码 and 其他; the last was not
        // given, which leaves the trailing comma.
        QTest::newRow("general QQ number")
            << "QQ" << u"{\"名称\": \"QQ号\", \"帐号\": \"10001\", \"密码\": \"pw\"}"_qs.toUtf8() << 0 << ""
            << QStringList{u"QQ号:5:10001,pw,"_qs};
        // Another known caption with a picture of its own, 16; a password that was not given stays
        // empty between the commas.
        QTest::newRow("general mailbox")
            << "QQ" << u"{\"名称\": \"邮箱\", \"帐号\": \"a@b\", \"其他\": \"x\"}"_qs.toUtf8() << 0 << ""
            << QStringList{u"邮箱:16:a@b,,x"_qs};
        // A caption that is not among the known ones is kept as given and gets picture 4.
        QTest::newRow("general custom name")
            << "QQ" << u"{\"名称\": \"Steam\", \"帐号\": \"gamer\"}"_qs.toUtf8() << 0 << ""
            << QStringList{"Steam:4:gamer,,"};
        // A general record needs its 帐号; a password alone is refused by the store's rule, hence 1.
        QTest::newRow("general without account")
            << "QQ" << u"{\"名称\": \"QQ号\", \"密码\": \"pw\"}"_qs.toUtf8() << 1
            << u"帐号信息为空，不能添加！"_qs << QStringList{};
        // A bank record has eight fields after its name: 卡号 is the first and 刷密 the third, and the
        // six others print empty.
        QTest::newRow("bank") << "bank"
                              << u"{\"名称\": \"工行\", \"卡号\": \"6222\", \"刷密\": \"1234\"}"_qs.toUtf8()
                              << 0 << "" << QStringList{u"工行:3:6222,,1234,,,,,"_qs};
        // For bank the name is the required field, not the number as for general.
        QTest::newRow("bank without name") << "Bank" << u"{\"卡号\": \"6222\"}"_qs.toUtf8() << 1
                                           << u"名称信息为空，不能添加！"_qs << QStringList{};
        // 帐号 is a key of general records only. It is reported by name and not dropped, so no input
        // is lost unnoticed.
        QTest::newRow("key of another type") << "Bank" << u"{\"名称\": \"x\", \"帐号\": \"1\"}"_qs.toUtf8()
                                             << 2 << u"帐号"_qs << QStringList{};
        QTest::newRow("no object") << "QQ" << QByteArray("[1]") << 2 << "JSON, but no object"
                                   << QStringList{};
        // An empty array holds nothing that could fail later, so only a check of the JSON's kind
        // can refuse it.
        QTest::newRow("empty array") << "QQ" << QByteArray("[]") << 2 << "JSON, but no object"
                                     << QStringList{};
        // Input cut off in the middle is reported as no JSON, apart from the two rows above, which
        // parse but have the wrong kind.
        QTest::newRow("no JSON") << "QQ" << QByteArray("{\"帐号\": ") << 2 << "no JSON: " << QStringList{};
        // Broken UTF-8 would be stored as U+FFFD in place of what was meant.
        QTest::newRow("not UTF-8") << "QQ" << QByteArray("{\"名称\": \"QQ号\", \"帐号\": \"\xd5\xc5\"}") << 2
                                   << "neither UTF-8 nor GBK" << QStringList{};
        // Numbers are not converted to text; a value has to be a JSON string.
        QTest::newRow("number value")
            << "QQ" << u"{\"帐号\": 10001}"_qs.toUtf8() << 2 << "no string" << QStringList{};
        // A site entry shows no records, so the comparison in addRecord() is between two empty
        // lists.
        QTest::newRow("site entry") << u"官网"_qs << QByteArray("{}") << 2
                                    << "no general, bank or trade entry" << QStringList{};
    }

    void addRecord()
    {
        QFETCH(QString, entry);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QFETCH(QStringList, records);
        // Both entries get a record first, so that a new record put in front, or one that replaces
        // the old, can be told from one added at the end.
        succeed({"add-record", "QQ"}, u"{\"名称\": \"QQ号\", \"帐号\": \"first\"}"_qs.toUtf8());
        succeed({"add-record", "Bank"}, u"{\"名称\": \"first\"}"_qs.toUtf8());
        // QFETCH has made a local variable named records, so the method needs this-> here and
        // below.
        const QStringList before = this->records(entry);
        checkRun(cli({"add-record", entry}, input), exitCode, error);
        QCOMPARE(this->records(entry), before + records); // added last
    }

    void rmRecord_data()
    {
        // The index counts from 0, so 3 is already past the end of the three records. It is a
        // string because a row also passes "one".
        QTest::addColumn<QString>("index");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("accounts");
        QTest::newRow("middle") << "1" << 0 << QStringList{"a", "c"};
        QTest::newRow("first") << "0" << 0 << QStringList{"b", "c"};
        QTest::newRow("last") << "2" << 0 << QStringList{"a", "b"};
        QTest::newRow("past the end") << "3" << 2 << QStringList{"a", "b", "c"};
        QTest::newRow("negative") << "-1" << 2 << QStringList{"a", "b", "c"};
        QTest::newRow("no number") << "one" << 2 << QStringList{"a", "b", "c"};
    }

    void rmRecord()
    {
        QFETCH(QString, index);
        QFETCH(int, exitCode);
        QFETCH(QStringList, accounts);
        // Adds three records in a known order, told apart by their 帐号 alone.
        for (const char *account : {"a", "b", "c"})
            succeed({"add-record", "QQ"},
                    QByteArray("{\"") + u"帐号"_qs.toUtf8() + "\": \"" + account + "\"}");
        // The "--" ends the options, so that "-1" arrives as an index and is refused as one;
        // badOptionsAreErrors() covers it without the "--".
        QCOMPARE(cli({"rm-record", "QQ", "--", index}).exitCode, exitCode);
        QStringList left;
        for (const QJsonValue &record : show("QQ")["records"].toArray())
            left << record["fields"][u"帐号"_qs].toString();
        QCOMPARE(left, accounts);
    }

    void memo_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("first");
        // A null second input means no second run, while QByteArray("") is empty but not null and
        // does run the command. The two must not be swapped in the rows.
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QJsonValue>("memo");
        // Each "\n" is stored as "\r\n", and the last line break stays, unlike with set, which
        // cuts it.
        QTest::newRow("lines as the memo editor keeps them")
            << u"官网"_qs << QByteArray("机房A\nrack 4\n") << QByteArray()
            << QJsonValue(u"机房A\r\nrack 4\r\n"_qs);
        // A memo that existed and was cleared prints as an empty string, not as null.
        QTest::newRow("empty input clears it") << "QQ" << QByteArray("x") << QByteArray("") << QJsonValue("");
        QTest::newRow("replaced whole")
            << "Bank" << QByteArray("old\nlines") << QByteArray("new") << QJsonValue("new");
        // Empty input for an entry that has no memo must not create one, so show keeps printing
        // null.
        QTest::newRow("no memo made from nothing")
            << "Mail" << QByteArray("") << QByteArray() << QJsonValue();
    }

    void memo()
    {
        QFETCH(QString, entry);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QJsonValue, memo);
        succeed({"memo", entry}, first);
        // Tests for null, not for empty, so that the row which clears a memo still runs its second
        // command.
        if (!second.isNull())
            succeed({"memo", entry}, second);
        QCOMPARE(show(entry)["memo"], memo.isUndefined() ? QJsonValue(QJsonValue::Null) : memo);
    }

    void contentCommandsKeepTheRestOfTheEntry()
    {
        // Stores a password before the other two commands, so that there is a protected value they
        // could damage while they save the same entry.
        succeed({"set", u"官网"_qs, "3389Pas"}, "pw1");
        succeed({"memo", u"官网"_qs}, "note");
        succeed({"set", u"官网"_qs, "3389IP", "10.0.0.9"});
        const QJsonObject site = show(u"官网"_qs);
        QCOMPARE(site["fields"]["3389Pas"].toString(), "pw1");
        QCOMPARE(site["memo"].toString(), "note");

        // The same for a general entry: the first record, its password and the memo must survive
        // adding a second record.
        succeed({"add-record", "QQ"}, u"{\"帐号\": \"a\", \"密码\": \"pa\"}"_qs.toUtf8());
        succeed({"memo", "QQ"}, "m");
        succeed({"add-record", "QQ"}, u"{\"帐号\": \"b\"}"_qs.toUtf8());
        QCOMPARE(records("QQ"), (QStringList{":4:a,pa,", ":4:b,,"})); // no name: a custom one, empty
        QCOMPARE(show("QQ")["memo"].toString(), "m");
        // An exit code of 0 shows that check finds nothing wrong after the series of writes, and
        // its first line shows that the key made for the first password is in the ring.
        const Run check = cli({"check"});
        QCOMPARE(check.exitCode, 0);
        QCOMPARE(check.out.split('\n').first(),
                 "key " + UserKey(m_data->path() + "/vantrel").ids().value(0).toLatin1() +
                     ": in the key ring, kept in " + QFile::encodeName(m_data->path()) + "/vantrel/" +
                     UserKey(m_data->path() + "/vantrel").ids().value(0).toLatin1() + ".key");
    }

    void badOptionsAreErrors()
    {
        // Without the "--" that rmRecord() passes, "-1" is read as an option.
        const Run run = cli({"rm-record", "QQ", "-1"});
        QCOMPARE(run.exitCode, 2); // never 1, which tells a refusal by the store's rules
        QVERIFY(run.err.contains("Unknown option"));
    }

    void import_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("withName");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");     // standard output, or a part of standard error
        QTest::addColumn<QStringList>("records"); // read back, the picture comes from the caption
        // Only the first "----" splits a line, so "a----b" is the whole password of the third
        // line. The line without a separator is skipped and not counted, hence 2 out of 3. Without
        // names, the third field is stored as a single blank.
        QTest::newRow("two fields") << "QQ" << QByteArray("10001----pw1\r\nno separator\r\n10002----a----b")
                                    << false << 0 << u"成功导入 2 个帐号"_qs
                                    << QStringList{"QQ:4:10001,pw1, ", "QQ:4:10002,a----b, "};
        // With --with-name a second "----" splits off a third field; a line without one leaves it
        // empty, not blank as above.
        QTest::newRow("three fields")
            << "QQ" << QByteArray("10001----pw1----main\n10002----pw2\n") << true << 0
            << u"成功导入 2 个帐号"_qs << QStringList{"QQ:4:10001,pw1,main", "QQ:4:10002,pw2,"};
        // The file has no mark that tells its encoding, so the import has to recognise GBK from
        // the bytes.
        QTest::newRow("GBK without a mark") << "QQ" << gbk(u"帐号----密码\r\n"_qs) << false << 0
                                            << u"成功导入 1 个帐号"_qs << QStringList{u"QQ:4:帐号,密码, "_qs};
        // Succeeds without printing anything, not even a count of 0.
        QTest::newRow("empty file does nothing") << "QQ" << QByteArray() << false << 0 << "" << QStringList{};
        QTest::newRow("bank entry") << "Bank" << QByteArray("a----b") << false << 2 << "no general entry"
                                    << QStringList{};
    }

    void import()
    {
        QFETCH(QString, entry);
        QFETCH(QByteArray, file);
        QFETCH(bool, withName);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QStringList, records);
        const QString path = m_data->filePath("accounts.txt");
        writeBytes(path, file);
        QStringList arguments{"import", entry, path};
        if (withName)
            arguments << "--with-name";
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // On success the message is the whole of standard output; on failure it is only a part of
        // standard error, as the column's comment says.
        if (exitCode == 0)
            QCOMPARE(QString::fromUtf8(run.out).trimmed(), message);
        else
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(this->records(entry), records);
    }

    void importOfAMissingFileFails()
    {
        const Run run = cli({"import", "QQ", m_data->filePath("none.txt")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains("Cannot open file"));
    }

    void exportWritesEveryRowPrivately()
    {
        succeed(
            {"add-record", "QQ"},
            u"{\"名称\": \"QQ号\", \"帐号\": \"10001\", \"密码\": \"pw\", \"其他\": \"主号\"}"_qs.toUtf8());
        // This record has neither a password nor a note, to show that empty fields keep their
        // place in the exported line.
        succeed({"add-record", "QQ"}, u"{\"名称\": \"x\", \"帐号\": \"a\"}"_qs.toUtf8());
        const QString path = m_data->filePath("out.txt");
        const Run run = cli({"export", "QQ", path});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.out).trimmed(), u"号码已保存到 "_qs + path);
        // Each line has three fields, so "a" is followed by two separators, eight dashes in all.
        // The file is GBK with "\r\n" line ends.
        QCOMPARE(readBytes(path), gbk(u"10001----pw----主号\r\na--------\r\n"_qs));
        // The file holds passwords in the clear, so only its owner may read or write it.
        QCOMPARE(fileMode(path), 0600);
        // Only general entries have this export; a bank entry is refused.
        QCOMPARE(cli({"export", "Bank", path}).exitCode, 2);
    }

    void exportCsvHoldsEveryFieldExactly()
    {
        // The values hold commas, quotes and line breaks on purpose, as these are what breaks a
        // CSV file with wrong quoting.
        succeed({"set", u"官网"_qs, "3389IP", "10.0.0.1"});
        succeed({"set", u"官网"_qs, "3389User", "admin, \"root\""});
        succeed({"set", u"官网"_qs, "3389Pas"}, "p,w\"1");
        succeed({"set", u"官网"_qs, "SqlLib", "shop"});
        succeed({"memo", u"官网"_qs}, u"第一行\n\"second\", line"_qs.toUtf8());
        succeed({"add-record", "Bank"},
                u"{\"名称\": \"工行\", \"卡号\": \"6222\", \"网号\": \"net\", \"登密\": \"lp\", "
                "\"网址\": \"https://bank.example/?a=1,b=2\"}"_qs.toUtf8());
        const QString path = m_data->filePath("all.csv");
        QCOMPARE(cli({"export-csv", path}).exitCode, 0);
        QCOMPARE(fileMode(path), 0600);

        QProcess python;
        // Python's csv module serves as an independent reader. strict=True raises an error on
        // malformed input, and newline='' keeps the line breaks inside fields as they are in the
        // file.
        python.start("python3", {"-c",
                                 "import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, strict=True))))",
                                 path});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        QStringList rows;
        for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
            QStringList fields;
            for (const QJsonValue &field : row.toArray())
                fields << field.toString();
            // The "|" occurs in none of the values, so joined fields cannot be mistaken for one
            // another.
            rows << fields.join(u'|');
        }
        const QString memo = u"第一行\r\n\"second\", line"_qs;
        // A site gives one row for each part that has values, here two, and the memo repeats in
        // both. An entry with nothing to show still gets a row with its title. For bank, 网号, 登密
        // and 网址 fill the user name, password and address columns, and 卡号 goes to the notes.
        QCOMPARE(rows, (QStringList{
                           "Group|Title|Username|Password|URL|Notes",
                           u"服务器|官网 / 远程桌面|admin, \"root\"|p,w\"1|10.0.0.1|"_qs + memo,
                           u"服务器|官网 / 数据库||||SqlLib: shop\n"_qs + memo,
                           u"服务器|Mail||||"_qs,
                           u"帐号|QQ||||"_qs,
                           u"帐号|Bank / 工行|net|lp|https://bank.example/?a=1,b=2|卡号: 6222"_qs,
                       }));
    }

    // "-" for the file: the very bytes the file would hold, on standard output and nowhere else, for
    // a pipe into another program. GBK for the "----" lines, UTF-8 for the CSV.
    void exportToStandardOutput_data()
    {
        QTest::addColumn<QStringList>("command"); // without the file
        QTest::newRow("export") << QStringList{"export", "QQ"};
        QTest::newRow("export-csv") << QStringList{"export-csv"};
    }

    void exportToStandardOutput()
    {
        QFETCH(QStringList, command);
        succeed(
            {"add-record", "QQ"},
            u"{\"名称\": \"QQ号\", \"帐号\": \"10001\", \"密码\": \"p--w\", \"其他\": \"主号\"}"_qs.toUtf8());
        // The export to a file runs first and provides the bytes that standard output has to
        // match.
        const QString path = m_data->filePath("file");
        succeed(command + QStringList{path});

        QProcess process;
        process.setWorkingDirectory(m_data->path()); // where a file named "-" would land
        // startCli() leaves the QProcess to the test, so that its working directory can be set
        // before it starts.
        startCli(process, m_program->path(), m_data->path(), command + QStringList{"-"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), readBytes(path));
        // Two empty or equally wrong outputs would also match, so the record itself has to be
        // found, in the form of either export.
        QVERIFY(readBytes(path).contains("10001----p--w") || readBytes(path).contains("\"10001\",\"p--w\""));
        QVERIFY(!QFileInfo::exists(m_data->filePath("-")));
    }

    // Uses the same two commands; the test below differs only in where standard output goes.
    void exportToAFullStandardOutputFails_data() { exportToStandardOutput_data(); }

    void exportToAFullStandardOutputFails()
    {
        QFETCH(QStringList, command);
        succeed({"add-record", "QQ"},
                u"{\"名称\": \"QQ号\", \"帐号\": \"10001\", \"密码\": \"pw\"}"_qs.toUtf8());
        QProcess process;
        // Every write to /dev/full fails as if the disk were full. The program must report that
        // and not exit with 0, or a pipe would take a cut-off export for a complete one.
        process.setStandardOutputFile("/dev/full");
        startCli(process, m_program->path(), m_data->path(), command + QStringList{"-"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY2(process.readAllStandardError().contains("cannot write to standard output"),
                 "no reason given");
    }

    void ini_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after "ini FILE"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // JSON compared as JSON
        QTest::addColumn<QByteArray>("after");
        // Section a holds k and K, which count as the same key, to show which of them each action
        // takes. ini() writes the same text to the file, so change both together.
        const QByteArray file = "; kept\r\n[a]\r\nk=v\r\nK=second\r\n[b]\r\nx=1\r\n";
        // "A" finds [a], and of the two matching keys the first wins: "v", not "second".
        QTest::newRow("get") << QStringList{"get", "A", "k"} << 0 << "v" << file;
        QTest::newRow("get with default") << QStringList{"get", "a", "none", "dflt"} << 0 << "dflt" << file;
        // A missing section or key without a default prints nothing and is no error.
        QTest::newRow("get nothing") << QStringList{"get", "c", "k"} << 0 << "" << file;
        // "X" replaces the value of the existing x, whose spelling, position and surrounding lines
        // stay as they are.
        QTest::newRow("set in place") << QStringList{"set", "b", "X", "2"} << 0 << ""
                                      << QByteArray("; kept\r\n[a]\r\nk=v\r\nK=second\r\n[b]\r\nx=2\r\n");
        // A value with blanks at its ends is written in quotes so that they survive, and the
        // missing section is added at the end of the file.
        QTest::newRow("set keeps blanks")
            << QStringList{"set", "c", "k", " v "} << 0 << "" << file + "[c]\r\nk=\" v \"\r\n";
        QTest::newRow("sections") << QStringList{"sections"} << 0 << "[\"a\",\"b\"]" << file;
        // Lists both spellings, although get reaches only the first.
        QTest::newRow("keys") << QStringList{"keys", "a"} << 0 << "[\"k\",\"K\"]" << file;
        QTest::newRow("erase section")
            << QStringList{"erase", "A"} << 0 << "" << QByteArray("; kept\r\n[b]\r\nx=1\r\n");
        // Erasing k removes K as well; if only the first line went, the next get would return
        // "second".
        QTest::newRow("erase key") << QStringList{"erase", "a", "k"} << 0 << ""
                                   << QByteArray("; kept\r\n[a]\r\n[b]\r\nx=1\r\n");
        QTest::newRow("unknown action") << QStringList{"list"} << 2 << "" << file;
        QTest::newRow("set without value") << QStringList{"set", "a", "k"} << 2 << "" << file;
        // A line break in the value would start a new line in the file, so it is refused and the
        // file keeps its bytes.
        QTest::newRow("line break") << QStringList{"set", "a", "k", "1\n2"} << 2 << "" << file;
    }

    void ini()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QByteArray, after);
        const QString path = m_data->filePath("any.ini");
        writeBytes(path, "; kept\r\n[a]\r\nk=v\r\nK=second\r\n[b]\r\nx=1\r\n");
        const Run run = cli(QStringList{"ini", path} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        const QJsonDocument json = QJsonDocument::fromJson(run.out);
        // An array is printed again in compact form, so that its layout does not matter; other
        // output is no JSON array and is compared as text.
        const QByteArray printed = json.isArray() ? json.toJson(QJsonDocument::Compact) : run.out.trimmed();
        QCOMPARE(QString::fromUtf8(printed), out);
        QCOMPARE(readBytes(path), after);
    }

    void move_data()
    {
        // The three rows that use this message are understood but break the store's rule, so they
        // give 1.
        const QString refused = "a group goes only before a group";
        treeColumns();
        QTest::newRow("entry before entry") << QStringList{"move", "Mail", "--before", u"官网"_qs} << 0 << ""
                                            << u"服务器[Mail:2 官网:2] 帐号[QQ:4 Bank:3]"_qs;
        // Moving before an entry of another group changes the group as well: Bank leaves 帐号 and
        // lands between 官网 and Mail.
        QTest::newRow("entry before an entry of another group")
            << QStringList{"move", "Bank", "--before", "Mail"} << 0 << ""
            << u"服务器[官网:2 Bank:3 Mail:2] 帐号[QQ:4]"_qs;
        QTest::newRow("entry into a group, at its end")
            << QStringList{"move", u"官网"_qs, "--into", u"帐号"_qs} << 0 << ""
            << u"服务器[Mail:2] 帐号[QQ:4 Bank:3 官网:2]"_qs;
        // Moving into the group an entry is already in is no error and puts it last.
        QTest::newRow("entry into its own group") << QStringList{"move", u"官网"_qs, "--into", u"服务器"_qs}
                                                  << 0 << "" << u"服务器[Mail:2 官网:2] 帐号[QQ:4 Bank:3]"_qs;
        // The whole group moves, with its entries in their old order.
        QTest::newRow("group before group") << QStringList{"move", u"帐号"_qs, "--before", u"服务器"_qs} << 0
                                            << "" << u"帐号[QQ:4 Bank:3] 服务器[官网:2 Mail:2]"_qs;
        QTest::newRow("group before an entry")
            << QStringList{"move", u"帐号"_qs, "--before", "Mail"} << 1 << refused << fixtureTree;
        QTest::newRow("group into a group")
            << QStringList{"move", u"帐号"_qs, "--into", u"服务器"_qs} << 1 << refused << fixtureTree;
        QTest::newRow("entry before a group")
            << QStringList{"move", "QQ", "--before", u"服务器"_qs} << 1 << refused << fixtureTree;
        // Exactly one of --before and --into has to be given; none and both are the same kind of
        // error.
        QTest::newRow("no target") << QStringList{"move", "QQ"} << 2 << "--before" << fixtureTree;
        QTest::newRow("two targets") << QStringList{"move", "QQ", "--before", "Mail", "--into", u"帐号"_qs}
                                     << 2 << "--before" << fixtureTree;
        // --into takes only a group, so an entry's name counts as a group that was not found and
        // gives 2, not 1.
        QTest::newRow("into an entry")
            << QStringList{"move", "QQ", "--into", "Mail"} << 2 << "no group" << fixtureTree;
    }

    void move() { runTreeCase(); }
};

QTEST_APPLESS_MAIN(TestCliEdit)
#include "tst_cli_edit.moc"
