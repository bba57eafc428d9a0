// vantrel-cli's backups and restore: the day's backup made by a write command, listed, and
// restored in place of the store's files under the folder lock.
#include "cli_run.h"
#include "folder_lock.h"
#include "test_files.h"

#include <QDate>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace vantrel;
using namespace vantrel::test;

class TestCliBackups : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;

    Run cli(const QTemporaryDir &program, const QStringList &arguments) const
    {
        return runCli(program.path(), m_data.path(), arguments);
    }

    static QStringList groupNames(const Run &tree)
    {
        QStringList names;
        for (const QJsonValue &group : tree.json()["groups"].toArray())
            names << group.toObject()["name"].toString();
        return names;
    }

private slots:
    void aWriteIsBackedUpAndRestoredByDate()
    {
        QTemporaryDir program;
        writeCatalogue(program.path(), "[GroupBy]\n0=A\n1=B\n[A]\n0=a1\n[a1]\nImg=2\n");
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");

        QCOMPARE(cli(program, {"backups"}).out, QByteArray());
        QCOMPARE(cli(program, {"rm", "A"}).exitCode, 0);
        QCOMPARE(groupNames(cli(program, {"tree"})), QStringList{"B"});
        QCOMPARE(cli(program, {"backups"}).out, (today + "\t1\n").toUtf8());

        const Run restored = cli(program, {"restore", today});
        QCOMPARE(restored.exitCode, 0);
        QCOMPARE(restored.err, QString());
        QCOMPARE(groupNames(cli(program, {"tree"})), QStringList({"A", "B"}));
        const QList<QByteArray> lines = cli(program, {"backups"}).out.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith((today + "-").toUtf8()));
        QVERIFY(lines[0].endsWith("\t0"));
        QCOMPARE(lines[1], (today + "\t1").toUtf8());
    }

    void restoreRefusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("folderHeld");
        QTest::addColumn<QString>("error");
        QTest::newRow("no such backup") << QStringList{"restore", "2020-01-01"} << false
                                        << "vantrel-cli: There is no backup \"2020-01-01\".";
        QTest::newRow("folder held by the window")
            << QStringList{"restore", "TODAY"} << true << u"vantrel-cli: 数据文件正被另一个程序使用。"_qs;
    }

    void restoreRefusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, folderHeld);
        QFETCH(QString, error);
        QTemporaryDir program;
        writeCatalogue(program.path(), "[GroupBy]\n0=A\n");
        QCOMPARE(cli(program, {"add-group", "B"}).exitCode, 0);
        arguments.replaceInStrings("TODAY", QDate::currentDate().toString("yyyy-MM-dd"));
        const QByteArray before = readBytes(program.path() + "/Config.ini");
        std::optional<FolderLock> lock;
        if (folderHeld)
            lock.emplace(program.path());
        const Run run = cli(program, arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, error);
        QCOMPARE(readBytes(program.path() + "/Config.ini"), before);
    }
};

QTEST_GUILESS_MAIN(TestCliBackups)
#include "tst_cli_backups.moc"
