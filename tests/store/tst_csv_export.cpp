// The CSV export: which field goes to which column, and the quoting of every field.
#include "csv_export.h"
#include "test_files.h"

#include <QTemporaryDir>
#include <QTest>

// Checks the export in its separate steps: entryLogins turns an entry's content into rows,
// csvBytes turns rows into quoted bytes, and writeCsvFile puts them on disk. The first two run
// over data tables, for which EntryContent and CsvLogin are declared as metatypes. The file test
// looks at the mode and at the final row.
Q_DECLARE_METATYPE(vantrel::EntryContent)
Q_DECLARE_METATYPE(vantrel::CsvLogin)

using namespace vantrel;
using namespace vantrel::test;

class TestCsvExport : public QObject
{
    Q_OBJECT

private slots:
    void fieldsAreQuotedWhole_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("quoted");
        QTest::newRow("plain") << u"abc"_qs << QByteArray("\"abc\"");
        QTest::newRow("empty") << QString() << QByteArray("\"\"");
        QTest::newRow("comma") << u"a,b"_qs << QByteArray("\"a,b\"");
        QTest::newRow("quotes doubled") << u"say \"hi\""_qs << QByteArray("\"say \"\"hi\"\"\"");
        QTest::newRow("line breaks kept") << u"a\r\nb\nc"_qs << QByteArray("\"a\r\nb\nc\"");
        QTest::newRow("utf-8") << u"密码"_qs << u"\"密码\""_qs.toUtf8();
    }

    void fieldsAreQuotedWhole()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, quoted);
        // Only the first column varies, so the expected bytes are the fixed header, the quoted
        // value and five fixed fields. Header and row both end in CR LF, whatever breaks the value
        // holds.
        const QByteArray bytes = csvBytes({{value, "t", "u", "p", "l", "n"}});
        QCOMPARE(bytes, "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n" + quoted +
                            ",\"t\",\"u\",\"p\",\"l\",\"n\"\r\n");
    }

    void entriesBecomeRows_data()
    {
        QTest::addColumn<EntryType>("type");
        QTest::addColumn<EntryContent>("content");
        QTest::addColumn<QList<CsvLogin>>("rows");
        // Fields 0 and 2 make the remote desktop row, 9 and 12 the database row. Logins whose
        // fields are all empty give no row. The memo is repeated on both rows, after the "SqlLib"
        // line where there is one.
        SiteFields site(13);
        site[0] = "10.0.0.1";
        site[2] = "rdp-pw";
        site[9] = "db.example";
        site[12] = "shop";
        QTest::newRow("site: one row per login that holds anything")
            << (EntryType::Site) << EntryContent{site, {}, u"m1\r\nm2"_qs}
            << QList<CsvLogin>{{"G", u"E / 远程桌面"_qs, "", "rdp-pw", "10.0.0.1", u"m1\r\nm2"_qs},
                               {"G", u"E / 数据库"_qs, "", "", "db.example", u"SqlLib: shop\nm1\r\nm2"_qs}};
        QTest::newRow("general record")
            << (EntryType::General) << EntryContent{{}, {{u"QQ号"_qs, 5, {"10001", "pw", "note"}}}, {}}
            << QList<CsvLogin>{{"G", u"E / QQ号"_qs, "10001", "pw", "", u"其他: note"_qs}};
        // The fourth, fifth and seventh items fill Username, Password and URL. The others become
        // labelled lines in Notes, and the empty eighth leaves no line.
        QTest::newRow("bank record")
            << (EntryType::Bank)
            << EntryContent{{},
                            {{u"工行"_qs, 3, {"6222", "alias", "pin", "net", "login", "pay", "url", ""}}},
                            {}}
            << QList<CsvLogin>{{"G", u"E / 工行"_qs, "net", "login", "url",
                                u"卡号: 6222\n别名: alias\n刷密: pin\n支密: pay"_qs}};
        QTest::newRow("trade record")
            << (EntryType::Trade)
            << EntryContent{{}, {{"shop", 15, {"main", "lp", "payid", "plp", "pp", "mail", "url", "x"}}}, {}}
            << QList<CsvLogin>{{"G", "E / shop", "main", "lp", "url",
                                u"支号: payid\n支登密: plp\n支密: pp\n密邮: mail\n其他: x"_qs}};
        // Without this row the entry and its memo would vanish from the export.
        QTest::newRow("empty entry keeps a row with its memo")
            << (EntryType::General) << EntryContent{{}, {}, u"only memo"_qs}
            << QList<CsvLogin>{{"G", "E", "", "", "", "only memo"}};
    }

    void entriesBecomeRows()
    {
        QFETCH(EntryType, type);
        QFETCH(EntryContent, content);
        QFETCH(QList<CsvLogin>, rows);
        QCOMPARE(entryLogins("G", "E", type, content), rows);
    }

    void fileIsPrivate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.csv");
        writeCsvFile(path, {{"G", "T", "u", "p", "", ""}});
        // Passwords stand in the file as plain text, so only the owner may read or write it.
        QCOMPARE(fileMode(path), 0600);
        QVERIFY(readBytes(path).endsWith("\"G\",\"T\",\"u\",\"p\",\"\",\"\"\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestCsvExport)
#include "tst_csv_export.moc"
