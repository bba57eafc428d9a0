// Entry content: site fields, list files, memo files and the save that writes them.
#include "codec.h"
#include "entry_content.h"
#include "store_error.h"
#include "test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Saves and reads back entries in a temporary data folder and checks what reaches the disk. A test
// adds a node to the tree or loads one from catalogue text, hands it to the entry store with its
// content, and then looks at three places: the keys in the catalogue, the numbered files in its
// Config folder, and the content the store reads back. Passwords pass through the protection
// object, whose key lies in a second temporary folder. The store remembers the stored forms it has
// read, so loading before saving decides which password lines stay as they are.
struct Fixture
{
    QTemporaryDir dir;
    QTemporaryDir keyFolder;
    ProtectedValues protection{keyFolder.path()};
    std::unique_ptr<Catalogue> catalogue;
    AccountTree tree;
    std::unique_ptr<EntryStore> store;

    explicit Fixture(const QString &text = "[GroupBy]\n0=G\n")
    {
        // The key folder starts out empty, so a new key has to be allowed before the first
        // password is encrypted.
        protection.userKey().allowNewKey();
        writeCatalogue(dir.path(), text);
        catalogue = std::make_unique<Catalogue>(dir.path());
        LoadConfig(*catalogue, tree);
        store = std::make_unique<EntryStore>(*catalogue, protection);
    }
    // The catalogue text must name at least one group, since front() of an empty list is
    // undefined.
    TreeNode &group() { return *tree.groups().front(); }
    // Adds the entry to the tree alone, marked as not saved. The catalogue learns of it when
    // SaveEntry runs.
    TreeNode &newEntry(const QString &name, EntryType type)
    {
        return *tree.appendEntry(group(), name, imageOf(type), false);
    }
    // The name is joined on directly, as the path of the Config folder already ends in a
    // separator.
    QString dataFile(const QString &name) const { return catalogue->configPath() + name; }
    QString stored(const QString &section, const QString &key) const
    {
        // The default tells a key that is missing from one stored with an empty value, which reads
        // as an empty string.
        return catalogue->configIni().ReadString(section, key, "<none>");
    }
};

// Names and the card passwords differ from record to record (pin0, pin1 and so on), while login
// and pay are the same in all. Tests on stored forms rely on both kinds.
QList<EntryRecord> bankRecords(int count)
{
    QList<EntryRecord> records;
    for (int i = 0; i < count; ++i) {
        records.append({QString(u"银行%1"_qs).arg(i),
                        3,
                        {"6222 0200", u"工资卡"_qs, QString("pin%1").arg(i), "user", "login", "pay",
                         "www.bank.cn", ""}});
    }
    return records;
}

} // namespace

class TestEntryContent : public QObject
{
    Q_OBJECT

private slots:
    // A save writes only the files whose content changed; one that fails after a file was written
    // says which, so that a retry is no surprise.
    void saveWritesOnlyChangedFilesAndTellsWhatAFailureLeft()
    {
        Fixture fixture;
        TreeNode &entry = fixture.newEntry("QQ", EntryType::General);
        EntryContent content{{}, {{u"QQ号"_qs, 5, {"10001", "pw", ""}}}, u"备注"_qs};
        fixture.store->SaveEntry(fixture.tree, entry, EntryType::General, content);
        const QString list = fixture.catalogue->resolveStoredPath(fixture.stored("QQ", "List"));
        const QString memo = fixture.catalogue->resolveStoredPath(fixture.stored("QQ", "Memo"));
        // A file that is replaced gets a new inode, so an unchanged number shows that the memo was
        // not written again. Comparing the content would not show that.
        const ino_t memoBefore = inodeOf(memo);
        content.records.append({"mail", 4, {"a@b", "pw2", ""}});
        fixture.store->SaveEntry(fixture.tree, entry, EntryType::General, content);
        QCOMPARE(inodeOf(memo), memoBefore);
        QCOMPARE(fixture.store->LoadEntry("QQ", EntryType::General).records.size(), 2);

        // The memo cannot be replaced (a folder stands in its place) after the list was written.
        QVERIFY(QFile::remove(memo) && QDir().mkdir(memo));
        // The list has to change as well, or it would not be written and there would be nothing to
        // report before the memo fails.
        content.records.removeLast();
        content.memo = u"新备注"_qs;
        try {
            fixture.store->SaveEntry(fixture.tree, entry, EntryType::General, content);
            QFAIL("the save went through");
        } catch (const StoreError &error) {
            // The error names the list file, as that one is already new on disk although the save
            // as a whole failed.
            QVERIFY2(
                error.message().contains(QFileInfo(list).fileName() + " was written before this failure"),
                qPrintable(error.message()));
        }
    }

    // The key ids the start looks for are those of the passwords a read of a site entry sees: a
    // later copy of a section or a key, another type's entry and a field that holds no password
    // name none. Entries match sections as reads do, without regard to letter case.
    void siteKeyIds_areThoseOfThePasswordsReadsSee()
    {
        const auto stored = [](const char *id) { return QStringLiteral("vtp1:%1:AAAA").arg(id); };
        // Each candidate has an id of its own, so the result shows which lines were read. The
        // section WEB2 differs in case from the entry Web2, and web has both a doubled key and a
        // second section.
        const QString text = QStringLiteral("[GroupBy]\n0=G\n[G]\n0=web\n1=Web2\n2=list\n"
                                            "[web]\nImg=0\nFtpPas=%1\nFtpPas=%2\n3389IP=%3\n"
                                            "[WEB2]\nSqlPas=%4\n"
                                            "[list]\nImg=1\nFtpPas=%5\n"
                                            "[web]\nDomainPas=%6\n")
                                 .arg(stored("0000000a"), stored("0000000b"), stored("0000000c"),
                                      stored("0000000f"), stored("0000000d"), stored("0000000e"));
        Fixture fixture(text);
        // From web only the first FtpPas counts, giving 0000000a; Web2 finds its section in spite
        // of the case and gives 0000000f. The second FtpPas, the address field, the later web
        // section and the entry that was not asked for add nothing.
        QCOMPARE(fixture.store->siteKeyIds({"web", "Web2"}), (QStringList{"0000000a", "0000000f"}));
    }

    // In a general entry the caption picks the image, by exact match: a lower-case qq falls back
    // to 4, as an unknown or empty caption does. Bank and trade records have one image each, so
    // the caption of the first kind gives 3 there and not 5.
    void recordImages_data()
    {
        QTest::addColumn<EntryType>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("image");
        QTest::newRow("QQ") << EntryType::General << u"QQ号"_qs << 5;
        QTest::newRow("mail") << EntryType::General << u"邮箱"_qs << 16;
        QTest::newRow("custom") << EntryType::General << u"论坛"_qs << 4;
        QTest::newRow("empty") << EntryType::General << "" << 4;
        QTest::newRow("other case") << EntryType::General << u"qq号"_qs << 4;
        QTest::newRow("bank") << EntryType::Bank << u"QQ号"_qs << 3;
        QTest::newRow("trade") << EntryType::Trade << "" << 15;
    }
    void recordImages()
    {
        QFETCH(EntryType, type);
        QFETCH(QString, caption);
        QFETCH(int, image);
        QCOMPARE(recordImage(type, caption), image);
    }

    void siteEntryRoundTrip()
    {
        Fixture fixture;
        TreeNode &entry = fixture.newEntry("web", EntryType::Site);
        SiteFields fields;
        // One value for each of the thirteen site fields, all different, so that two fields
        // swapped on the way would show.
        for (int i = 0; i < 13; ++i)
            fields << QString(u"值%1"_qs).arg(i);
        fixture.store->SaveEntry(fixture.tree, entry, EntryType::Site, {fields, {}, u"备注\r\n第二行"_qs});
        QVERIFY(entry.isSaved());
        QCOMPARE(fixture.stored("G", "0"), "web");
        QCOMPARE(fixture.stored("web", "Img"), "2");
        // Field 2 is a password and is stored encrypted, while its neighbour, field 1, is stored
        // as typed.
        QVERIFY(ProtectedValues::isProtectedForm(fixture.stored("web", "3389Pas")));
        QCOMPARE(fixture.stored("web", "3389User"), u"值1"_qs);
        // A site entry has no list file, so its memo takes the first free number, 1001.
        QCOMPARE(fixture.stored("web", "Memo"), fixture.dataFile("1001.txt"));

        const EntryContent loaded = fixture.store->LoadEntry("web", EntryType::Site);
        QCOMPARE(loaded.siteFields, fields);
        // The line break inside the memo comes back as the same two characters.
        QCOMPARE(loaded.memo, std::optional<QString>(u"备注\r\n第二行"_qs));
    }

    void emptySiteEntryWritesEveryKey()
    {
        Fixture fixture;
        fixture.store->SaveEntry(fixture.tree, fixture.newEntry("web", EntryType::Site), EntryType::Site, {});
        // ReadSection gives the keys in file order, so this checks their order as well as their
        // presence: the image first, then the site fields as siteFieldKeys lists them.
        QStringList keys{"Img"};
        for (const FieldKey &key : siteFieldKeys())
            keys << key.key;
        QCOMPARE(fixture.catalogue->configIni().ReadSection("web"), keys);
        // An empty password is stored as an empty value, not as the encrypted form of nothing.
        QCOMPARE(fixture.stored("web", "SqlPas"), "");
        // A memo that was not given leaves no key at all, unlike the empty fields.
        QCOMPARE(fixture.stored("web", "Memo"), "<none>");
    }

    void firstSaveDrawsTwoNumbers()
    {
        Fixture fixture("[GroupBy]\n0=G\n[Global]\nsign=7\n");
        fixture.store->SaveEntry(fixture.tree, fixture.newEntry("bank", EntryType::Bank), EntryType::Bank,
                                 {{}, bankRecords(2), "memo"});
        // The counter holds the last number drawn: from 7 the list gets 8, hence 1008.ini, and the
        // memo 9, hence 1009.txt. The counter then stands at 9, in the file and in the catalogue
        // object alike.
        QCOMPARE(fixture.stored("bank", "List"), fixture.dataFile("1008.ini"));
        QCOMPARE(fixture.stored("bank", "Memo"), fixture.dataFile("1009.txt"));
        QCOMPARE(fixture.stored("Global", "sign"), "9");
        QCOMPARE(fixture.catalogue->fileSign(), 9);
        QCOMPARE(fixture.store->ReadRecordList("bank", EntryType::Bank), bankRecords(2));

        // A second save keeps both names and the counter.
        fixture.store->SaveEntry(fixture.tree, *fixture.group().children()[0], EntryType::Bank,
                                 {{}, bankRecords(1), "memo 2"});
        QCOMPARE(fixture.stored("bank", "List"), fixture.dataFile("1008.ini"));
        QCOMPARE(fixture.stored("Global", "sign"), "9");
        QCOMPARE(fixture.store->ReadRecordList("bank", EntryType::Bank), bankRecords(1));
        // The second save has one record instead of two, so section 1 must be gone and not left
        // over from the first.
        QCOMPARE(ProfileFile(fixture.dataFile("1008.ini")).ReadSections(), QStringList{"0"});
    }

    void numbersOfExistingFilesAreSkipped()
    {
        Fixture fixture;
        writeBytes(fixture.dataFile("1001.ini"), "[0]\r\n");
        writeBytes(fixture.dataFile("1002.txt"), "old memo");
        fixture.store->SaveEntry(fixture.tree, fixture.newEntry("q", EntryType::General), EntryType::General,
                                 {{}, {{"QQ", 4, {"1", "2", "3"}}}, "memo"});
        // A number counts as taken whatever the extension. 1001.ini rules out 1001 and the old
        // 1002.txt rules out 1002 for the list too, so the list gets 1003 and the memo 1004.
        QCOMPARE(fixture.stored("q", "List"), fixture.dataFile("1003.ini"));
        QCOMPARE(fixture.stored("q", "Memo"), fixture.dataFile("1004.txt"));
        // The numbers passed over count as drawn, so the next save starts its search after 1004.
        QCOMPARE(fixture.stored("Global", "sign"), "4");
        QCOMPARE(readBytes(fixture.dataFile("1002.txt")), QByteArray("old memo"));
    }

    void emptiedContentIsStoredEmpty()
    {
        Fixture fixture(
            "[GroupBy]\n0=G\n[G]\n0=q\n1=new\n[q]\nImg=4\nList=D:\\old\\1001.ini\nMemo=D:\\old\\1002.txt\n"
            "[new]\nImg=4\n");
        writeBytes(fixture.dataFile("1001.ini"), gbk(u"[0]\r\n名称=QQ号\r\n帐号=10001\r\n"_qs));
        writeBytes(fixture.dataFile("1002.txt"), gbk(u"旧备注"_qs));
        // Empty content clears the files the entry has. They stay in place with nothing in them,
        // and the memo then reads as empty and not as missing.
        fixture.store->SaveEntry(fixture.tree, *fixture.group().children()[0], EntryType::General, {});
        const EntryContent loaded = fixture.store->LoadEntry("q", EntryType::General);
        QVERIFY(loaded.records.isEmpty());
        QCOMPARE(loaded.memo, std::optional<QString>(""));
        QCOMPARE(readBytes(fixture.dataFile("1001.ini")), QByteArray());

        // An entry that never had files gets none for nothing.
        fixture.store->SaveEntry(fixture.tree, *fixture.group().children()[1], EntryType::General,
                                 {{}, {}, ""});
        QCOMPARE(fixture.stored("new", "List"), "<none>");
        QCOMPARE(fixture.stored("new", "Memo"), "<none>");
        // QDir::count includes the two entries for the folder itself and its parent; the other two
        // are the files of the first entry.
        QCOMPARE(QDir(fixture.catalogue->configPath()).count(), 2 + 2u);
    }

    void numbersTheCatalogueNamesAreSkipped()
    {
        // The counter is behind and the files are gone, but the catalogue still names them.
        Fixture fixture(
            "[GroupBy]\n0=G\n[G]\n0=old\n[old]\nImg=4\nList=D:\\x\\1001.ini\nMemo=/gone/1003.TXT\n");
        // The list passes over 1001 and takes 1002; the memo passes over 1003, whose extension is
        // in capitals, and takes 1004. Handing out a number still named would make two entries
        // share a file.
        fixture.store->SaveEntry(fixture.tree, fixture.newEntry("q", EntryType::General), EntryType::General,
                                 {{}, {{"QQ", 4, {"1", "2", "3"}}}, "memo"});
        QCOMPARE(fixture.stored("q", "List"), fixture.dataFile("1002.ini"));
        QCOMPARE(fixture.stored("q", "Memo"), fixture.dataFile("1004.txt"));
    }

    void typedPasswordsAreAlwaysEncrypted()
    {
        Fixture fixture("[GroupBy]\n0=G\n");
        // This has only the beginning of a stored form; the next has the full shape, with the id
        // of a key this folder does not have. Typed by the user, both are ordinary passwords.
        const QString looksStored = "vtp1:MySecret";
        const QString foreign =
            "vtp1:0badc0de:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        SiteFields fields(13);
        // Fields 2 and 4 are passwords, stored under 3389Pas and DomainPas.
        fields[2] = looksStored;
        fields[4] = foreign; // typed, not read: the store has never seen it
        TreeNode &site = fixture.newEntry("site", EntryType::Site);
        fixture.store->SaveEntry(fixture.tree, site, EntryType::Site, {fields, {}, {}});
        TreeNode &list = fixture.newEntry("list", EntryType::General);
        fixture.store->SaveEntry(fixture.tree, list, EntryType::General,
                                 {{}, {{"QQ", 4, {"1", looksStored, ""}}}, {}});

        QVERIFY(fixture.stored("site", "3389Pas") != looksStored);
        QVERIFY(fixture.stored("site", "DomainPas") != foreign);
        // The site entry has no memo and so drew no number, which is why the list of the second
        // entry is 1001.ini.
        QVERIFY(!readBytes(fixture.dataFile("1001.ini")).contains("MySecret"));
        // Both come back exactly as typed, although they look like stored forms themselves.
        QCOMPARE(fixture.store->LoadEntry("site", EntryType::Site).siteFields, fields);
        QCOMPARE(fixture.store->ReadRecordList("list", EntryType::General)[0].SubItems[1], looksStored);
    }

    void undecryptablePasswordsAsReadSurviveASave()
    {
        const QString foreign =
            "vtp1:0badc0de:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        Fixture fixture("[GroupBy]\n0=G\n[G]\n0=b\n[b]\nImg=3\nList=1001.ini\n");
        writeBytes(fixture.dataFile("1001.ini"),
                   gbk(u"[0]\r\n名称=卡\r\n刷密="_qs) + foreign.toLatin1() + "\r\n");
        EntryContent content = fixture.store->LoadEntry("b", EntryType::Bank);
        // A password that cannot be decrypted is handed out in its stored form, so the caller can
        // pass it back unchanged.
        QCOMPARE(content.records[0].SubItems[2], foreign);
        // The copy carries the same stored form, and both rows have to keep it. Encrypting it once
        // more would bury the original under a second layer. Unlike a typed value, this one was
        // read by the store first.
        content.records.append(content.records[0]);
        fixture.store->SaveEntry(fixture.tree, *fixture.group().children()[0], EntryType::Bank, content);
        const ProfileFile list(fixture.dataFile("1001.ini"));
        QCOMPARE(list.ReadString("0", u"刷密"_qs, ""), foreign);
        QCOMPARE(list.ReadString("1", u"刷密"_qs, ""), foreign);
    }

    // A save writes a new stored form only for what changed: every other password line stays byte
    // for byte as it was, so backups and file sync see only the change. Bank records share their
    // 登密 and 支密, so a form kept for a value is given back once, to the row it was read from.
    // The same holds for the content read back, its stored forms kept, and for that content saved
    // once more with the rows its save before wrote, as the window saves the entry it shows again.
    void unchangedPasswordsKeepTheirStoredForm_data()
    {
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("changedLines");
        for (const bool withRows : {false, true}) {
            const char *const how = withRows ? "saved again" : "read back";
            QTest::addRow("%s: a password of its own", how) << withRows << 1 << 2 << "new pin" << 1;
            QTest::addRow("%s: a password other rows share", how) << withRows << 2 << 4 << "own login" << 1;
            QTest::addRow("%s: to the value other rows have", how) << withRows << 0 << 2 << "pin3" << 1;
            QTest::addRow("%s: a plain field", how) << withRows << 3 << 0 << "6222 9999" << 1;
            QTest::addRow("%s: nothing", how) << withRows << 0 << 0 << "6222 0200" << 0;
        }
    }
    void unchangedPasswordsKeepTheirStoredForm()
    {
        QFETCH(bool, withRows);
        QFETCH(int, record);
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(int, changedLines);
        Fixture fixture;
        TreeNode &entry = fixture.newEntry("b", EntryType::Bank);
        fixture.store->SaveEntry(fixture.tree, entry, EntryType::Bank, {{}, bankRecords(5), {}});
        const QString path = fixture.dataFile("1001.ini");
        const QList<QByteArray> before = readBytes(path).split('\n');

        EntryContent content = fixture.store->LoadEntry("b", EntryType::Bank);
        WrittenRows rows;
        if (withRows)
            fixture.store->SaveEntry(fixture.tree, entry, EntryType::Bank, content, &rows);
        content.records[record].SubItems[field] = value;
        fixture.store->SaveEntry(fixture.tree, entry, EntryType::Bank, content, withRows ? &rows : nullptr);

        const QList<QByteArray> after = readBytes(path).split('\n');
        QCOMPARE(after.size(), before.size());
        qsizetype changed = 0;
        for (qsizetype i = 0; i < after.size(); ++i)
            changed += after[i] != before[i];
        QCOMPARE(changed, changedLines);
        QCOMPARE(fixture.store->ReadRecordList("b", EntryType::Bank), content.records);
        // No two passwords share a stored form, equal values included.
        QList<QByteArray> forms;
        for (const QByteArray &line : after) {
            if (line.contains("=vtp1:"))
                forms << line.mid(line.indexOf('='));
        }
        QCOMPARE(forms.size(), 15);
        QCOMPARE(QSet<QByteArray>(forms.begin(), forms.end()).size(), forms.size());
    }

    // A save with the rows of the save before makes the bytes a whole save would make, whatever
    // the edits between: rows changed, put in and taken out before others, a value that needs
    // quotes, a character the code page lacks (the list in UTF-16 and back), rows of another type.
    void savesWithTheRowsBeforeWriteWhatAWholeSaveWrites()
    {
        Fixture fixture;
        TreeNode &entry = fixture.newEntry("list", EntryType::General);
        QList<EntryRecord> records;
        for (int i = 0; i < 6; ++i)
            records.append({QString(u"帐号%1"_qs).arg(i), 4, {QString("user%1").arg(i), "", u"其他"_qs}});
        const QString path = fixture.dataFile("1001.ini");
        WrittenRows rows;
        const auto saveAndCompare = [&](const char *edit) {
            fixture.store->SaveEntry(fixture.tree, entry, EntryType::General, {{}, records, {}}, &rows);
            const QByteArray whole = fixture.store->listFileBytes(EntryType::General, records);
            if (readBytes(path) != whole)
                QFAIL(edit);
            QCOMPARE(fixture.store->ReadRecordList("list", EntryType::General), records);
        };
        saveAndCompare("the first save");
        records[2].Caption = u"改了"_qs;
        saveAndCompare("one row changed");
        records.prepend({u"新的"_qs, 4, {"new", "", ""}});
        saveAndCompare("a row put in before the others");
        records.removeAt(3);
        records.removeLast();
        saveAndCompare("rows taken out");
        records[0].SubItems[2] = u"not in GBK: \U0001F600"_qs;
        saveAndCompare("a character the code page lacks");
        QVERIFY(readBytes(path).startsWith("\xff\xfe"));
        QVERIFY(rows.records.isEmpty());
        records[0].SubItems[2].clear();
        saveAndCompare("back in the code page");
        records[1].SubItems[0] = " padded ";
        records[4].Caption = "\"quoted\"";
        saveAndCompare("values that need quotes, two rows apart");
        const QByteArray unchanged = readBytes(path);
        saveAndCompare("nothing changed");
        QCOMPARE(readBytes(path), unchanged);
        QCOMPARE(fixture.store->listFileBytes(EntryType::Trade, records, {}, {}, &rows),
                 fixture.store->listFileBytes(EntryType::Trade, records));
    }

    // Records put in before others move them to other sections: the passwords moved keep the
    // forms they were read in.
    void recordsPutInLeaveTheMovedPasswordsTheirForms()
    {
        Fixture fixture;
        TreeNode &entry = fixture.newEntry("b", EntryType::Bank);
        fixture.store->SaveEntry(fixture.tree, entry, EntryType::Bank, {{}, bankRecords(3), {}});
        EntryContent content = fixture.store->LoadEntry("b", EntryType::Bank);
        WrittenRows rows;
        fixture.store->SaveEntry(fixture.tree, entry, EntryType::Bank, content, &rows);
        const QString path = fixture.dataFile("1001.ini");
        const auto storedForms = [&path] {
            QSet<QByteArray> forms;
            qsizetype count = 0;
            for (const QByteArray &line : readBytes(path).split('\n')) {
                if (line.contains("=vtp1:")) {
                    forms << line.mid(line.indexOf('='));
                    ++count;
                }
            }
            return count == forms.size() ? forms : QSet<QByteArray>();
        };
        const QSet<QByteArray> before = storedForms();
        QCOMPARE(before.size(), 9);

        content.records.prepend(bankRecords(4).last());
        fixture.store->SaveEntry(fixture.tree, entry, EntryType::Bank, content, &rows);
        const QSet<QByteArray> after = storedForms();
        QCOMPARE(after.size(), 12);
        QVERIFY(after.contains(before));
        QCOMPARE(fixture.store->ReadRecordList("b", EntryType::Bank), content.records);
    }

    // A row that held a password as stored, undecryptable, is made anew when that value is now
    // typed; a row whose password was typed is made anew when it is now one this user cannot
    // decrypt, which goes back as it stands.
    void rowsBeforeGiveBackNoPasswordTreatedOtherwiseNow()
    {
        const QString foreign =
            "vtp1:0badc0de:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        Fixture fixture;
        TreeNode &entry = fixture.newEntry("list", EntryType::General);
        const QList<EntryRecord> records = {{u"QQ号"_qs, 5, {"1", foreign, ""}},
                                            {"mail", 4, {"2", "pw", ""}}};
        const QString path = fixture.dataFile("1001.ini");
        WrittenRows rows;
        const auto storedPassword = [&](const char *row) {
            return ProfileFile(path).ReadString(row, u"密码"_qs, "<none>");
        };

        fixture.store->SaveEntry(fixture.tree, entry, EntryType::General, {{}, records, {}, {foreign}},
                                 &rows);
        QCOMPARE(storedPassword("0"), foreign);
        fixture.store->SaveEntry(fixture.tree, entry, EntryType::General, {{}, records, {}}, &rows);
        QVERIFY(storedPassword("0") != foreign);
        QVERIFY(ProtectedValues::isProtectedForm(storedPassword("0")));
        QCOMPARE(fixture.store->ReadRecordList("list", EntryType::General), records);

        fixture.store->SaveEntry(fixture.tree, entry, EntryType::General, {{}, records, {}, {foreign}},
                                 &rows);
        QCOMPARE(storedPassword("0"), foreign);
    }

    // Records added after those read, as an import adds them, leave the lines before them as they
    // were.
    void appendedRecordsLeaveTheOthersAsStored()
    {
        Fixture fixture;
        TreeNode &entry = fixture.newEntry("b", EntryType::Bank);
        fixture.store->SaveEntry(fixture.tree, entry, EntryType::Bank, {{}, bankRecords(3), {}});
        const QByteArray before = readBytes(fixture.dataFile("1001.ini"));
        EntryContent content = fixture.store->LoadEntry("b", EntryType::Bank);
        // mid(3) gives records 3 and 4, which makes the whole list equal to bankRecords(5)
        // afterwards.
        content.records.append(bankRecords(5).mid(3));
        fixture.store->SaveEntry(fixture.tree, entry, EntryType::Bank, content);
        // The old file must be an exact prefix of the new one, so even the encrypted lines of the
        // first three records are the same bytes.
        QVERIFY(readBytes(fixture.dataFile("1001.ini")).startsWith(before));
        QCOMPARE(fixture.store->ReadRecordList("b", EntryType::Bank), bankRecords(5));
    }

    // An append adds sections after the file's last line and leaves every line before it as it
    // stood: names the program would not give, a value it cannot decrypt, a password of an old file
    // in the clear. The new records read back last, their passwords encrypted.
    void appendLeavesTheFileAsItStood_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("caption");
        const QByteArray foreign =
            "vtp1:0badc0de:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        QTest::newRow("numbered") << gbk(u"[0]\r\n名称=A\r\n帐号=1\r\n密码=\r\n[1]\r\n名称=B\r\n"_qs) << "QQ";
        // The section names are neither numbers from 0 up nor in order, and the last line has no
        // line break, so the append has to end that line before it adds a section.
        QTest::newRow("names of an old file, no final line break")
            << gbk(u"[a]\r\n名称=A\r\n密码=old-pw\r\n[3]\r\n名称=B\r\n密码="_qs) + foreign +
                   "\r\n[2]\r\n名称=C"
            << u"邮箱"_qs;
        QTest::newRow("empty") << QByteArray() << "QQ";
        // The old text is in GBK, which has no code for this character, so the file cannot take
        // the new caption in its present encoding. The lines before it must still read the same.
        QTest::newRow("a caption the code page lacks")
            << gbk(u"[0]\r\n名称=A\r\n密码=old-pw\r\n"_qs) << u"QQ 😀"_qs;
        const QString utf16 = u"[0]\r\n名称=A\r\n"_qs;
        // The two leading bytes mark little-endian UTF-16, and the characters follow as they lie
        // in memory, two bytes each, so the row expects a little-endian machine.
        QTest::newRow("UTF-16") << QByteArray("\xff\xfe") +
                                       QByteArray(reinterpret_cast<const char *>(utf16.utf16()),
                                                  utf16.size() * 2)
                                << "QQ";
    }
    void appendLeavesTheFileAsItStood()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, caption);
        Fixture fixture("[GroupBy]\n0=G\n[G]\n0=q\n[q]\nImg=4\nList=1001.ini\n");
        const QString path = fixture.dataFile("1001.ini");
        writeBytes(path, list);
        const QByteArray catalogue = readBytes(fixture.catalogue->configFilePath());
        // The old records are read before the append, as the store sees them, so a value it cannot
        // decrypt takes part in the comparison too.
        const QList<EntryRecord> before = fixture.store->ReadRecordList("q", EntryType::General);
        // The image of each record is worked out from its caption, as reading does, so that the
        // records compare equal when they come back.
        const QList<EntryRecord> added = {
            {caption, recordImage(EntryType::General, caption), {"10001", "pw 1", ""}},
            {"Mail", recordImage(EntryType::General, "Mail"), {"me", "pw 2", "note"}}};
        fixture.store->AppendRecords(fixture.tree, *fixture.group().children()[0], EntryType::General, added);

        QCOMPARE(fixture.store->ReadRecordList("q", EntryType::General), before + added);
        const QByteArray after = readBytes(path);
        // The decoded texts are compared, not the bytes, since the encoding of the file may have
        // to change for a new caption.
        QVERIFY(codec::decodeProfile(after).text.startsWith(codec::decodeProfile(list).text));
        // The new passwords contain a space after pw. The old one, old-pw, does not match this and
        // is allowed to stay in the clear.
        QVERIFY(!codec::decodeProfile(after).text.contains(u"pw "_qs));
        // An append to an entry's own list file needs no new number and no new path, so the
        // catalogue is not written.
        QCOMPARE(readBytes(fixture.catalogue->configFilePath()), catalogue);
    }

    // Without a list file there is nothing to append to: the entry is saved as a whole.
    void appendWithoutAListFileMakesOne()
    {
        // The entry has a section but no List key, so the append has to draw a number and store
        // the path as a first save does.
        Fixture fixture("[GroupBy]\n0=G\n[G]\n0=q\n[q]\nImg=4\n");
        const QList<EntryRecord> added = {{u"QQ号"_qs, 5, {"10001", "pw", ""}}};
        fixture.store->AppendRecords(fixture.tree, *fixture.group().children()[0], EntryType::General, added);
        QCOMPARE(fixture.stored("q", "List"), fixture.dataFile("1001.ini"));
        QCOMPARE(fixture.store->ReadRecordList("q", EntryType::General), added);
    }

    // Two entries naming one list file: an append to one must not add rows to the other.
    void appendToASharedListFileGivesTheEntryItsOwn()
    {
        Fixture fixture(
            "[GroupBy]\n0=G\n[G]\n0=q\n1=r\n[q]\nImg=4\nList=1001.ini\n[r]\nImg=4\nList=1001.ini\n");
        const QByteArray shared = gbk(u"[0]\r\n名称=QQ号\r\n帐号=10001\r\n"_qs);
        writeBytes(fixture.dataFile("1001.ini"), shared);
        const QList<EntryRecord> before = fixture.store->ReadRecordList("q", EntryType::General);
        const QList<EntryRecord> added = {
            {u"Mail"_qs, recordImage(EntryType::General, u"Mail"_qs), {"me", "pw", ""}}};
        const QStringList notes = fixture.store->AppendRecords(fixture.tree, *fixture.group().children()[0],
                                                               EntryType::General, added);

        // The caller gets a note back, as the entry now uses another file than before.
        QCOMPARE(notes.size(), 1);
        // The shared file is left as it was for the other entry. This one gets a file of its own
        // with the old record and the new one, and its List key points there.
        QCOMPARE(readBytes(fixture.dataFile("1001.ini")), shared);
        QCOMPARE(fixture.store->ReadRecordList("r", EntryType::General), before);
        QVERIFY(fixture.stored("q", "List") != fixture.dataFile("1001.ini"));
        QCOMPARE(fixture.store->ReadRecordList("q", EntryType::General), before + added);
    }

    void appendToAListFileThatIsNoFileIsRefused()
    {
        QTemporaryDir outside;
        writeBytes(outside.filePath("target"), "[0]\r\n");
        Fixture fixture("[GroupBy]\n0=G\n[G]\n0=q\n[q]\nImg=4\nList=1001.ini\n");
        QVERIFY(QFile::link(outside.filePath("target"), fixture.dataFile("1001.ini")));
        QVERIFY_THROWS_EXCEPTION(
            StoreError, fixture.store->AppendRecords(fixture.tree, *fixture.group().children()[0],
                                                     EntryType::General, {{"QQ", 5, {"1", "2", "3"}}}));
        // The refusal comes before any write, so the file behind the link keeps its content.
        QCOMPARE(readBytes(outside.filePath("target")), QByteArray("[0]\r\n"));
    }

    void dataFilesAreReadOnlyFromTheDataFolder()
    {
        QTemporaryDir outside;
        writeBytes(outside.filePath("1002.txt"), "secret of another file");
        Fixture fixture("[GroupBy]\n0=G\n[G]\n0=q\n[q]\nImg=4\nMemo=" + outside.filePath("1002.txt") + "\n");
        // Of a stored path only the file name is used, and it is looked for in the Config folder.
        // There is no 1002.txt there, so the memo is missing although the outside file exists.
        QCOMPARE(fixture.store->ReadMemo("q"), std::nullopt);
        fixture.store->SaveEntry(fixture.tree, *fixture.group().children()[0], EntryType::General,
                                 {{}, {}, "mine"});
        QCOMPARE(readBytes(outside.filePath("1002.txt")), QByteArray("secret of another file"));
        // The save keeps the number from the stored path but puts the file into the Config folder,
        // readable by its owner alone.
        QCOMPARE(readBytes(fixture.dataFile("1002.txt")), QByteArray("mine"));
        QCOMPARE(fileMode(fixture.dataFile("1002.txt")), 0600);
    }

    void dataFilesThatAreNotFilesAreRefused()
    {
        QTemporaryDir outside;
        writeBytes(outside.filePath("target"), "[0]\r\n");
        Fixture fixture("[GroupBy]\n0=G\n[G]\n0=q\n[q]\nImg=4\nList=1001.ini\nMemo=1002.txt\n");
        QVERIFY(QFile::link(outside.filePath("target"), fixture.dataFile("1001.ini")));
        // A plain open of a pipe without a writer would block, so its kind has to be found out
        // without waiting on it.
        QCOMPARE(::mkfifo(QFile::encodeName(fixture.dataFile("1002.txt")).constData(), 0600), 0);
        QVERIFY_THROWS_EXCEPTION(StoreError, fixture.store->ReadRecordList("q", EntryType::General));
        QVERIFY_THROWS_EXCEPTION(StoreError, fixture.store->ReadMemo("q"));
        TreeNode &entry = *fixture.group().children()[0];
        // Saving is refused like reading. Writing through the link would change a file outside the
        // data folder.
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 fixture.store->SaveEntry(fixture.tree, entry, EntryType::General,
                                                          {{}, {{"QQ", 4, {"1", "2", "3"}}}, {}}));
        QCOMPARE(readBytes(outside.filePath("target")), QByteArray("[0]\r\n"));
    }

    void listsAreReadInFileOrderAndRewrittenAsNumbers()
    {
        Fixture fixture("[GroupBy]\n0=G\n[G]\n0=t\n[t]\nImg=15\n");
        fixture.catalogue->configIni().WriteString("t", "List", fixture.dataFile("1001.ini"));
        writeBytes(
            fixture.dataFile("1001.ini"),
            gbk(u"[a]\r\n名称=A\r\n主号=x\r\n[7]\r\n名称=B\r\n[2]\r\n其他=c\r\n名称=C\r\n未知=?\r\n"_qs));
        const QList<EntryRecord> records = fixture.store->ReadRecordList("t", EntryType::Trade);
        QCOMPARE(records.size(), 3);
        // Fields that are missing from a section read as empty, so each trade record has its eight
        // values and the positions stay fixed.
        QCOMPARE(records[0].SubItems, (QStringList{"x", "", "", "", "", "", "", ""}));
        QCOMPARE(records[2].Caption, "C");
        // Fields are found by key and not by position: here the last one stands before the name in
        // the file. The unknown key is passed over.
        QCOMPARE(records[2].SubItems.last(), "c");
        fixture.store->SaveEntry(fixture.tree, *fixture.group().children()[0], EntryType::Trade,
                                 {{}, records, {}});
        const ProfileFile list(fixture.dataFile("1001.ini"));
        QCOMPARE(list.ReadSections(), (QStringList{"0", "1", "2"}));
        // The name and the eight fields are all written, empty ones included, so this section
        // grows from one line to nine.
        QCOMPARE(list.ReadSection("1").size(), 9);
        QCOMPARE(fixture.store->ReadRecordList("t", EntryType::Trade), records);
    }

    void missingFilesReadAsNothing()
    {
        Fixture fixture("[GroupBy]\n0=G\n[G]\n0=q\n[q]\nImg=4\nList=/gone/1001.ini\nMemo=D:\\x\\1002.txt\n");
        const EntryContent loaded = fixture.store->LoadEntry("q", EntryType::General);
        QVERIFY(loaded.records.isEmpty());
        // A missing memo is no value at all, which differs from the empty string an emptied memo
        // file gives.
        QCOMPARE(loaded.memo, std::nullopt);
    }

    void unreadableMemoFails()
    {
        Fixture fixture("[GroupBy]\n0=G\n[G]\n0=q\n[q]\nImg=4\n");
        fixture.catalogue->configIni().WriteString("q", "Memo", fixture.dataFile("1002.txt"));
        // A folder under the memo's name is not the same as no file: it must raise an error, or
        // the entry would seem to have no memo.
        QVERIFY(QDir().mkdir(fixture.dataFile("1002.txt")));
        try {
            fixture.store->ReadMemo("q");
            QFAIL("reading a folder as a memo did not fail");
        } catch (const StoreError &error) {
            // Only the beginning is compared; the reason after it is left open.
            QVERIFY(
                error.message().startsWith("Cannot open file \"" + fixture.dataFile("1002.txt") + "\". "));
        }
    }

    void failedListWriteKeepsTheOldRecordsAndTheCatalogue()
    {
        Fixture fixture("[GroupBy]\n0=G\n[G]\n0=b\n[b]\nImg=3\nList=/gone/1001.ini\n");
        QVERIFY(QDir().mkdir(fixture.dataFile("1001.ini"))); // nothing can replace a folder
        const QByteArray before = readBytes(fixture.catalogue->configFilePath());
        TreeNode &entry = *fixture.group().children()[0];
        try {
            fixture.store->SaveEntry(fixture.tree, entry, EntryType::Bank, {{}, bankRecords(1), "memo"});
            QFAIL("writing over a folder did not fail");
        } catch (const StoreError &error) {
            QCOMPARE(error.message(),
                     "Unable to write to " + fixture.dataFile("1001.ini") + ". It is not a regular file.");
        }
        // The list is written before the catalogue, so a list that fails leaves the catalogue as
        // it was, with no memo key for a file nobody reads.
        QCOMPARE(readBytes(fixture.catalogue->configFilePath()), before);
    }

    void legacyFolderLoadsAndSavesProtected()
    {
        // Passwords in the clear, Windows paths to a folder that does not exist here, and a
        // counter that already covers both files.
        Fixture fixture(u"[GroupBy]\n0=网银\n[网银]\n0=工资卡\n[工资卡]\nImg=3\n"
                        "List=D:\\工具\\Vantrel\\Config\\1001.ini\nMemo=D:\\工具\\Vantrel\\Config\\1005.txt\n"
                        "[Global]\nsign=5\n"_qs);
        writeBytes(fixture.dataFile("1001.ini"),
                   gbk(u"[0]\r\n名称=工商银行\r\n卡号=6222\r\n别名=工资卡\r\n刷密=123456\r\n网号=icbc\r\n"
                       "登密=login#1\r\n支密=pay#1\r\n网址=www.icbc.com.cn\r\n其他=柜台\r\n"_qs));
        // The memo is in UTF-8 with a byte order mark, unlike the list in GBK, so the encoding has
        // to be found out for each file.
        writeBytes(fixture.dataFile("1005.txt"), "\xEF\xBB\xBF" + u"绑定手机"_qs.toUtf8());
        TreeNode &entry = *fixture.group().children()[0];
        EntryContent content = fixture.store->LoadEntry(u"工资卡"_qs, EntryType::Bank);
        QCOMPARE(content.records.size(), 1);
        QCOMPARE(content.records[0].SubItems[2], "123456");
        QCOMPARE(content.memo, std::optional<QString>(u"绑定手机"_qs));

        // Only the memo changes, yet the save must also encrypt the passwords the list still holds
        // in the clear. The digits added are shorter than the password 123456, so the search below
        // does not find them.
        content.memo = u"绑定手机 1234"_qs;
        fixture.store->SaveEntry(fixture.tree, entry, EntryType::Bank, content);
        // The stored path stays as it was; it still leads to the right file, since the file name
        // is what counts.
        QCOMPARE(fixture.stored(u"工资卡"_qs, "List"), u"D:\\工具\\Vantrel\\Config\\1001.ini"_qs);
        // The memo keeps the encoding it was read in, with its byte order mark.
        QCOMPARE(readBytes(fixture.dataFile("1005.txt")), "\xEF\xBB\xBF" + u"绑定手机 1234"_qs.toUtf8());
        QCOMPARE(fixture.store->LoadEntry(u"工资卡"_qs, EntryType::Bank).records, content.records);

        // No password is left in the clear anywhere in the data folder. The day's backup keeps the
        // files as they were before the save, in a folder private to the user.
        for (QDirIterator files(fixture.dir.path(), QDir::Files, QDirIterator::Subdirectories);
             files.hasNext();) {
            const QByteArray bytes = readBytes(files.next());
            if (files.filePath().startsWith(fixture.dir.path() + "/Backup/"))
                continue;
            for (const char *secret : {"123456", "login#1", "pay#1"})
                QVERIFY2(!bytes.contains(secret), qPrintable(files.filePath()));
        }
    }

    void unsavedEntryBeforeSavedOnesIsNotListed()
    {
        Fixture fixture("[GroupBy]\n0=G\n[G]\n0=old\n[old]\nImg=2\n");
        fixture.newEntry("pending", EntryType::Site);
        // The new entry was added last, at index 1; it is moved in front of the saved one so that
        // the positions in the tree and in the catalogue differ.
        fixture.tree.move(*fixture.group().children()[1], &fixture.group(), 0);
        TreeNode &later = fixture.newEntry("later", EntryType::Site);
        fixture.store->SaveEntry(fixture.tree, later, EntryType::Site, {});
        // The keys run on without a gap. Numbering by tree position would have given 1 and 2, or
        // listed an entry that has no section.
        QCOMPARE(fixture.catalogue->configIni().ReadSection("G"), (QStringList{"0", "1"}));
        QCOMPARE(fixture.stored("G", "0"), "old");
        QCOMPARE(fixture.stored("G", "1"), "later");
        // Saving one entry does not mark another in the same group as saved.
        QVERIFY(!fixture.group().children()[0]->isSaved());
    }
};

// These tests need neither an application object nor an event loop, so they run without one.
QTEST_APPLESS_MAIN(TestEntryContent)
#include "tst_entry_content.moc"
