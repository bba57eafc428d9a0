// Moving in from other password managers: the CSV reader, the export of each program read into
// new groups, rows that cannot be stored, and the new groups added to a folder as one change.
#include "account_store.h"
#include "csv_export.h"
#include "csv_import.h"
#include "csv_reader.h"
#include "interrupted_change.h"
#include "store_error.h"
#include "test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// A folder opened as the window and the CLI open one, with a key folder of its own.
struct Folder
{
    // Declared before the store, so that the store is destroyed first, while both folders still
    // exist.
    QTemporaryDir program, keys;
    std::unique_ptr<AccountStore> store;

    // An empty keyFolder means the folder's own keys. Another one lets a test save passwords under
    // a key that this folder's own ring does not hold.
    explicit Folder(const QString &catalogue = u"[GroupBy]\n"_qs, const QString &keyFolder = {})
    {
        // The catalogue has to be on disk before the store opens the folder and loadTree reads it.
        writeCatalogue(program.path(), catalogue);
        store = std::make_unique<AccountStore>(program.path(), Catalogue::Use::ReadWrite,
                                               keyFolder.isEmpty() ? keys.path() : keyFolder);
        store->loadTree();
    }

    // The entry must already be in the tree. If it is not, QVERIFY records the failure and leaves
    // only this helper, so the calling test runs on.
    void save(const QString &group, const QString &entry, EntryType type, const EntryContent &content)
    {
        // A new key is allowed only when the store says one may be made. After the first save the
        // same key serves the later ones.
        if (store->keyReadiness() == KeyReadiness::MayCreate)
            store->protection().userKey().allowNewKey();
        TreeNode *node = store->tree().find(group, entry);
        QVERIFY(node);
        store->entries().SaveEntry(store->tree(), *node, type, content);
    }

    // What export-csv writes for the folder.
    QByteArray exported()
    {
        // Rows follow the order of the tree, so comparing two exports byte for byte also compares
        // the order of groups and entries.
        QList<CsvLogin> rows;
        for (const auto &group : store->tree().groups()) {
            for (const auto &entry : group->children()) {
                const std::optional<EntryType> type = entry->entryType();
                // An entry without a known type cannot be loaded by type. It goes on with empty
                // content instead of being skipped, so its name still reaches the export.
                const EntryContent content =
                    type ? store->entries().LoadEntry(entry->name(), *type) : EntryContent{};
                rows << entryLogins(group->name(), entry->name(), type, content);
            }
        }
        return csvBytes(rows);
    }

    // The tree as "group[entry:image ...] ...".
    QString tree() const
    {
        // For example "Old[e:4]" is group Old with entry e of image 4, and a group without entries
        // reads "Old[]".
        QStringList groups;
        for (const auto &group : store->tree().groups()) {
            QStringList entries;
            for (const auto &entry : group->children())
                entries << entry->name() + u':' + QString::number(entry->image());
            groups << group->name() + u'[' + entries.join(u' ') + u']';
        }
        return groups.join(u' ');
    }

    // Every file of the program folder with its bytes.
    QMap<QString, QByteArray> files() const
    {
        // Covers the program folder and Config, hidden files included, but no deeper folders. The
        // "Config/" prefix keeps equal file names apart, and the map's key order makes two
        // snapshots comparable with ==.
        QMap<QString, QByteArray> found;
        const QDir root(program.path());
        for (const QString &name : root.entryList(QDir::Files | QDir::Hidden))
            found.insert(name, readBytes(root.filePath(name)));
        const QDir config(program.filePath(u"Config"_qs));
        for (const QString &name : config.entryList(QDir::Files | QDir::Hidden))
            found.insert(u"Config/"_qs + name, readBytes(config.filePath(name)));
        return found;
    }
};

const QString fixtures = QStringLiteral(CSV_FIXTURES);

// Each record of a plan as "group / entry / caption / 帐号 / 密码 / 其他".
QStringList planRecords(const CsvImportPlan &plan)
{
    // Each record gives one line, in plan order. An entry of another type adds a line of its own,
    // so a test that expects general entries fails on it even when the records match.
    QStringList lines;
    for (const NewGroup &group : plan.groups) {
        for (const NewEntry &entry : group.entries) {
            if (entry.type != EntryType::General)
                lines << group.name + u" / "_qs + entry.name + u" (not general)"_qs;
            for (const EntryRecord &record : entry.content.records)
                lines << QStringList{group.name, entry.name, record.Caption}.join(u" / ") + u" / "_qs +
                             record.SubItems.join(u" / ");
        }
    }
    return lines;
}

} // namespace

// The tests follow the path of an import: parseCsv splits text into records, planCsvImport turns
// them into new groups without touching the store, and addNewGroups writes those groups. The plan
// needs the tree and the catalogue's document of the folder it will be added to, since its names
// are chosen against them.
class TestCsvImport : public QObject
{
    Q_OBJECT

private slots:
    void readerSplitsRecords_data()
    {
        QTest::addColumn<QString>("text");
        // No sample field may hold "|" itself. Two commas alone mean three empty fields, which
        // join to "||".
        QTest::addColumn<QStringList>("records"); // fields joined by "|"
        QTest::newRow("LF") << u"a,b\nc,d\n"_qs << QStringList{"a|b", "c|d"};
        QTest::newRow("CR LF, no break at the end") << u"a,b\r\nc,d"_qs << QStringList{"a|b", "c|d"};
        QTest::newRow("lone CR") << u"a\rb"_qs << QStringList{"a", "b"};
        QTest::newRow("quoted comma and doubled quote")
            << u"\"x,y\",\"say \"\"hi\"\"\"\n"_qs << QStringList{"x,y|say \"hi\""};
        QTest::newRow("line breaks inside quotes are kept as written")
            << u"\"1\r\n2\n3\",z\r\n"_qs << QStringList{"1\r\n2\n3|z"};
        QTest::newRow("empty fields") << u",,\n\"\",x\n"_qs << QStringList{"||", "|x"};
        QTest::newRow("empty line is a record of one empty field")
            << u"a\n\nb\n"_qs << QStringList{"a", "", "b"};
        QTest::newRow("quote inside an unquoted field is text") << u"ab\"c,d\n"_qs << QStringList{"ab\"c|d"};
        QTest::newRow("text after a closing quote is kept") << u"\"ab\"c,d\n"_qs << QStringList{"abc|d"};
        // Empty text has no records at all, unlike an empty line, which is a record with one empty
        // field.
        QTest::newRow("nothing") << QString() << QStringList{};
    }

    void readerSplitsRecords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, records);
        const CsvText parsed = parseCsv(text);
        // Every table row closes its quotes, so an unclosed one reported here is a failure of the
        // reader.
        QVERIFY(!parsed.unclosedQuoteLine);
        QStringList found;
        for (const CsvRecord &record : parsed.records)
            found << record.fields.join(u'|');
        QCOMPARE(found, records);
    }

    void readerCountsLinesAndFindsAnUnclosedQuote()
    {
        const CsvText parsed = parseCsv(u"h\n\"a\nb\"\nc\n\"open\nstill open"_qs);
        QCOMPARE(parsed.unclosedQuoteLine, 5);
        QCOMPARE(parsed.records.size(), 3);
        QCOMPARE(parsed.records[1].line, 2);
        QCOMPARE(parsed.records[2].line, 4);
    }

    // One file of each program, written from its documented columns, read through the file reader
    // (a UTF-8 mark, CR LF and LF, quoted headers).
    void eachProgramsExportBecomesRecords_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<CsvSource>("source");
        QTest::addColumn<QStringList>("records");
        // Line breaks in a note come out as this mark inside the record's field, and the same mark
        // separates the address, the note and the extra values.
        const QString mark = lineBreakMark.toString();
        // A group path such as "Work/Servers" stays one group name, because the tree has only
        // groups and entries. The last field takes the address, the note and the TOTP in that
        // order.
        QTest::newRow("KeePassXC")
            << u"keepassxc.csv"_qs << CsvSource::KeePassXC
            << QStringList{
                   u"导入 / 导入的帐号 / Bank / alice / s3cr\"et / https://bank.example/login"_qs + mark +
                       u"line one"_qs + mark + u"line two"_qs + mark +
                       u"TOTP: otpauth://totp/Bank:alice?secret=JBFHX9CSUMMI2IFV&issuer=Bank"_qs,
                   u"Work/Servers / Work/Servers的帐号 / db01 / root / p,w;1 / ssh://db01.internal"_qs,
                   u"Work / Work的帐号 / 邮箱 / bob@example.com / 密码123 / https://mail.example"_qs + mark +
                       u"中文备注"_qs};
        // A row without user name and password still becomes a record with those two fields empty.
        // Extra values follow the note as "name: value" parts, and the TOTP comes last.
        QTest::newRow("Bitwarden")
            << u"bitwarden.csv"_qs << CsvSource::Bitwarden
            << QStringList{
                   u"Social / Social的帐号 / Twitter / me@example.com / tw-pass / https://twitter.com/login"_qs,
                   u"Social / Social的帐号 / Shopping list /  /  / Milk and bread"_qs,
                   u"导入 / 导入的帐号 / GitHub / octo / gh-pass / https://github.com/login"_qs + mark +
                       u"two"_qs + mark + u"lines"_qs + mark + u"PIN: 1234"_qs + mark + u"Recovery: abcd"_qs +
                       mark + u"TOTP: JBFHX9CSUMMI2IFV"_qs};
        QTest::newRow("Chrome and Edge")
            << u"chrome.csv"_qs << CsvSource::Chrome
            << QStringList{
                   u"导入 / 导入的帐号 / example.com / user1 / pw1 / https://example.com/login"_qs,
                   u"导入 / 导入的帐号 / accounts.google.com / me@gmail.com / pa,ss / https://accounts.google.com/signin"_qs +
                       mark + u"a \"quoted\" note"_qs,
                   u"导入 / 导入的帐号 / no-name.example / x / y / https://no-name.example/path"_qs};
        QTest::newRow("Firefox")
            << u"firefox.csv"_qs << CsvSource::Firefox
            << QStringList{
                   u"导入 / 导入的帐号 / www.mozilla.org / tester / p@ss / https://www.mozilla.org"_qs,
                   u"导入 / 导入的帐号 / ftp.example.com / ftpuser / ftp-pw / ftp://ftp.example.com"_qs +
                       mark + u"httpRealm: ftp realm"_qs};
    }

    void eachProgramsExportBecomesRecords()
    {
        QFETCH(QString, file);
        QFETCH(CsvSource, source);
        QFETCH(QStringList, records);
        // With an empty tree and an empty document no name is taken, so the expected names carry
        // no "(2)".
        const AccountTree empty;
        const CsvImportPlan plan =
            planCsvImportFile(fixtures + u'/' + file, empty, IniDocument(), u"导入"_qs);
        QCOMPARE(plan.source, source);
        QCOMPARE(planRecords(plan), records);
        // In these files every row gives exactly one record, and nothing may be left out.
        QCOMPARE(plan.rowCount, records.size());
        QCOMPARE(plan.leftOut, QStringList());
    }

    void anyOtherHeaderIsRefusedNamingTheKnownOnes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("another program") << u"title,login,secret\nx,y,z\n"_qs;
        // The same four columns as a known header are not enough: their order counts too.
        QTest::newRow("a known header in another order") << u"url,name,username,password\n"_qs;
        QTest::newRow("nothing at all") << QString();
        QTest::newRow("Vantrel's own account lines") << u"10001----pw\n"_qs;
    }

    void anyOtherHeaderIsRefusedNamingTheKnownOnes()
    {
        QFETCH(QString, text);
        const AccountTree empty;
        try {
            planCsvImport(text, empty, IniDocument(), u"导入"_qs);
            QFAIL("no refusal");
        } catch (const StoreError &error) {
            // The refusal has to quote each of these headers in full, so that the user can see
            // which exports are accepted.
            for (const char *header :
                 {"Group,Title,Username,Password,URL,Notes,TOTP,Icon,Last Modified,Created",
                  "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,"
                  "login_totp",
                  "name,url,username,password", "url,username,password,httpRealm"})
                QVERIFY2(error.message().contains(QLatin1String(header)), header);
        }
    }

    void anUnclosedQuoteImportsNothing()
    {
        const AccountTree empty;
        try {
            planCsvImport(u"name,url,username,password\na,b,c,d\n\"e,f,g,h\n"_qs, empty, IniDocument(),
                          u"导入"_qs);
            QFAIL("no refusal");
        } catch (const StoreError &error) {
            QVERIFY2(error.message().contains(u"line 3"_qs), qPrintable(error.message()));
        }
    }

    // Nothing is dropped without a word: what cannot be stored is listed by its row number.
    void rowsThatCannotBeStoredAreListed()
    {
        const QString text = u"name,url,username,password\n"
                             "ok,https://a.example,u,p\n"
                             "\"broken\",https://b.example,u,\"two\nlines\"\n"
                             "short,https://c.example\n"
                             "nul,https://d.example,u,p\u0000q\n"
                             ",,,\n"
                             "\"multi\nline title\",https://e.example,\"multi\r\nline user\",p2\n"_qs;
        const AccountTree empty;
        const CsvImportPlan plan = planCsvImport(text, empty, IniDocument(), u"导入"_qs);
        const QString mark = lineBreakMark.toString();
        // A break in a title or user name is replaced by the mark, CR LF as a single one. A
        // password with a break is left out instead, since it would no longer be the same
        // password.
        QCOMPARE(planRecords(plan),
                 (QStringList{u"导入 / 导入的帐号 / ok / u / p / https://a.example"_qs,
                              u"导入 / 导入的帐号 / multi"_qs + mark + u"line title / multi"_qs + mark +
                                  u"line user / p2 / https://e.example"_qs}));
        // Six rows follow the header: two are stored, three are listed, and the one with only
        // empty fields is neither counted nor listed.
        QCOMPARE(plan.rowCount, 2);
        QCOMPARE(plan.leftOut.size(), 3);
        QVERIFY2(plan.leftOut[0].startsWith(u"row 3 (broken)"_qs), qPrintable(plan.leftOut[0]));
        QVERIFY2(plan.leftOut[0].contains(u"line break"_qs), qPrintable(plan.leftOut[0]));
        QVERIFY2(plan.leftOut[1].startsWith(u"row 4: it has 2 fields"_qs), qPrintable(plan.leftOut[1]));
        QVERIFY2(plan.leftOut[2].startsWith(u"row 5 (nul)"_qs), qPrintable(plan.leftOut[2]));
    }

    // New names never take an existing node's name, in any letter case, nor a section that no
    // listing names, nor one another's, and never hold what the catalogue cannot give back.
    void namesAreMadeUniqueAndStorable()
    {
        const QString text = u"folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
                             "login_password,login_totp\n"
                             "social,,login,a,,,0,,u,p,\n"
                             "[Work],,login,b,,,0,,u,p,\n"
                             "\"\"\"quoted\"\"\",,login,c,,,0,,u,p,\n"
                             "Global,,login,d,,,0,,u,p,\n"_qs;
        // "Social" is here to clash with "social" in another letter case. "Quoted" is a section
        // that GroupBy does not list, so it is missing from the tree and can be found only through
        // the document.
        Folder folder(u"[GroupBy]\n0=Social\n1=导入\n[Social]\n0=Social的帐号\n[Social的帐号]\nImg=4\n"
                      "[Quoted]\n0=公司官网\n"_qs);
        const CsvImportPlan plan = planCsvImport(
            text, folder.store->tree(), folder.store->catalogue().configIni().document(), u"导入"_qs);
        QStringList groups, entries;
        for (const NewGroup &group : plan.groups) {
            groups << group.name;
            for (const NewEntry &entry : group.entries)
                entries << entry.name;
        }
        // Brackets would break a section header, so "[Work]" becomes "(Work)". The quotes around
        // "quoted" are dropped first, and only then does the name clash with the section "Quoted"
        // and get its "(2)". "Global" counts as taken as well.
        QCOMPARE(groups, (QStringList{u"social (2)"_qs, u"(Work)"_qs, u"quoted (2)"_qs, u"Global (2)"_qs}));
        // Entry names are built from the final group name, so the number is carried over: "social
        // (2)" gives "social (2)的帐号".
        QCOMPARE(entries, (QStringList{u"social (2)的帐号"_qs, u"(Work)的帐号"_qs, u"quoted (2)的帐号"_qs,
                                       u"Global (2)的帐号"_qs}));
    }

    // export-csv, an import into an empty folder and export-csv again give the same bytes.
    void vantrelsOwnExportComesBackWhole()
    {
        // The names are chosen to be hard to read back. "备用 / 旧" holds the separator that an
        // export puts between entry and login, the group "空" has no entries and so no rows, and
        // image 99 belongs to no type used here.
        Folder source(
            u"[GroupBy]\n0=服务器\n1=帐号\n2=空\n[服务器]\n0=官网\n1=备用 / 旧\n[官网]\nImg=2\n"
            "[备用 / 旧]\nImg=2\n[帐号]\n0=QQ\n1=Bank\n2=Shop\n3=Memo only\n4=Unknown\n"
            "[QQ]\nImg=4\n[Bank]\nImg=3\n[Shop]\nImg=15\n[Memo only]\nImg=4\n[Unknown]\nImg=99\n"_qs);
        SiteFields site(13);
        // Each field gets a value of its own, such as v0 and v1, so that two swapped fields would
        // show. The comma and quotes put each value through the quoting.
        for (qsizetype i = 0; i < site.size(); ++i)
            site[i] = u"v%1, \"q\""_qs.arg(i);
        // The memo is written on every row of the site and has to come back as one memo. It holds
        // both quotes and a final CR LF, which any trimming would lose.
        source.save(u"服务器"_qs, u"官网"_qs, EntryType::Site,
                    {site, {}, u"第一行\r\n\"second\", line\r\n"_qs});
        // Only one field is filled, so a single row has to be enough to recognise the entry as a
        // site and leave the other twelve fields empty.
        SiteFields sparse(13);
        sparse[7] = u"ftp-user"_qs;
        source.save(u"服务器"_qs, u"备用 / 旧"_qs, EntryType::Site, {sparse, {}, {}});
        // The third item of the first record looks like a labelled Notes line and must come back
        // as plain text. The other records leave the password or the user name empty, and "x / y"
        // puts the separator into a caption.
        source.save(u"帐号"_qs, u"QQ"_qs, EntryType::General,
                    {{},
                     {{u"QQ号"_qs, 5, {u"10001"_qs, u"p,w\"1"_qs, u"其他: 不是键"_qs}},
                      {u"邮箱"_qs, 16, {u"a@b.example"_qs, QString(), QString()}},
                      {u"x / y"_qs, 4, {QString(), u"only-password"_qs, QString()}}},
                     u"QQ memo"_qs});
        source.save(u"帐号"_qs, u"Bank"_qs, EntryType::Bank,
                    {{},
                     {{u"工行"_qs, 3, {"6222", "alias", "pin", "net", "login", "pay", "https://bank", "x"}}},
                     {}});
        source.save(
            u"帐号"_qs, u"Shop"_qs, EntryType::Trade,
            {{}, {{u"shop"_qs, 15, {"main", "lp", "payid", "plp", "pp", "mail", "url", "other"}}}, {}});
        source.save(u"帐号"_qs, u"Memo only"_qs, EntryType::General, {{}, {}, u"just a memo"_qs});
        const QByteArray first = source.exported();

        Folder target;
        const CsvImportPlan plan =
            planCsvImport(QString::fromUtf8(first), target.store->tree(),
                          target.store->catalogue().configIni().document(), u"导入"_qs);
        QCOMPARE(plan.source, CsvSource::Vantrel);
        QCOMPARE(plan.leftOut, QStringList());
        addNewGroups(*target.store, plan.groups);
        // Equal bytes alone would not prove the types right, as the CSV has no column for them.
        // The tree comparison that follows checks the images that the import worked out from the
        // rows.
        QCOMPARE(target.exported(), first);
        // The empty group is gone, because nothing in the export mentions it, and "Unknown" comes
        // back as a general entry with image 4.
        QCOMPARE(target.tree(),
                 u"服务器[官网:2 备用 / 旧:2] 帐号[QQ:4 Bank:3 Shop:15 Memo only:4 Unknown:4]"_qs);
        // Passwords are stored protected, as a save stores them.
        const QByteArray list = readBytes(target.store->entries().dataFilePath(u"QQ"_qs, u"List"_qs));
        // Without this check a missing or empty list file would also pass the search for the plain
        // password.
        QVERIFY(!list.isEmpty());
        QVERIFY(!list.contains("p,w"));
        // Field 2 is the remote desktop password, whose plain value began with "v2".
        QVERIFY(
            !target.store->catalogue().configIni().ReadString(u"官网"_qs, u"3389Pas"_qs, {}).contains(u"v2"));
    }

    // Rows edited by hand no longer give an entry back: they come in as records, none lost.
    void editedVantrelRowsComeInAsRecords()
    {
        // Both rows claim the same login of the same entry, with different values. One site has
        // room for a single remote desktop login, so the pair cannot be read back as that site.
        const QString text = u"\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n"
                             "\"G\",\"E / 远程桌面\",\"u\",\"p\",\"10.0.0.1\",\"\"\r\n"
                             "\"G\",\"E / 远程桌面\",\"u2\",\"p2\",\"10.0.0.2\",\"\"\r\n"_qs;
        const AccountTree empty;
        const CsvImportPlan plan = planCsvImport(text, empty, IniDocument(), u"导入"_qs);
        QCOMPARE(plan.rowCount, 2);
        QCOMPARE(plan.groups.size(), 1);
        qsizetype records = 0;
        // A site keeps its login in fields rather than records, so it counts as one. The test thus
        // leaves open which form each row takes, as long as the sum is two.
        for (const NewEntry &entry : plan.groups[0].entries)
            records += entry.type == EntryType::Site ? 1 : entry.content.records.size();
        QCOMPARE(records, 2);
    }

    void newGroupsAreAddedAfterTheLastOne()
    {
        Folder folder(u"[GroupBy]\n0=Old\n[Old]\n0=e\n[e]\nImg=4\n"_qs);
        const CsvImportPlan plan =
            planCsvImportFile(fixtures + u"/keepassxc.csv"_qs, folder.store->tree(),
                              folder.store->catalogue().configIni().document(), u"导入"_qs);
        addNewGroups(*folder.store, plan.groups);
        // The existing group keeps its place, and the new ones follow in the order in which the
        // export first names them.
        QCOMPARE(folder.tree(),
                 u"Old[e:4] 导入[导入的帐号:4] Work/Servers[Work/Servers的帐号:4] Work[Work的帐号:4]"_qs);
        const QList<EntryRecord> records =
            folder.store->entries().ReadRecordList(u"Work的帐号"_qs, EntryType::General);
        QCOMPARE(records.size(), 1);
        // The password is read back through the store, which shows that it was saved in a form the
        // folder's key can open.
        QCOMPARE(records[0].SubItems.value(1), u"密码123"_qs);
        // Nothing of the change is left behind.
        QCOMPARE(
            QDir(folder.program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{u"Backup"_qs, u"Config"_qs, u"Config.ini"_qs}));
    }

    // A new key would split the folder's passwords between two keys: nothing is imported, and the
    // refusal names the key that is missing, not the ones the ring holds.
    void refusedWhileAKeyIsMissing()
    {
        // Declared before the folder, so that these keys outlive the store that uses them.
        QTemporaryDir otherKeys;
        Folder folder(u"[GroupBy]\n0=G\n[G]\n0=E\n1=F\n[E]\nImg=4\n[F]\nImg=4\n"_qs, otherKeys.path());
        const EntryContent list{{}, {{u"r"_qs, 4, {u"u"_qs, u"pw"_qs, {}}}}, {}};
        folder.save(u"G"_qs, u"E"_qs, EntryType::General, list);
        // Taken now, because the store that knows this key is replaced in the next step.
        const QString missing = folder.store->protection().userKey().keyId();
        // The other entry's password under the key the ring holds.
        folder.store = std::make_unique<AccountStore>(folder.program.path(), Catalogue::Use::ReadWrite,
                                                      folder.keys.path());
        folder.store->loadTree();
        // Permission is given directly, without the readiness check that save makes. The folder
        // thereby ends up with E's password under one key and F's under another.
        folder.store->protection().userKey().allowNewKey();
        TreeNode *other = folder.store->tree().find(u"G"_qs, u"F"_qs);
        QVERIFY(other);
        folder.store->entries().SaveEntry(folder.store->tree(), *other, EntryType::General, list);
        const QString held = folder.store->protection().userKey().keyId();
        // Closes the folder before its files are recorded and a second store opens it.
        folder.store.reset();

        const QMap<QString, QByteArray> before = folder.files();
        AccountStore withoutKey(folder.program.path(), Catalogue::Use::ReadWrite, folder.keys.path());
        withoutKey.loadTree();
        const CsvImportPlan plan =
            planCsvImportFile(fixtures + u"/chrome.csv"_qs, withoutKey.tree(),
                              withoutKey.catalogue().configIni().document(), u"导入"_qs);
        try {
            addNewGroups(withoutKey, plan.groups);
            QFAIL("imported although a key is missing");
        } catch (const StoreError &refusal) {
            // Both ids belong to passwords in this folder, so the message must tell them apart:
            // the user has to look for the missing key, not for the one already there.
            QVERIFY2(refusal.message().contains(missing) && !refusal.message().contains(held),
                     qPrintable(refusal.message()));
        }
        // Compares contents as well as names, so a catalogue rewritten before the refusal would
        // show.
        QCOMPARE(folder.files(), before);
    }

    // A failure before the commit point leaves the folder exactly as it was.
    void aFailedStagingChangesNothing()
    {
        Folder folder(u"[GroupBy]\n0=Old\n[Old]\n"_qs);
        const CsvImportPlan plan =
            planCsvImportFile(fixtures + u"/bitwarden.csv"_qs, folder.store->tree(),
                              folder.store->catalogue().configIni().document(), u"导入"_qs);
        const QMap<QString, QByteArray> before = folder.files();
        // The staging folder's name taken by a file: nothing can be staged.
        const QString staging = changeStagingFolder(folder.program.path());
        // A folder cannot be created where a file of the same name stands, so the change fails at
        // its first step.
        writeBytes(staging, "in the way");
        QVERIFY_THROWS_EXCEPTION(StoreError, addNewGroups(*folder.store, plan.groups));
        // Removed before the comparison, because the snapshot was taken without it and it would
        // count as a difference.
        QFile::remove(staging);
        QCOMPARE(folder.files(), before);
        // The tree in memory must be unchanged too, which the comparison of files cannot show.
        QCOMPARE(folder.tree(), u"Old[]"_qs);
    }
};

// Runs with a QCoreApplication but no window system.
QTEST_GUILESS_MAIN(TestCsvImport)
#include "tst_csv_import.moc"
