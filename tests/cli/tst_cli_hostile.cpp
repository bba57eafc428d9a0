// vantrel-cli on folders, keys and input prepared by someone else: sections no group lists, data
// files two entries share, keys from a colleague, odd lock files, piped text in other encodings.
// Each case runs on a fresh program folder and data home.
#include "cli_run.h"
#include "entry_content.h"
#include "folder_lock.h"
#include "key_backup.h"
#include "test_files.h"
#include "user_key.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

const QString baseCatalogue =
    u"[GroupBy]\n0=服务器\n1=常用帐号\n[服务器]\n0=官网\n[官网]\nImg=2\n"
    "[常用帐号]\n0=QQ\n[QQ]\nImg=4\nList=1001.ini\nMemo=1002.txt\n[Global]\nsign=2\n"_qs;

// A value the store protected: "vtp1:<key id>:...".
QString keyIdOf(const QString &stored)
{
    return stored.section(u':', 1, 1);
}

} // namespace

class TestCliHostile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_program, m_data;

    QString programFile(const QString &name) const { return m_program->filePath(name); }
    QString ringFolder() const { return m_data->filePath("vantrel"); }

    Run cli(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return runCli(m_program->path(), m_data->path(), arguments, input);
    }

    QString catalogueText() const { return codec::decodeAnsi(readBytes(programFile("Config.ini"))); }
    QString catalogueValue(const QString &section, const QString &key) const
    {
        const IniDocument document = IniDocument::fromBytes(readBytes(programFile("Config.ini")));
        return document.ReadString(section, key, QString());
    }

    QJsonObject show(const QString &entry) const { return cli({"show", entry, "--show-protected"}).json(); }

    // The program folder holds baseCatalogue; QQ has one record and a memo.
    void writeBase(const QString &extra = {}) const
    {
        writeCatalogue(m_program->path(), baseCatalogue + extra);
        QVERIFY(QDir().mkpath(programFile("Config")));
        writeBytes(programFile("Config/1001.ini"), gbk(u"[1]\r\n名称=QQ号\r\n帐号=10001\r\nImg=5\r\n"_qs));
        writeBytes(programFile("Config/1002.txt"), gbk(u"老备注"_qs));
    }

    // A key ring of someone else, with one key made at madeAt.
    static UserKey::Member colleagueKey(const QDateTime &madeAt)
    {
        QTemporaryDir colleague;
        UserKey ring(colleague.filePath("vantrel"));
        ring.allowNewKey();
        ring.key();
        UserKey::Member member = ring.members().front();
        member.madeAt = madeAt;
        return member;
    }

    // A key backup of members sealed with "phrase".
    QString keyBackup(const std::vector<UserKey::Member> &members) const
    {
        const QString path = m_data->filePath("colleague.keys");
        writeBytes(path, seal(keyBackupKind, keyLines(members), "phrase"));
        return path;
    }

private slots:
    void initTestCase()
    {
        qputenv("VANTREL_KDF_LIMITS", "min"); // inherited by every vantrel-cli run
    }

    void init()
    {
        m_program = std::make_unique<QTemporaryDir>();
        m_data = std::make_unique<QTemporaryDir>();
    }

    // A section no group lists (left by the old program) keeps its keys and files: a new or renamed
    // node of its name would take them over, and erase them when removed.
    void namesOfUnlistedSectionsAreTaken_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("new entry") << QStringList{"add-entry", u"常用帐号"_qs, "ghost", "--type", "general"};
        QTest::newRow("new group") << QStringList{"add-group", "Orphan"};
        QTest::newRow("renamed entry") << QStringList{"rename", "QQ", "Ghost"};
        QTest::newRow("decomposed form of a section") << QStringList{"add-group", u"Cafe\u0301"_qs};
    }
    void namesOfUnlistedSectionsAreTaken()
    {
        QFETCH(QStringList, arguments);
        writeBase(u"[Café]\nImg=2\n[Ghost]\nImg=4\nList=D:\\旧\\Config\\1003.ini\nMemo=1004.txt\n"
                  "[Orphan]\n0=官网\n"_qs);
        writeBytes(programFile("Config/1003.ini"), gbk(u"[1]\r\n名称=老号\r\nImg=5\r\n"_qs));
        writeBytes(programFile("Config/1004.txt"), "memo of another");
        const QByteArray before = readBytes(programFile("Config.ini"));
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(readBytes(programFile("Config.ini")), before);
        QCOMPARE(readBytes(programFile("Config/1004.txt")), QByteArray("memo of another"));

        const QStringList findings = QString::fromUtf8(cli({"check"}).out).split('\n');
        QVERIFY(findings.contains(
            u"section \"Ghost\" is listed by no group; it holds: Img, List=D:\\旧\\Config\\1003.ini, Memo=1004.txt"_qs));
        QVERIFY(findings.contains(u"section \"Orphan\" is listed by no group; it holds: 0"_qs));
        QVERIFY(findings.filter("1003.ini is used by no entry").isEmpty());
    }

    // Stored paths name a file by its name: two entries can share one, and a save of either must
    // not empty the other's.
    void aSharedDataFileIsReportedAndLeftToTheOther()
    {
        writeBase();
        writeCatalogue(
            m_program->path(),
            QString(baseCatalogue).replace(u"[常用帐号]\n0=QQ\n"_qs, u"[常用帐号]\n0=QQ\n1=Mail\n"_qs) +
                u"[Mail]\nImg=4\nList=E:\\旧电脑\\Config\\1001.ini\n"_qs);
        const Run check = cli({"check"});
        QVERIFY2(check.out.contains("1001.ini is used by more than one entry: QQ, Mail"),
                 check.out.constData());

        const Run removed = cli({"rm-record", "Mail", "0"});
        QVERIFY2(removed.exitCode == 0, qPrintable(removed.err));
        QVERIFY2(removed.out.contains("\"Mail\" shared its \"List\" file"), removed.out.constData());
        QCOMPARE(show("QQ")["records"].toArray().size(), 1);
        QCOMPARE(show("Mail")["records"].toArray().size(), 0);
        QVERIFY(!catalogueValue("Mail", "List").endsWith("1001.ini"));
        QVERIFY(!cli({"check"}).out.contains("more than one entry"));
    }

    // Many entries naming one list file (copied entries of the old program): check reads it once,
    // not once for each of them.
    void checkReadsASharedListOnce()
    {
        writeBase();
        QString extra = u"[常用帐号]\n0=QQ\n"_qs;
        QString sections;
        for (int i = 1; i <= 20; ++i) {
            extra += QString("%1=copy%1\n").arg(i);
            sections += QString("[copy%1]\nImg=4\nList=D:\\old\\Config\\1001.ini\n").arg(i);
        }
        writeCatalogue(m_program->path(),
                       QString(baseCatalogue).replace(u"[常用帐号]\n0=QQ\n"_qs, extra) + sections);
        const QString trace = m_data->filePath("trace");
        const Run run = runCli(m_program->path(), m_data->path(), {"check"}, {},
                               {"strace", "-f", "-e", "trace=openat", "-o", trace});
        QVERIFY2(run.out.contains("1001.ini is used by more than one entry"), run.out.constData());
        const qsizetype opens = QString::fromUtf8(readBytes(trace)).count("1001.ini\"");
        QVERIFY2(opens >= 1 && opens <= 2, qPrintable(QString::number(opens)));
    }

    // Keys from elsewhere read; only a key made here protects new passwords, whatever the time
    // written in a backup.
    void importedKeysNeverWrite_data()
    {
        QTest::addColumn<bool>("ownKeyFirst");
        QTest::newRow("colleague's key dated ahead") << true;
        QTest::newRow("ring of imported keys only") << false;
    }
    void importedKeysNeverWrite()
    {
        QFETCH(bool, ownKeyFirst);
        writeBase();
        if (ownKeyFirst)
            QCOMPARE(cli({"set", u"官网"_qs, "3389Pas"}, "mine").exitCode, 0);
        const UserKey::Member colleague = colleagueKey(QDateTime::currentDateTimeUtc().addYears(50));
        const Run imported = cli({"key", "import", keyBackup({colleague})}, "phrase\n");
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));

        const Run set = cli({"set", u"官网"_qs, "FtpPas"}, "new");
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        const QString writer = keyIdOf(catalogueValue(u"官网"_qs, "FtpPas"));
        QVERIFY(writer != colleague.id);
        QVERIFY(UserKey(ringFolder()).ids().contains(writer));
        QCOMPARE(UserKey(ringFolder()).ids().size(), 2);
        QCOMPARE(show(u"官网"_qs)["fields"].toObject()["FtpPas"].toString(), "new");
    }

    // A key's time is kept in nanoseconds: one past 2262 (or before 1970) is a forged file.
    void aKeyTimeOutOfRangeIsRefused()
    {
        writeBase();
        const UserKey::Member late = colleagueKey(QDateTime(QDate(2300, 1, 1), QTime(0, 0), Qt::UTC));
        const Run run = cli({"key", "import", keyBackup({late})}, "phrase\n");
        QCOMPARE(run.exitCode, 2);
        QVERIFY(UserKey(ringFolder()).ids().isEmpty());
    }

    // A ring that lacks a key the folder's passwords use refuses writes as an empty one does,
    // whatever else it holds; a key file that is not private costs that file only.
    void writesNeedEveryKeyOfTheFolder()
    {
        writeBase();
        QTemporaryDir colleague;
        {
            Catalogue catalogue(m_program->path());
            AccountTree tree;
            LoadConfig(catalogue, tree);
            ProtectedValues protection(colleague.filePath("vantrel"));
            protection.userKey().allowNewKey();
            EntryStore store(catalogue, protection);
            SiteFields site(13);
            site[2] = "theirs";
            store.SaveEntry(tree, *tree.groups()[0]->children()[0], EntryType::Site, {site, {}, {}});
        }
        // This user's ring holds a key of its own, made on another folder.
        QTemporaryDir otherFolder;
        writeCatalogue(otherFolder.path(), u"[GroupBy]\n0=G\n[G]\n0=S\n[S]\nImg=2\n"_qs);
        QCOMPARE(runCli(otherFolder.path(), m_data->path(), {"set", "S", "3389Pas"}, "x").exitCode, 0);

        const QByteArray before = readBytes(programFile("Config.ini"));
        const Run refused = cli({"set", u"官网"_qs, "FtpPas"}, "mine");
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("restore it first"), qPrintable(refused.err));
        QCOMPARE(readBytes(programFile("Config.ini")), before);

        // The colleague's key comes as a file copied from a stick: readable by all.
        const UserKey theirs(colleague.filePath("vantrel"));
        // Only that file is left out: the ring's own key still writes.
        const QString copied = ringFolder() + "/" + QFileInfo(theirs.filePath(theirs.ids()[0])).fileName();
        QVERIFY(QFile::copy(theirs.filePath(theirs.ids()[0]), copied));
        QVERIFY(::chmod(QFile::encodeName(copied).constData(), 0644) == 0);
        const Run check = cli({"check"});
        QVERIFY2(check.out.contains("mode 0644") && check.out.contains(QFile::encodeName(copied)),
                 check.out.constData());
        QCOMPARE(runCli(otherFolder.path(), m_data->path(), {"set", "S", "FtpPas"}, "y").exitCode, 0);
        const Run stillRefused = cli({"set", u"官网"_qs, "FtpPas"}, "mine");
        QVERIFY2(stillRefused.err.contains("mode 0644"), qPrintable(stillRefused.err));

        QVERIFY(::chmod(QFile::encodeName(copied).constData(), 0600) == 0);
        QCOMPARE(cli({"set", u"官网"_qs, "FtpPas"}, "mine").exitCode, 0);
        QCOMPARE(show(u"官网"_qs)["fields"].toObject()["3389Pas"].toString(), "theirs");
    }

    // Piped text is decoded as import decodes a file, or refused with nothing changed.
    void standardInputDecodesOrIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("memo");     // QQ's memo afterwards
        QTest::addColumn<QString>("password"); // 官网's FtpPas afterwards
        QTest::newRow("GBK memo") << QStringList{"memo", "QQ"} << gbk(u"机房在三楼，钥匙找老王"_qs) << 0
                                  << u"机房在三楼，钥匙找老王"_qs << QString();
        QTest::newRow("UTF-8 memo with mark")
            << QStringList{"memo", "QQ"} << QByteArray("\xEF\xBB\xBF\xE6\x9C\xBA\xE6\x88\xBF") << 0
            << u"机房"_qs << QString();
        QTest::newRow("cut-off character")
            << QStringList{"memo", "QQ"} << QByteArray("\xE6\x9C\xBA\xE6\x88\xBF\xE6") << 2 << u"老备注"_qs
            << QString();
        QTest::newRow("password, final lone CR")
            << QStringList{"set", u"官网"_qs, "FtpPas"} << QByteArray("pw\r") << 0 << u"老备注"_qs << "pw";
        QTest::newRow("record escaping half a surrogate")
            << QStringList{"add-record", "QQ"} << QByteArray(R"({"帐号": "\ud800", "密码": "x"})") << 2
            << u"老备注"_qs << QString();
    }
    void standardInputDecodesOrIsRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, memo);
        QFETCH(QString, password);
        writeBase();
        const Run run = cli(arguments, input);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(show("QQ")["memo"].toString(), memo);
        QCOMPARE(show("QQ")["records"].toArray().size(), 1);
        QCOMPARE(show(u"官网"_qs)["fields"].toObject()["FtpPas"].toString(), password);
    }

    // The lock file is opened only when it is a regular file of its own: anything else refuses
    // writes at once, saying why, and check names it.
    void aLockFileOfAnotherKindRefusesAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link to fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("dangling link") << "dangling link";
    }
    void aLockFileOfAnotherKindRefusesAtOnce()
    {
        QFETCH(QString, kind);
        writeBase();
        const QByteArray lock = QFile::encodeName(FolderLock::lockFilePath(m_program->path()));
        const QByteArray fifo = QFile::encodeName(m_data->filePath("fifo"));
        if (kind == "fifo")
            QCOMPARE(::mkfifo(lock.constData(), 0600), 0);
        if (kind == "link to fifo") {
            QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
            QCOMPARE(::symlink(fifo.constData(), lock.constData()), 0);
        }
        if (kind == "folder")
            QCOMPARE(::mkdir(lock.constData(), 0700), 0);
        if (kind == "dangling link")
            QCOMPARE(::symlink("/nonexistent/lock", lock.constData()), 0);
        const Run run = cli({"add-group", "New"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("is not a regular file"), qPrintable(run.err));
        QVERIFY(!catalogueText().contains("New"));
        QVERIFY(cli({"check"}).out.contains("the lock file " + lock));
    }

    // A lock written on another computer (a portable folder copied while open) is never stale by
    // itself: it names that computer, and --break-lock takes it over.
    void anotherComputersLockIsTakenOverWhenAsked()
    {
        writeBase();
        writeBytes(FolderLock::lockFilePath(m_program->path()), "4242\nvantrel\nlaptop-of-wang\n\n");
        const Run refused = cli({"add-group", "New"});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("laptop-of-wang") && refused.err.contains("--break-lock"),
                 qPrintable(refused.err));
        QVERIFY(!catalogueText().contains("New"));
        const Run taken = cli({"add-group", "New", "--break-lock"});
        QVERIFY2(taken.exitCode == 0, qPrintable(taken.err));
        QVERIFY(catalogueText().contains("New"));
    }

    // The archive takes its files from the catalogue the store opened, in the folder's spelling.
    void backupOfAFolderFromWindowsHoldsItsData()
    {
        writeBase();
        QVERIFY(QFile::rename(programFile("Config.ini"), programFile("CONFIG.INI")));
        QVERIFY(QFile::rename(programFile("Config"), programFile("config")));
        const QString archive = m_data->filePath("data.archive");
        const Run backup = cli({"backup", archive}, "phrase\n");
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
        const QString restored = m_data->filePath("restored");
        QCOMPARE(cli({"restore", archive, restored}, "phrase\n").exitCode, 0);
        QCOMPARE(readBytes(restored + "/Config.ini"), readBytes(programFile("CONFIG.INI")));
        QCOMPARE(readBytes(restored + "/Config/1002.txt"), gbk(u"老备注"_qs));
        QCOMPARE(runCli(restored, m_data->path(), {"show", "QQ"}).json()["records"].toArray().size(), 1);
    }

    // ini on the data folder's own files is a write of the store: under its lock, after the day's
    // backup, and never of a password in the clear.
    void iniOnTheStoresFilesWritesAsTheStore()
    {
        writeBase();
        const QString catalogue = programFile("Config.ini");
        const Run password = cli({"ini", catalogue, "set", u"官网"_qs, "3389Pas", "clear"});
        QCOMPARE(password.exitCode, 2);
        QVERIFY(catalogueValue(u"官网"_qs, "3389Pas").isEmpty());

        const Run set = cli({"ini", catalogue, "set", u"官网"_qs, "3389IP", "10.0.0.1"});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QCOMPARE(catalogueValue(u"官网"_qs, "3389IP"), "10.0.0.1");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QVERIFY(!codec::decodeAnsi(readBytes(programFile("Backup/" + today + "/Config.ini")))
                     .contains("10.0.0.1"));

        QLockFile window(FolderLock::lockFilePath(m_program->path()));
        QVERIFY(window.tryLock());
        const Run locked = cli({"ini", programFile("Config/1001.ini"), "erase", "1"});
        QCOMPARE(locked.exitCode, 2);
        QVERIFY(readBytes(programFile("Config/1001.ini")).contains("10001"));
    }

    // A group the old program let be named "global" lists nothing in the store's own section.
    void aGroupNamedGlobalKeepsTheCounter()
    {
        writeCatalogue(m_program->path(), u"[GroupBy]\n0=global\n1=G\n[G]\n[Global]\nsign=5\n"_qs);
        QCOMPARE(cli({"tree"}).json()["groups"].toArray()[0].toObject()["entries"].toArray().size(), 0);
        QVERIFY(cli({"check"}).out.contains("group \"global\" bears the name of the store's own section"));
        const QByteArray before = readBytes(programFile("Config.ini"));
        QCOMPARE(cli({"add-entry", "global", "X", "--type", "site"}).exitCode, 2);
        QCOMPARE(readBytes(programFile("Config.ini")), before);
        QCOMPARE(cli({"rename", "global", "Old"}).exitCode, 0);
        QCOMPARE(catalogueValue("Global", "sign"), "5");
        QCOMPARE(cli({"add-entry", "Old", "X", "--type", "site"}).exitCode, 0);
        QCOMPARE(catalogueValue("Old", "0"), "X");
    }

    // A counter near the largest number would overflow the next file's number.
    void anOutOfRangeCounterNumbersFromTheFiles()
    {
        writeBase();
        writeCatalogue(m_program->path(), QString(baseCatalogue).replace("sign=2", "sign=2147483600"));
        QVERIFY(cli({"check"}).out.contains("the data-file counter \"2147483600\" is out of range"));
        QCOMPARE(cli({"memo", u"官网"_qs}, "note").exitCode, 0);
        const QString memo = QFileInfo(catalogueValue(u"官网"_qs, "Memo")).fileName();
        QVERIFY2(!memo.contains('-') && memo.endsWith(".txt"), qPrintable(memo));
        QCOMPARE(show(u"官网"_qs)["memo"].toString(), "note");
    }

    // Notepad's "UTF-8" puts a mark before a catalogue edited by hand: read so, and written so.
    void aCatalogueWithAUtf8MarkReadsAndStaysSo()
    {
        writeBase();
        writeBytes(programFile("Config.ini"), "\xEF\xBB\xBF" + baseCatalogue.toUtf8());
        QCOMPARE(cli({"tree"}).json()["groups"].toArray().size(), 2);
        const Run check = cli({"check"});
        QVERIFY(check.out.contains("the catalogue is UTF-8 text with a byte-order mark"));
        QVERIFY(!check.out.contains("used by no entry"));
        QCOMPARE(cli({"add-group", u"新组"_qs}).exitCode, 0);
        QVERIFY(readBytes(programFile("Config.ini")).startsWith("\xEF\xBB\xBF[GroupBy]"));
        QVERIFY(readBytes(programFile("Config.ini")).contains(u"2=新组"_qs.toUtf8()));
    }

    // An export is plain text: never in place of, or among, the store's own files.
    void exportsIntoTheDataFolderAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("target");
        QTest::newRow("CSV over the catalogue") << QStringList{"export-csv"} << "Config.ini";
        QTest::newRow("lines over a data file") << QStringList{"export", "QQ"} << "Config/1001.ini";
        QTest::newRow("new file in the data folder") << QStringList{"export-csv"} << "Config/new.csv";
        QTest::newRow("through a link") << QStringList{"export-csv"} << "link/Config.ini";
    }
    void exportsIntoTheDataFolderAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, target);
        writeBase();
        QVERIFY(QFile::link(m_program->path(), m_data->filePath("link")));
        const QString path = target.startsWith("link/") ? m_data->filePath(target) : programFile(target);
        const QByteArray before = readBytes(path);
        const Run run = cli(arguments << path);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("is inside the data folder"), qPrintable(run.err));
        QCOMPARE(readBytes(path), before);
        QCOMPARE(cli({"export-csv", m_data->filePath("out.csv")}).exitCode, 0);
    }

    // ini refuses a name it could not read back, as the tree refuses one.
    void iniRefusesNamesThatDoNotReadBack_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("key ending in =") << "S"
                                         << "K=";
        QTest::newRow("section with a leading blank") << " S"
                                                      << "K";
        QTest::newRow("key with a leading blank") << "S"
                                                  << " K";
    }
    void iniRefusesNamesThatDoNotReadBack()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        const QString file = m_data->filePath("any.ini");
        writeBytes(file, "[S]\r\nK=old\r\n");
        const Run run = cli({"ini", file, "set", section, key, "v"});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(readBytes(file), QByteArray("[S]\r\nK=old\r\n"));
    }

    // "[服务器" without its "]" is no header, so its keys fall into the listing of groups: the tree
    // shows no group twice, check names the line, and the listing that holds it is not rewritten.
    void aBrokenHeaderIsNoHeader()
    {
        writeCatalogue(m_program->path(), u"[GroupBy]\n0=服务器\n1=常用帐号\n[服务器\n0=官网\n"
                                          "[常用帐号]\n0=QQ\n[官网]\nImg=2\n[QQ]\nImg=4\n"_qs);
        const QJsonArray groups = cli({"tree"}).json()["groups"].toArray();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[1].toObject()["name"].toString(), u"常用帐号"_qs);
        QVERIFY(cli({"check"}).out.contains(
            u"the line \"[服务器\" opens a section header without its \"]\""_qs.toUtf8()));
        const QByteArray before = readBytes(programFile("Config.ini"));
        const Run run = cli({"add-group", "New"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("without its \"]\""), qPrintable(run.err));
        QCOMPARE(readBytes(programFile("Config.ini")), before);
    }
};

QTEST_GUILESS_MAIN(TestCliHostile)
#include "tst_cli_hostile.moc"
