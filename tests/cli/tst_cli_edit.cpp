// vantrel-cli's commands that change the store, run on a fresh program folder per case and
// checked with tree and show: the store operations, and the window's rules that refuse changes.
#include "field_keys.h"
#include "test_files.h"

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

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

const QString fixture = u"[GroupBy]\n0=服务器\n1=帐号\n[服务器]\n0=官网\n1=Mail\n[官网]\nImg=2\n[Mail]\nImg=2\n"
                        "[帐号]\n0=QQ\n1=Bank\n[QQ]\nImg=4\n[Bank]\nImg=3\n[Global]\nsign=0\n"_qs;
const QString fixtureTree = u"服务器[官网:2 Mail:2] 帐号[QQ:4 Bank:3]"_qs;

} // namespace

class TestCliEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_program, m_data;

    QString programFile(const QString &name) const { return m_program->filePath(name); }

    Run cli(const QStringList &arguments, const QByteArray &input = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", m_data->path());
        environment.insert("HOME", m_data->path());
        process.setProcessEnvironment(environment);
        process.start(VANTREL_CLI, QStringList{"--dir", m_program->path()} + arguments);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return {process.exitCode(), process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError()).trimmed()};
    }

    void succeed(const QStringList &arguments, const QByteArray &input = {}) const
    {
        const Run run = cli(arguments, input);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    }

    // The tree as "group[entry:type ...] ...".
    QString tree() const
    {
        QStringList groups;
        const QJsonObject json = QJsonDocument::fromJson(cli({"tree"}).out).object();
        for (const QJsonValue &group : json["groups"].toArray()) {
            QStringList entries;
            for (const QJsonValue &entry : group["entries"].toArray())
                entries << entry["name"].toString() + ':' + QString::number(entry["type"].toInt());
            groups << group["name"].toString() + '[' + entries.join(' ') + ']';
        }
        return groups.join(' ');
    }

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
            const QList<FieldKey> &keys = recordKeys(json["type"].toInt());
            for (qsizetype i = 1; i < keys.size(); ++i)
                fields << record["fields"][keys[i].key].toString();
            rows << record["caption"].toString() + ':' + QString::number(record["image"].toInt()) + ':'
                    + fields.join(',');
        }
        return rows;
    }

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
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error"); // a part of standard error; empty: nothing on it
        QTest::addColumn<QString>("tree"); // the tree afterwards
    }

    void runTreeCase()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QFETCH(QString, tree);
        checkRun(cli(arguments), exitCode, error);
        QCOMPARE(this->tree(), tree);
    }

private slots:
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
        for (const char *command : {"tree", "show", "check", "add-group", "add-entry", "set ENTRY KEY", "add-record",
                                    "rm-record", "memo", "rename", "rm NAME", "move NAME --before", "--into",
                                    "import", "export ENTRY", "export-csv", "ini FILE"})
            QVERIFY2(run.out.contains(command), command);
    }

    void addGroup_data()
    {
        treeColumns();
        QTest::newRow("new last group") << QStringList{"add-group", u"备用"_qs} << 0 << "" << fixtureTree + u" 备用[]"_qs;
        QTest::newRow("an entry's name in other letters") << QStringList{"add-group", "mail"} << 1
                                                          << u"名称重复，请更换！"_qs << fixtureTree;
        QTest::newRow("a catalogue section") << QStringList{"add-group", "global"} << 1 << u"名称重复，请更换！"_qs
                                             << fixtureTree;
        QTest::newRow("empty") << QStringList{"add-group", ""} << 1 << u"名称不能为空！"_qs << fixtureTree;
        QTest::newRow("unstorable") << QStringList{"add-group", "a]b"} << 1 << u"名称含有不能保存的字符，请更换！"_qs
                                    << fixtureTree;
    }

    void addGroup() { runTreeCase(); }

    void addEntry_data()
    {
        treeColumns();
        QTest::newRow("trade at the end of its group")
            << QStringList{"add-entry", u"帐号"_qs, "Shop", "--type", "trade"} << 0 << ""
            << u"服务器[官网:2 Mail:2] 帐号[QQ:4 Bank:3 Shop:15]"_qs;
        QTest::newRow("site, group named in other letters")
            << QStringList{"add-entry", u"服务器"_qs, "Web2", "--type", "site"} << 0 << ""
            << u"服务器[官网:2 Mail:2 Web2:2] 帐号[QQ:4 Bank:3]"_qs;
        QTest::newRow("duplicate of a group") << QStringList{"add-entry", u"帐号"_qs, u"服务器"_qs, "--type", "bank"}
                                              << 1 << u"名称重复，请更换！"_qs << fixtureTree;
        QTest::newRow("no such group") << QStringList{"add-entry", "nobody", "X", "--type", "general"} << 2
                                       << "no group" << fixtureTree;
        QTest::newRow("unknown type") << QStringList{"add-entry", u"帐号"_qs, "X", "--type", "note"} << 2 << "--type"
                                      << fixtureTree;
        QTest::newRow("no type") << QStringList{"add-entry", u"帐号"_qs, "X"} << 2 << "--type" << fixtureTree;
    }

    void addEntry() { runTreeCase(); }

    void rename_data()
    {
        treeColumns();
        QTest::newRow("entry") << QStringList{"rename", "mail", "Post"} << 0 << ""
                               << u"服务器[官网:2 Post:2] 帐号[QQ:4 Bank:3]"_qs;
        QTest::newRow("group keeps its entries") << QStringList{"rename", u"帐号"_qs, "Accounts"} << 0 << ""
                                                 << u"服务器[官网:2 Mail:2] Accounts[QQ:4 Bank:3]"_qs;
        QTest::newRow("own name in other letters") << QStringList{"rename", "Mail", "MAIL"} << 0 << ""
                                                   << u"服务器[官网:2 MAIL:2] 帐号[QQ:4 Bank:3]"_qs;
        QTest::newRow("another node's name") << QStringList{"rename", "Mail", "qq"} << 1 << u"名称重复，请更换！"_qs
                                             << fixtureTree;
        QTest::newRow("empty") << QStringList{"rename", "Mail", ""} << 1 << u"名称不能为空！"_qs << fixtureTree;
        QTest::newRow("no such node") << QStringList{"rename", "nobody", "x"} << 2 << "no group or entry"
                                      << fixtureTree;
    }

    void rename() { runTreeCase(); }

    void rm_data()
    {
        treeColumns();
        QTest::newRow("entry") << QStringList{"rm", "QQ"} << 0 << "" << u"服务器[官网:2 Mail:2] 帐号[Bank:3]"_qs;
        QTest::newRow("group with its entries") << QStringList{"rm", u"服务器"_qs} << 0 << ""
                                                << u"帐号[QQ:4 Bank:3]"_qs;
        QTest::newRow("no such node") << QStringList{"rm", "nobody"} << 2 << "no group or entry" << fixtureTree;
    }

    void rm() { runTreeCase(); }

    void move_data()
    {
        const QString refused = "a group goes only before a group";
        treeColumns();
        QTest::newRow("entry before entry") << QStringList{"move", "Mail", "--before", u"官网"_qs} << 0 << ""
                                            << u"服务器[Mail:2 官网:2] 帐号[QQ:4 Bank:3]"_qs;
        QTest::newRow("entry before an entry of another group")
            << QStringList{"move", "Bank", "--before", "Mail"} << 0 << ""
            << u"服务器[官网:2 Bank:3 Mail:2] 帐号[QQ:4]"_qs;
        QTest::newRow("entry into a group, at its end") << QStringList{"move", u"官网"_qs, "--into", u"帐号"_qs}
                                                        << 0 << "" << u"服务器[Mail:2] 帐号[QQ:4 Bank:3 官网:2]"_qs;
        QTest::newRow("entry into its own group") << QStringList{"move", u"官网"_qs, "--into", u"服务器"_qs} << 0
                                                  << "" << u"服务器[Mail:2 官网:2] 帐号[QQ:4 Bank:3]"_qs;
        QTest::newRow("group before group") << QStringList{"move", u"帐号"_qs, "--before", u"服务器"_qs} << 0 << ""
                                            << u"帐号[QQ:4 Bank:3] 服务器[官网:2 Mail:2]"_qs;
        QTest::newRow("group before an entry") << QStringList{"move", u"帐号"_qs, "--before", "Mail"} << 1 << refused
                                               << fixtureTree;
        QTest::newRow("group into a group") << QStringList{"move", u"帐号"_qs, "--into", u"服务器"_qs} << 1 << refused
                                            << fixtureTree;
        QTest::newRow("entry before a group") << QStringList{"move", "QQ", "--before", u"服务器"_qs} << 1 << refused
                                              << fixtureTree;
        QTest::newRow("no target") << QStringList{"move", "QQ"} << 2 << "--before" << fixtureTree;
        QTest::newRow("two targets") << QStringList{"move", "QQ", "--before", "Mail", "--into", u"帐号"_qs} << 2
                                     << "--before" << fixtureTree;
        QTest::newRow("into an entry") << QStringList{"move", "QQ", "--into", "Mail"} << 2 << "no group"
                                       << fixtureTree;
    }

    void move() { runTreeCase(); }
};

QTEST_APPLESS_MAIN(TestCliEdit)
#include "tst_cli_edit.moc"
