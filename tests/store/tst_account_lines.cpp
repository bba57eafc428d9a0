// "----" account lists: the line split of both import formats, the export line, and the files.
#include "account_lines.h"
#include "store_error.h"
#include "test_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

// Checks the way "----" account lists are read and written: one line split into fields, a whole
// text or file turned into rows, and the exact bytes and permissions an export leaves on disk. The
// split and row tests call importAccounts on texts in memory, while the file tests go through
// importAccountFile and writeAccountFile in one shared temporary folder. Those use different file
// names there, so no test depends on what another left. The declaration here makes ImportFormat a
// metatype, as the columns of the data tables need.
Q_DECLARE_METATYPE(vantrel::ImportFormat)

namespace {

// The row an import gives for one line; nothing when it gives none.
std::optional<EntryRecord> importedRow(const QString &line, ImportFormat format)
{
    // The line goes in as a whole text, so it must hold no line break: further rows would be
    // dropped unseen.
    const QList<EntryRecord> records = importAccounts(line, format).records;
    if (records.isEmpty())
        return std::nullopt;
    return records.first();
}

} // namespace

class TestAccountLines : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void splitsAtTheLeftmostSeparator_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<ImportFormat>("format");
        QTest::addColumn<QStringList>("fields"); // empty: the line is skipped
        const auto two = ImportFormat::TwoField;
        const auto three = ImportFormat::ThreeField;
        // The two-field format has no name, yet its rows still carry three fields: the third is a
        // single space, not an empty string.
        QTest::newRow("two: one separator") << "123----abc" << two << QStringList{"123", "abc", " "};
        // Only the first separator splits; the later ones belong to the password.
        QTest::newRow("two: three separators")
            << "a----b----c----d" << two << QStringList{"a", "b----c----d", " "};
        // The match starts at the first hyphen, so hyphens one to four are the separator and the
        // fifth opens the password.
        QTest::newRow("two: five hyphens") << "a-----b" << two << QStringList{"a", "-b", " "};
        // A bare separator still gives a row, with empty account and password. That differs from a
        // skipped line, which gives no row.
        QTest::newRow("two: only the separator") << "----" << two << QStringList{"", "", " "};
        QTest::newRow("two: nothing trimmed") << " a ---- b " << two << QStringList{" a ", " b ", " "};
        QTest::newRow("two: no separator") << "a---b" << two << QStringList{};
        QTest::newRow("two: empty line") << "" << two << QStringList{};
        QTest::newRow("three: fields") << "a----b----c" << three << QStringList{"a", "b", "c"};
        // The split ends after the second separator, so the name may itself contain "----".
        QTest::newRow("three: three separators")
            << "a----b----c----d" << three << QStringList{"a", "b", "c----d"};
        // Eight hyphens are two separators with an empty password between them.
        QTest::newRow("three: back to back") << "a--------c" << three << QStringList{"a", "", "c"};
        QTest::newRow("three: five hyphens") << "a-----b-----c" << three << QStringList{"a", "-b", "-c"};
        // One separator is enough here too. The missing name becomes an empty string, not the
        // space of the two-field format.
        QTest::newRow("three: one separator") << "a----b" << three << QStringList{"a", "b", ""};
        QTest::newRow("three: leading separator") << "----b----c" << three << QStringList{"", "b", "c"};
        QTest::newRow("three: empty name") << "a----b----" << three << QStringList{"a", "b", ""};
        QTest::newRow("three: Chinese")
            << "张三账号----密码😀----名字" << three << QStringList{"张三账号", "密码😀", "名字"};
    }
    void splitsAtTheLeftmostSeparator()
    {
        QFETCH(QString, line);
        QFETCH(ImportFormat, format);
        QFETCH(QStringList, fields);
        const std::optional<EntryRecord> record = importedRow(line, format);
        // Both directions are checked: a row where none is expected fails here, as does a missing
        // one, before the optional is read.
        QCOMPARE(record.has_value(), !fields.isEmpty());
        if (record)
            QCOMPARE(*record, (EntryRecord{"QQ", 5, fields}));
    }

    // The fields of all rows are made in one piece; each must still read as a string of its own (to
    // its end) and change on its own, whether the others, of its row and of the next, are kept or
    // gone.
    void importedFieldsAreStringsOfTheirOwn_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("prepend");
        QTest::addColumn<bool>("othersKept");
        QTest::addColumn<QString>("changed");
        QTest::newRow("account appended, others kept") << 0 << false << true << "账号XY";
        QTest::newRow("password prepended, others kept") << 1 << true << true << "XY密码";
        QTest::newRow("name appended, others kept") << 2 << false << true << "名字XY";
        QTest::newRow("account appended alone") << 0 << false << false << "账号XY";
        QTest::newRow("password prepended alone") << 1 << true << false << "XY密码";
        QTest::newRow("password appended alone") << 1 << false << false << "密码XY";
    }
    void importedFieldsAreStringsOfTheirOwn()
    {
        QFETCH(int, field);
        QFETCH(bool, prepend);
        QFETCH(bool, othersKept);
        QFETCH(QString, changed);
        const QStringList fields{"账号", "密码", "名字"};
        // Two rows are needed so that the name of the first has a neighbour after it, the account
        // of the second.
        QList<EntryRecord> records =
            importAccounts(u"账号----密码----名字\r\n别人----口令----姓名", ImportFormat::ThreeField).records;
        QCOMPARE(records.size(), 2);
        EntryRecord record = records.takeFirst();
        // A view made from a bare pointer runs to the first null character, so a field without its
        // own terminator would read on into the text behind it.
        for (const QString &text : std::as_const(record.SubItems))
            QCOMPARE(QStringView(text.constData()).toString(), text); // each ends where its text does
        // Moved, not copied: a copy would share its data with the record and detach before
        // changing, which would hide a write into the neighbouring fields.
        QString taken = std::move(record.SubItems[field]);
        // With the row and the list gone, the taken string must keep its text alive by itself.
        if (!othersKept) {
            record.SubItems.clear();
            records.clear();
        }
        if (prepend)
            taken.prepend(u"XY");
        else
            taken.append(u"XY");
        QCOMPARE(taken, changed);
        QCOMPARE(QStringView(taken.constData()).toString(), changed);
        // The moved field is left out, as its content was given up. When the others were cleared,
        // the list is empty and nothing is compared.
        for (qsizetype i = 0; i < record.SubItems.size(); ++i) {
            if (i != field)
                QCOMPARE(record.SubItems[i], fields[i]);
        }
        if (othersKept)
            QCOMPARE(records.first().SubItems, (QStringList{"别人", "口令", "姓名"}));
    }

    void exportLinesReadBackAsThreeFields()
    {
        QCOMPARE(exportLine({"QQ号", 5, {"acc", "pw", "名字"}}), "acc----pw----名字");
        // An empty name still gets its separator, so each line has two of them and the record's
        // own name and number do not appear.
        QCOMPARE(exportLine({"x", 4, {"acc", "pw", ""}}), "acc----pw----");
        const EntryRecord twoFieldRow = *importedRow("acc----pw", ImportFormat::TwoField);
        QCOMPARE(exportLine(twoFieldRow), "acc----pw---- ");
        // Exports must be read as three fields. Read as two, "acc----pw---- " would split once and
        // give the password "pw---- ".
        QCOMPARE(importedRow(exportLine(twoFieldRow), ImportFormat::ThreeField)->SubItems,
                 twoFieldRow.SubItems);
    }

    void textsGiveRowsInOrder()
    {
        // CR LF, a lone CR and a lone LF each end a line. Of the five lines, "no separator" and
        // the empty one give no row, which leaves three.
        const ImportedAccounts imported =
            importAccounts(u"a----1\r\nno separator\rb----2\n\nc----3----x\r\n", ImportFormat::ThreeField);
        QVERIFY(imported.hadLines);
        QCOMPARE(imported.records.size(), 3);
        QCOMPARE(imported.records[1].SubItems, (QStringList{"b", "2", ""}));
        QCOMPARE(imported.records[2].SubItems, (QStringList{"c", "3", "x"}));

        const ImportedAccounts none = importAccounts(u"one\r\ntwo", ImportFormat::TwoField);
        // hadLines tells a text whose lines all failed to split from one with no lines at all.
        QVERIFY(none.hadLines);
        QVERIFY(none.records.isEmpty());
        QVERIFY(!importAccounts(u"", ImportFormat::TwoField).hadLines);
        QVERIFY(importAccounts(u"\r\n", ImportFormat::TwoField).hadLines); // one empty line
    }

    void filesAreDecodedByTheirForm_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("row");
        const QString text = "张三----密码\r\n";
        const QStringList row = {"张三", "密码", " "};
        QTest::newRow("GBK") << gbk(text) << row;
        QTest::newRow("UTF-8 without mark") << text.toUtf8() << row;
        QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + text.toUtf8() << row;
        // The length is given explicitly for the mark, and each UTF-16 unit adds two bytes.
        // utf16() uses the machine's byte order, so this matches the mark on little-endian
        // machines.
        QByteArray utf16("\xFF\xFE", 2);
        utf16 += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16LE") << utf16 << row;
        // These GBK bytes are valid UTF-8 too, where they would read as "ѧϰ----Сѧ".
        QTest::newRow("GBK that is valid UTF-8")
            << gbk("学习----小学\r\n") << QStringList{"学习", "小学", " "};
    }
    void filesAreDecodedByTheirForm()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, row);
        const QString path = m_dir.filePath("in.txt");
        writeBytes(path, bytes);
        const ImportedAccounts imported = importAccountFile(path, ImportFormat::TwoField);
        QCOMPARE(imported.records.size(), 1);
        QCOMPARE(imported.records[0].SubItems, row);
    }

    void missingFileRaisesTheOpenError()
    {
        const QString path = m_dir.filePath("missing.txt");
        QVERIFY_THROWS_EXCEPTION(StoreError, importAccountFile(path, ImportFormat::TwoField));
    }

    void exportIsAnsiWithCrLfAndOwnerOnly()
    {
        const QString path = m_dir.filePath("out.txt");
        // The old content is 45 bytes and the new 31, so a write that did not shorten the file
        // would leave a visible tail.
        writeBytes(path, "old content that is longer than the new one\r\n");
        // Opened to group and others first, so that the check below shows an existing file being
        // narrowed, not just a new one created narrow.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::ReadGroup);
        writeAccountFile(path, {"张三----密码----", "b----c---- "});
        QCOMPARE(readBytes(path), gbk("张三----密码----\r\nb----c---- \r\n"));
        // Qt reports the owner's rights under both the User and the Owner flags, so both are
        // masked out; no other bit may remain.
        QCOMPARE(QFile::permissions(path) &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                 QFile::Permissions());
    }

    void exportOutsideAnsiIsUtf8WithMark()
    {
        const QString path = m_dir.filePath("emoji.txt");
        // One character that GBK lacks changes the form of the whole file, mark included.
        writeAccountFile(path, {"a----密😀----"});
        QCOMPARE(readBytes(path), "\xEF\xBB\xBF" + QString("a----密😀----\r\n").toUtf8());
    }

    void exportToAMissingFolderRaisesTheCreateError()
    {
        // Missing parent folders are not created on the way; the write raises the error instead.
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 writeAccountFile(m_dir.filePath("no/such/out.txt"), {"a----b----c"}));
    }
};

QTEST_APPLESS_MAIN(TestAccountLines)
#include "tst_account_lines.moc"
