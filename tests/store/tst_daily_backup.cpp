// The daily backup: made before the first write of a day, kept for ten days, never skipped by a
// write, and restored in place of the store's files.
#include "catalogue.h"
#include "entry_content.h"
#include "folder_check.h"
#include "store_error.h"
#include "test_files.h"
#include "tree_editor.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Runs the store on a small data folder in a temporary directory and checks the dated copies it
// makes under Backup. Tests write through the tree editor or the entry store, both working on the
// fixture's one catalogue, and then compare the files on disk byte for byte. The catalogue takes
// the time from the fixture's clock, so a test moves to another day by setting it before the next
// write. A restore changes only the files; the tree in memory shows the old state until LoadConfig
// runs again.
const QString catalogueText = u"[Global]\nsign=1\n[GroupBy]\n0=工作\n1=家里\n[工作]\n0=邮箱\n[邮箱]\nImg=4\n"
                              "List=C:\\old\\Config\\1001.ini\n[家里]\n0=银行\n[银行]\nImg=3\n"_qs;

struct Fixture
{
    // Members are built in this order and destroyed in reverse: protection needs the path of
    // keyFolder, and the editor and the entry store are made from the catalogue, so both are gone
    // before it and the folders are removed last.
    QTemporaryDir dir;
    QTemporaryDir keyFolder;
    ProtectedValues protection{keyFolder.path()};
    std::unique_ptr<Catalogue> catalogue;
    AccountTree tree;
    std::unique_ptr<TreeEditor> editor;
    std::unique_ptr<EntryStore> entries;
    QDateTime now{QDate(2026, 12, 15), QTime(9, 30)};

    Fixture()
    {
        protection.userKey().allowNewKey();
        writeCatalogue(dir.path(), catalogueText);
        QDir().mkpath(dir.path() + "/Config");
        writeBytes(dir.path() + "/Config/1001.ini", "[0]\n名称=QQ号\n帐号=10001\n");
        catalogue = std::make_unique<Catalogue>(dir.path());
        // The clock reads the member at each call, so setting now later takes effect at once. The
        // lambda holds this fixture's address, so the fixture must stay in place for as long as
        // the catalogue lives.
        catalogue->backup().setClock([this] { return now; });
        LoadConfig(*catalogue, tree);
        editor = std::make_unique<TreeEditor>(*catalogue, tree);
        entries = std::make_unique<EntryStore>(*catalogue, protection);
    }
    QString backup(const QString &name) const { return dir.path() + "/Backup/" + name; }
    QString catalogueFile() const { return dir.path() + "/Config.ini"; }
    QStringList backupNames() const
    {
        return QDir(dir.path() + "/Backup")
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The name must be in the tree: without a match the null pointer is dereferenced. The walk
    // does not stop at a match, so of several nodes with one name the last visited is returned.
    TreeNode &entry(const QString &name)
    {
        TreeNode *found = nullptr;
        tree.forEachNode([&](TreeNode &node) {
            if (node.name() == name)
                found = &node;
        });
        return *found;
    }
    // Saves a list entry under the type its own node gives, so the name must be that of an entry
    // and not of a group. The memo stays unset in the content.
    void saveRecords(const QString &name, const QList<EntryRecord> &records)
    {
        EntryContent content;
        content.records = records;
        entries->SaveEntry(tree, entry(name), *entry(name).entryType(), content);
    }
};

QStringList groupNames(const AccountTree &tree)
{
    QStringList names;
    for (const auto &group : tree.groups())
        names << group->name();
    return names;
}

} // namespace

class TestDailyBackup : public QObject
{
    Q_OBJECT

private slots:
    // Both routes to the disk must trigger the backup: a tree command changes Config.ini, while
    // saving an entry that already has a list file changes a file under Config.
    void firstWriteOfEachDay_keepsTheStateBeforeIt_data()
    {
        QTest::addColumn<bool>("throughDataFile");
        QTest::newRow("tree command") << false;
        QTest::newRow("save of a list entry") << true;
    }

    void firstWriteOfEachDay_keepsTheStateBeforeIt()
    {
        QFETCH(bool, throughDataFile);
        Fixture f;
        const QByteArray catalogueBefore = readBytes(f.catalogueFile());
        const QByteArray listBefore = readBytes(f.dir.path() + "/Config/1001.ini");
        // A pipe stands for what is not a regular file. Opening one to copy it would wait for a
        // writer, so the backup has to pass over it by its kind.
        QVERIFY(::mkfifo(QFile::encodeName(f.dir.path() + "/Config/pipe").constData(), 0600) == 0);

        // Each call is given a new text, because a save whose content is unchanged writes no file
        // and so would prove nothing about the backup.
        const auto write = [&](const QString &text) {
            if (throughDataFile)
                f.saveRecords(u"邮箱"_qs, {{u"QQ号"_qs, 5, {text, "pw", ""}}});
            else
                f.editor->addGroup(text);
        };
        write("one");
        const QString today = f.backup("2026-12-15");
        QCOMPARE(readBytes(today + "/Config.ini"), catalogueBefore);
        QCOMPARE(readBytes(today + "/Config/1001.ini"), listBefore);
        // QDir::System makes the listing include pipes; with QDir::Files alone a copied pipe would
        // go unnoticed.
        QCOMPARE(QDir(today + "/Config").entryList(QDir::Files | QDir::System), QStringList{"1001.ini"});
        QCOMPARE(f.catalogue->backup().skipped(), QStringList{"pipe"});
        // The copies hold the same accounts as the originals, so the folders are open to their
        // owner alone and the files are too.
        QCOMPARE(fileMode(f.dir.path() + "/Backup"), 0700);
        QCOMPARE(fileMode(today), 0700);
        QCOMPARE(fileMode(today + "/Config.ini"), 0600);

        // Later writes of the day leave the day's backup as it was.
        write("two");
        QCOMPARE(readBytes(today + "/Config.ini"), catalogueBefore);
        QCOMPARE(f.backupNames(), QStringList{"2026-12-15"});

        // The next day's first write keeps the day before's last state.
        const QByteArray catalogueNow = readBytes(f.catalogueFile());
        // Both states are read after the second write and before the clock moves; they are what
        // the backup of 2026-12-16 has to hold.
        const QByteArray listNow = readBytes(f.dir.path() + "/Config/1001.ini");
        f.now = f.now.addDays(1);
        write("three");
        QCOMPARE(f.backupNames(), QStringList({"2026-12-15", "2026-12-16"}));
        QCOMPARE(readBytes(f.backup("2026-12-16/Config.ini")), catalogueNow);
        QCOMPARE(readBytes(f.backup("2026-12-16/Config/1001.ini")), listNow);
    }

    void keepsTheNewestTenDays_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("kept");
        QStringList twelveDays;
        for (int day = 1; day <= 12; ++day)
            twelveDays << QDate(2026, 12, day).toString("yyyy-MM-dd");
        // Twelve days and today's make thirteen, so the three oldest go: mid(3) leaves 2026-12-04
        // to 2026-12-12, nine days, and today's is the tenth.
        QTest::newRow("twelve days before today")
            << twelveDays << twelveDays.mid(3) + QStringList{"2026-12-15"};
        // Folders are counted by day, not one by one. 2026-11-30, 2026-12-01 and the eight days
        // from 2026-12-05 make ten, and today's is the eleventh, so 2026-11-30 goes with both of
        // its folders. 2026-12-01 stays although only a folder with a time stands for it.
        QTest::newRow("the state before a restore counts with its day")
            << QStringList{"2026-11-30", "2026-11-30-101010", "2026-12-01-080000"} + twelveDays.mid(4)
            << QStringList{"2026-12-01-080000"} + twelveDays.mid(4) + QStringList{"2026-12-15"};
        // Month 13, a day of one digit and a trailing letter make no valid date. Such folders are
        // neither removed nor counted, so the same three oldest days go as in the first row.
        QTest::newRow("folders not named by a date stay")
            << QStringList{"notes", "2026-13-01", "2026-12-1", "1999-01-01x"} + twelveDays
            << QStringList{"1999-01-01x", "2026-12-1", "2026-13-01"} + twelveDays.mid(3) +
                   QStringList{"2026-12-15", "notes"};
    }

    void keepsTheNewestTenDays()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, kept);
        Fixture f;
        for (const QString &name : present)
            QVERIFY(QDir().mkpath(f.backup(name) + "/Config"));
        // The first write of the day makes today's backup and removes the surplus days as well.
        f.editor->addGroup("new");
        QStringList expected = kept;
        // The rows are put together in parts, while backupNames lists by name, so the expected
        // names are sorted before the comparison.
        expected.sort();
        QCOMPARE(f.backupNames(), expected);
    }

    // Day folders named ahead and made ahead (the clock was once set ahead) must not push out
    // today's backup or the state kept before a restore: a time made that lies ahead counts as
    // the oldest.
    void backupsDatedAhead_neverPushOutTodaysOrThePreRestoreCopy()
    {
        Fixture f;
        // The folders the store makes get their times from the system, so here the fixture's clock
        // has to agree with the real one. A fixed date would make them look older or newer than
        // they are.
        f.now = QDateTime::currentDateTime();
        const QString today = f.now.date().toString("yyyy-MM-dd");
        QStringList ahead;
        // As many days as are kept at all, so that the folders named ahead could fill every place
        // by themselves.
        for (int day = 1; day <= DailyBackup::keptDays; ++day) {
            const QDate date = f.now.date().addYears(1).addDays(day);
            ahead << date.toString("yyyy-MM-dd");
            QVERIFY(QDir().mkpath(f.backup(ahead.last()) + "/Config"));
            const timeval made[2] = {{QDateTime(date, QTime(12, 0)).toSecsSinceEpoch(), 0},
                                     {QDateTime(date, QTime(12, 0)).toSecsSinceEpoch(), 0}};
            // The time is set after Config was made inside, since making an entry in a folder
            // changes the folder's modification time.
            QCOMPARE(::utimes(QFile::encodeName(f.backup(ahead.last())).constData(), made), 0);
        }
        // A true older backup, in name and in time, has to outlast those dated ahead as well.
        const QString lastWeek = f.now.date().addDays(-7).toString("yyyy-MM-dd");
        QVERIFY(QDir().mkpath(f.backup(lastWeek) + "/Config"));
        const timeval weekAgo[2] = {{f.now.addDays(-7).toSecsSinceEpoch(), 0},
                                    {f.now.addDays(-7).toSecsSinceEpoch(), 0}};
        QCOMPARE(::utimes(QFile::encodeName(f.backup(lastWeek)).constData(), weekAgo), 0);

        f.editor->addGroup("added today");
        QVERIFY(QFile::exists(f.backup(today) + "/Config.ini"));
        // Today's backup was made before the group was added, so the added group survives only in
        // the copy of the present state that the restore makes.
        f.catalogue->restoreBackup(today);
        const QString preRestore = f.now.toString("yyyy-MM-dd-HHmmss");
        QVERIFY(codec::decodeAnsi(readBytes(f.backup(preRestore) + "/Config.ini")).contains("added today"));
        // Restoring from a backup does not use it up: its folder is still there afterwards.
        QVERIFY(QFile::exists(f.backup(today)));
        QVERIFY(QFile::exists(f.backup(lastWeek)));
        // Ten days stay: today's, last week's and the eight latest named ahead.
        QStringList expected = QStringList{today, preRestore, lastWeek} + ahead.mid(2);
        expected.sort();
        QCOMPARE(f.backupNames(), expected);
        ProtectedValues protection(f.keyFolder.path());
        // The check of the data folder reports the eight folders that are left with a date to
        // come.
        QCOMPARE(checkDataFolder(*f.catalogue, protection).filter("is dated after today").size(), 8);
    }

    // A backup holds regular files only: a restore leaves the rest of the data folder (a folder of
    // attachments, a link) where it is, rather than moving it away with the present state.
    void restore_keepsWhatTheBackupDoesNotHold()
    {
        Fixture f;
        QVERIFY(QDir().mkpath(f.dir.path() + u"/Config/附件"_qs));
        writeBytes(f.dir.path() + u"/Config/附件/id.jpg"_qs, "JPEG");
        // The link is relative and resolves inside Config, so it works again only if both it and
        // 1001.ini are there after the restore.
        QVERIFY(QFile::link("1001.ini", f.dir.path() + "/Config/latest.ini"));
        f.editor->addGroup("new");
        QCOMPARE(f.catalogue->backup().skipped(), QStringList({"latest.ini", u"附件"_qs}));
        f.now = QDateTime(QDate(2026, 12, 16), QTime(12, 34, 56));
        f.catalogue->restoreBackup("2026-12-15");
        QCOMPARE(readBytes(f.dir.path() + u"/Config/附件/id.jpg"_qs), QByteArray("JPEG"));
        QCOMPARE(QFile::symLinkTarget(f.dir.path() + "/Config/latest.ini"),
                 f.dir.path() + "/Config/1001.ini");
        // The tree still holds the added group, so it is loaded again from the restored catalogue
        // before the names are compared.
        LoadConfig(*f.catalogue, f.tree);
        QCOMPARE(groupNames(f.tree), QStringList({u"工作"_qs, u"家里"_qs}));
    }

    // The first three rows leave no proper place to copy to or from, so the write must fail. In
    // the last only a single data file is a link, which is passed over like any other file that is
    // not regular.
    void failedBackup_stopsTheWrite_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("a file where the backup folder goes") << "file";
        QTest::newRow("a link where the backup folder goes") << "link";
        QTest::newRow("a link in the place of the data folder") << "folder link";
        QTest::newRow("a link in the place of a data file to copy") << "data link";
    }

    void failedBackup_stopsTheWrite()
    {
        QFETCH(QString, blocker);
        Fixture f;
        QTemporaryDir elsewhere;
        const QString backupFolder = f.dir.path() + "/Backup";
        if (blocker == "file")
            writeBytes(backupFolder, "not a folder");
        else if (blocker == "link")
            QVERIFY(QFile::link(elsewhere.path(), backupFolder));
        else if (blocker == "folder link")
            QVERIFY(QFile::rename(f.dir.path() + "/Config", elsewhere.path() + "/Config") &&
                    QFile::link(elsewhere.path() + "/Config", f.dir.path() + "/Config"));
        else
            QVERIFY(QFile::remove(f.dir.path() + "/Config/1001.ini") &&
                    QFile::link(elsewhere.path() + "/target", f.dir.path() + "/Config/1001.ini"));
        if (blocker == "data link") {
            // A data file that is a link is skipped, not a failure: the write goes ahead.
            f.editor->addGroup("new");
            QCOMPARE(f.catalogue->backup().skipped(), QStringList{"1001.ini"});
            // The link points to a name that does not exist, so a file there would mean that
            // something was written through the link.
            QVERIFY(!QFile::exists(elsewhere.path() + "/target"));
            return;
        }
        const QByteArray catalogueBefore = readBytes(f.catalogueFile());
        const QByteArray listBefore = readBytes(f.dir.path() + "/Config/1001.ini");
        // What lies behind the link is listed beforehand, so that a copy put there by following it
        // would show.
        const QStringList elsewhereBefore =
            QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY_THROWS_EXCEPTION(StoreError, f.saveRecords(u"邮箱"_qs, {{"x", 4, {"a", "b", "c"}}}));
        QVERIFY_THROWS_EXCEPTION(StoreError, f.editor->addGroup("new"));
        QCOMPARE(readBytes(f.catalogueFile()), catalogueBefore);
        QCOMPARE(readBytes(f.dir.path() + "/Config/1001.ini"), listBefore);
        // The refused command must leave the tree in memory as it was too, or the tree would show
        // a group the catalogue lacks.
        QCOMPARE(groupNames(f.tree), QStringList({u"工作"_qs, u"家里"_qs}));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), elsewhereBefore);
        // A half-made folder under the day's name could pass for the day's backup at the next
        // write.
        QVERIFY(!QFile::exists(backupFolder + "/2026-12-15"));
    }

    void restore_swapsInTheBackupAndKeepsThePresentState()
    {
        Fixture f;
        f.editor->deleteNode(*f.tree.groups().front());
        // This entry has no list file yet, so the save draws a number: the counter stands at 1,
        // which gives 1002.ini. The restore then has a file to take away as well as a catalogue to
        // put back.
        f.saveRecords(u"银行"_qs, {{"card", 3, {"6222", "", "", "", "", "", "", ""}}});
        QCOMPARE(groupNames(f.tree), QStringList{u"家里"_qs});
        const QByteArray catalogueChanged = readBytes(f.catalogueFile());
        const QStringList filesChanged = QDir(f.dir.path() + "/Config").entryList(QDir::Files);
        // Deleting the group took its entry out of the catalogue but left that entry's list file
        // on disk.
        QCOMPARE(filesChanged, QStringList({"1001.ini", "1002.ini"}));

        f.now = QDateTime(QDate(2026, 12, 16), QTime(12, 34, 56));
        f.catalogue->restoreBackup("2026-12-15");
        LoadConfig(*f.catalogue, f.tree);
        QCOMPARE(groupNames(f.tree), QStringList({u"工作"_qs, u"家里"_qs}));
        // The fixture's catalogue is stored in GBK with CRLF line ends, and the restore brings
        // back those very bytes.
        QCOMPARE(readBytes(f.catalogueFile()), gbk(QString(catalogueText).replace("\n", "\r\n")));
        // The files are replaced, not merged: 1002.ini, which the backup does not hold, is gone
        // from Config.
        QCOMPARE(QDir(f.dir.path() + "/Config").entryList(QDir::Files), QStringList{"1001.ini"});
        // The counter the catalogue answers with follows the restored file, whose sign is 1.
        QCOMPARE(f.catalogue->fileSign(), 1);
        QVERIFY(!QFile::exists(f.dir.path() + "/.vantrel-change"));

        const QString before = f.backup("2026-12-16-123456");
        QCOMPARE(readBytes(before + "/Config.ini"), catalogueChanged);
        QCOMPARE(QDir(before + "/Config").entryList(QDir::Files), filesChanged);
        // The newest comes first. The later state has one entry, since the other went with its
        // group; the earlier has both.
        QCOMPARE(f.catalogue->backup().list(),
                 QList<DailyBackup::Listed>({{"2026-12-16-123456", 1}, {"2026-12-15", 2}}));
    }

    // The copy of the present state is named by the second; a second restore within it must not
    // fail on the first one's name.
    void restore_twiceInOneSecond_keepsBothPresentStates()
    {
        Fixture f;
        f.editor->addGroup("new");
        f.now = QDateTime(QDate(2026, 12, 16), QTime(12, 34, 56));
        f.catalogue->restoreBackup("2026-12-15");
        // The clock has not moved, so the copy made now would get the name of the folder being
        // restored; it gets the suffix -2 instead.
        f.catalogue->restoreBackup("2026-12-16-123456");
        LoadConfig(*f.catalogue, f.tree);
        QCOMPARE(groupNames(f.tree), QStringList({u"工作"_qs, u"家里"_qs, "new"}));
        QCOMPARE(f.backupNames(), QStringList({"2026-12-15", "2026-12-16-123456", "2026-12-16-123456-2"}));
        // The number beside a name counts entries, not groups: the state with the added group has
        // three groups but still two entries.
        QCOMPARE(f.catalogue->backup().list(),
                 QList<DailyBackup::Listed>(
                     {{"2026-12-16-123456-2", 2}, {"2026-12-16-123456", 2}, {"2026-12-15", 2}}));
    }

    // Each name is refused for a reason of its own. An empty name would mean the backup folder
    // itself, and ../Config leads to a folder that does exist, so finding a folder under the name
    // is not enough.
    void restore_ofNoBackup_changesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("a day without backup") << "2026-12-14";
        QTest::newRow("outside the backup folder") << "../Config";
        QTest::newRow("not a date") << "notes";
    }

    void restore_ofNoBackup_changesNothing()
    {
        QFETCH(QString, name);
        Fixture f;
        f.editor->addGroup("new");
        // The folder is there and has the shape of a backup, so only its name can be the ground
        // for the refusal.
        QVERIFY(QDir().mkpath(f.backup("notes") + "/Config"));
        const QByteArray catalogueBefore = readBytes(f.catalogueFile());
        QVERIFY_THROWS_EXCEPTION(StoreError, f.catalogue->restoreBackup(name));
        QCOMPARE(readBytes(f.catalogueFile()), catalogueBefore);
        // No copy of the present state was made either: the name is refused before anything is put
        // into the backup folder.
        QCOMPARE(f.backupNames(), QStringList({"2026-12-15", "notes"}));
    }
};

// The tests need a core application but no window system. The include below it brings in the
// meta-object code, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TestDailyBackup)
#include "tst_daily_backup.moc"
