// Opening the store, loading the tree from the catalogue, and finding stored data-file paths.
#include "catalogue.h"
#include "codec.h"
#include "folder_check.h"
#include "store_error.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// "group: entry/type, entry/type; group: ..." in display order; "!" marks an inconsistent node.
QString describe(const AccountTree &tree)
{
    // An entry named "a" with image 2 reads "a/2", or "a/2!" if its selected image differs or its
    // parent is not the group holding it. No expected text contains "!", so each comparison checks
    // those links too.
    QStringList groups;
    for (const auto &group : tree.groups()) {
        QStringList entries;
        for (const auto &entry : group->children()) {
            const bool consistent =
                entry->selectedImage() == entry->image() && entry->parent() == group.get();
            entries << QString("%1/%2%3").arg(entry->name()).arg(entry->image()).arg(consistent ? "" : "!");
        }
        // A group without entries keeps the colon and blank, as in "kept: "; the expected texts
        // count on that.
        groups << group->name() + ": " + entries.join(", ");
    }
    return groups.join("; ");
}

} // namespace

// Every test builds its own temporary program folder and opens a Catalogue on it. Those that load
// a tree go through LoadConfig(), which has three outcomes: true with the tree replaced, false
// when there is no catalogue, or a StoreError. The last two leave the tree as it was.
class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void firstStartInAnEmptyFolder()
    {
        QTemporaryDir dir;
        // Opening creates the data folder but not the catalogue file, and loading below does not
        // create it either.
        Catalogue catalogue(dir.path());
        QCOMPARE(catalogue.appPath(), dir.path() + "/");
        QCOMPARE(catalogue.configPath(), dir.path() + "/Config/");
        QVERIFY(QDir(catalogue.configPath()).exists());
        QVERIFY(!QFile::exists(catalogue.configFilePath()));
        QCOMPARE(catalogue.fileSign(), 0);

        AccountTree tree;
        // A group already in the tree shows that a load which finds no file does not clear it.
        tree.appendGroup("kept");
        QVERIFY(!LoadConfig(catalogue, tree));
        QCOMPARE(describe(tree), "kept: ");
        QVERIFY(!QFile::exists(catalogue.configFilePath()));
    }

    void loadsInStoredOrderWithNamesAsStored()
    {
        QTemporaryDir dir;
        // The keys 5, 2, 9 and x are out of order and one is no number: the order of the lines
        // counts, not the keys. The group listed twice comes out twice with the same entries. An
        // entry without a section, or with a section but no image key, gets image 0, and "img" is
        // read like "Img".
        writeCatalogue(dir.path(), u"[Global]\nsign=7\n"
                                   "[GroupBy]\n5=网银\n2=空组\n9=服务器\nx=网银\n"
                                   "[网银]\n1=工资卡\n0=无节\n"
                                   "[服务器]\n0=公司官网\n1=无图\n"
                                   "[工资卡]\nImg=3\n[公司官网]\nimg=2\n[无图]\nList=x\n"_qs);
        Catalogue catalogue(dir.path());
        QCOMPARE(catalogue.fileSign(), 7);
        AccountTree tree;
        // Unlike in the empty folder, this group must be gone after the load.
        tree.appendGroup("replaced");
        QVERIFY(LoadConfig(catalogue, tree));
        QCOMPARE(describe(tree),
                 u"网银: 工资卡/3, 无节/0; 空组: ; 服务器: 公司官网/2, 无图/0; 网银: 工资卡/3, 无节/0"_qs);
        // Four groups, the repeated one included, and 2 + 0 + 2 + 2 entries.
        QCOMPARE(tree.nodeCount(), 10);
        // An index is the position, not the stored key: the third group has key 9 but index 2.
        // Entries count from 0 again within their group.
        QCOMPARE(tree.groups()[2]->index(), 2);
        QCOMPARE(tree.groups()[2]->children()[1]->index(), 1);
        // Groups differ from entries here: their selected image is 1 while their image is 0, which
        // is why describe() tests that equality on entries alone.
        QCOMPARE(tree.groups()[2]->image(), 0);
        QCOMPARE(tree.groups()[2]->selectedImage(), 1);
    }

    void loadsFromTheProgramFolderWhateverTheCurrentFolder()
    {
        QTemporaryDir dir, elsewhere;
        writeCatalogue(dir.path(), "[GroupBy]\n0=a\n");
        // The current folder belongs to the whole process, so it is remembered here and put back
        // for the tests that follow.
        const QString before = QDir::currentPath();
        // This folder is empty, so a lookup relative to it would find no catalogue and the load
        // would return false.
        QDir::setCurrent(elsewhere.path());
        Catalogue catalogue(dir.path());
        AccountTree tree;
        QVERIFY(LoadConfig(catalogue, tree));
        QDir::setCurrent(before);
        QCOMPARE(describe(tree), "a: ");
    }

    void namesSpeltInAnotherCaseAreUsed()
    {
        QTemporaryDir dir;
        writeBytes(dir.filePath("CONFIG.INI"), "[GroupBy]\r\n0=a\r\n[Global]\r\nsign=3\r\n");
        // Made before the Catalogue is opened, so the constructor has to find this folder; the
        // listing below shows that it added no "Config" beside it. The test needs a file system
        // that tells upper from lower case.
        QVERIFY(QDir().mkdir(dir.filePath("config")));
        Catalogue catalogue(dir.path());
        QCOMPARE(catalogue.configFilePath(), dir.filePath("CONFIG.INI"));
        QCOMPARE(catalogue.configPath(), dir.filePath("config") + "/");
        QCOMPARE(catalogue.fileSign(), 3);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"CONFIG.INI", "config"}));

        // Two spellings of one name: neither is guessed at.
        writeBytes(dir.filePath("config.ini"), "");
        // A new object looks at the folder afresh. With "CONFIG.INI" and "config.ini" both there
        // it settles on the standard spelling, though no file of that name exists.
        QCOMPARE(Catalogue(dir.path()).configFilePath(), dir.filePath("Config.ini"));
    }

    void newFoldersArePrivate()
    {
        QTemporaryDir dir;
        Catalogue catalogue(dir.path());
        QCOMPARE(fileMode(catalogue.configPath()), 0700);
        // The first write is what creates the catalogue file, so its mode can be checked only
        // after this.
        catalogue.configIni().WriteString("GroupBy", "0", "a");
        QCOMPARE(fileMode(catalogue.configFilePath()), 0600);
    }

    void anUnreadableCatalogueIsAnError()
    {
        QTemporaryDir dir;
        // A folder in its place: unreadable even for root, who ignores file modes.
        QVERIFY(QDir().mkdir(dir.filePath("Config.ini")));
        // Opening the store does not fail on this; the error comes with the load. A missing file
        // gives false instead, so a caller can tell a first start from a damaged store.
        Catalogue catalogue(dir.path());
        AccountTree tree;
        tree.appendGroup("kept");
        QVERIFY_THROWS_EXCEPTION(StoreError, LoadConfig(catalogue, tree));
        QCOMPARE(describe(tree), "kept: ");
    }

    // What counts is the part after the last separator, slash or backslash, placed in the data
    // folder. Whether that file exists plays no part: 1003.ini and 1009.ini are never created.
    void storedPathsAreFound_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("resolved"); // "<data>" stands for the data folder, "<other>" for another
        QTest::newRow("windows path, file here") << "D:\\工具\\Vantrel\\Config\\1001.ini"
                                                 << "<data>1001.ini";
        QTest::newRow("windows path, no file") << "D:\\Tools\\Config\\1003.ini"
                                               << "<data>1003.ini";
        QTest::newRow("this folder") << "<data>1001.ini"
                                     << "<data>1001.ini";
        // Only the data folder is ever read or written: a catalogue cannot point anywhere else.
        QTest::newRow("another folder, file there") << "<other>1002.txt"
                                                    << "<data>1002.txt";
        QTest::newRow("another folder, file here") << "/gone/Config/1001.ini"
                                                   << "<data>1001.ini";
        QTest::newRow("another folder, no file") << "/gone/Config/1009.ini"
                                                 << "<data>1009.ini";
        QTest::newRow("system file") << "/etc/shadow"
                                     << "<data>shadow";
        QTest::newRow("relative") << "Config/1001.ini"
                                  << "<data>1001.ini";
        QTest::newRow("relative upwards") << "..\\..\\1001.ini"
                                          << "<data>1001.ini";
        // Nothing follows the last separator, so the result is empty rather than the data folder
        // itself.
        QTest::newRow("no file name") << "D:\\"
                                      << "";
    }
    void storedPathsAreFound()
    {
        QFETCH(QString, stored);
        QFETCH(QString, resolved);
        QTemporaryDir dir, other;
        Catalogue catalogue(dir.path());
        // Opening for writing creates an empty file, and the unnamed QFile closes it at the end of
        // the statement.
        QFile(catalogue.configPath() + "1001.ini").open(QIODevice::WriteOnly);
        QFile(other.filePath("1002.txt")).open(QIODevice::WriteOnly);
        // The folders get random names in each run, so the rows carry placeholders that are filled
        // in here. The text is taken by value because replace() changes it in place.
        const auto expand = [&](QString text) {
            return text.replace("<data>", catalogue.configPath()).replace("<other>", other.path() + "/");
        };
        QCOMPARE(catalogue.resolveStoredPath(expand(stored)), expand(resolved));
    }
    // The ids the folder's files name, the catalogue's taken from its parse while that holds its
    // bytes, and read again once a write or another program changed it.
    void keyIdsNamedInTheFolder()
    {
        QTemporaryDir dir;
        // The id is the middle field of such a value, here 11111111.
        writeBytes(dir.filePath("Config.ini"), "[a]\r\nFtpPas=vtp1:11111111:AAAA\r\n");
        Catalogue catalogue(dir.path());
        writeBytes(catalogue.configPath() + "1001.ini", "[0]\r\nk=vtp1:33333333:CCCC\r\n");
        QCOMPARE(catalogue.configIni().keptBytes(), readBytes(dir.filePath("Config.ini")));
        QCOMPARE(keyIdsNamedInFolder(catalogue), (QSet<QString>{"11111111", "33333333"}));
        // This text is exactly as long as the first one, so a look at the file's size alone would
        // miss the change.
        writeBytes(dir.filePath("Config.ini"), "[c]\r\nFtpPas=vtp1:44444444:DDDD\r\n");
        QCOMPARE(catalogue.configIni().keptBytes(), std::nullopt);
        QCOMPARE(keyIdsNamedInFolder(catalogue), (QSet<QString>{"44444444", "33333333"}));
        // The write must build on the file as it is now: 44444444, put there behind the store's
        // back, is still found below next to the new 22222222. 33333333 comes from the data file
        // throughout.
        catalogue.configIni().WriteString("b", "FtpPas", "vtp1:22222222:BBBB");
        QCOMPARE(catalogue.configIni().keptBytes(), std::nullopt);
        QCOMPARE(keyIdsNamedInFolder(catalogue), (QSet<QString>{"44444444", "22222222", "33333333"}));
    }

    // An entry's data file is shared when another section's "List" or "Memo" names a file of the
    // same name, whatever folder it names; the file's name standing elsewhere shares nothing.
    void sharedDataFiles_data()
    {
        QTest::addColumn<QString>("others");  // sections after the entry's own
        QTest::addColumn<QString>("written"); // a "List" another entry gets through a write
        QTest::addColumn<bool>("shared");
        QTest::newRow("only its own") << "[网银]\r\nImg=3\r\n"
                                      << "" << false;
        QTest::newRow("another List, another folder") << "[网银]\r\nList=E:\\b\\Config\\1003.ini\r\n"
                                                      << "" << true;
        QTest::newRow("another Memo") << "[网银]\r\nmemo=1003.ini\r\n"
                                      << "" << true;
        QTest::newRow("in another key") << "[网银]\r\nDomain=1003.ini\r\n"
                                        << "" << false;
        // 11003.ini ends in 1003.ini, so a plain search for the text would wrongly report it; the
        // whole file name has to match.
        QTest::newRow("in a longer name") << "[网银]\r\nList=D:\\a\\Config\\11003.ini\r\n"
                                          << "" << false;
        // The last line has no line end, and its value must still be seen.
        QTest::newRow("another List, at the end") << "[网银]\r\nImg=3\r\n[卡]\r\nList=1003.ini"
                                                  << "" << true;
        // Section names are compared without regard to case, so [MAIL] is the entry's own section
        // and not another one.
        QTest::newRow("its own, in another case") << "[MAIL]\r\nList=1003.ini\r\n"
                                                  << "" << false;
        QTest::newRow("written by a save") << "[网银]\r\nImg=3\r\n"
                                           << "Config/1003.ini" << true;
    }
    void sharedDataFiles()
    {
        QFETCH(QString, others);
        QFETCH(QString, written);
        QFETCH(bool, shared);
        QTemporaryDir dir;
        // The whole text is encoded as GBK. The entry's own section stands first and names the
        // file itself, so a search that did not leave it out would call every row shared.
        writeBytes(dir.filePath("Config.ini"), gbk("[Mail]\r\nList=D:\\a\\Config\\1003.ini\r\n" + others));
        Catalogue catalogue(dir.path());
        if (!written.isEmpty())
            catalogue.configIni().WriteString("网银", "List", written);
        // The entry is asked for as "mail" while its section is spelt [Mail], so a match by exact
        // case would take its own List for another entry's.
        QCOMPARE(catalogue.isSharedDataFile("mail", catalogue.configPath() + "1003.ini"), shared);
    }
};

QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
