// The record editing rules as tables: rows from editors and back, the required editor, the name
// choice, where a confirmed record goes, the selected record, removal and the popup's states.
#include "record_rules.h"

#include <QTest>

using namespace vantrel;

// RecordEditors and EntryRecord are columns in the tables below, and addColumn and QFETCH pass
// column values by meta type, so the types are declared here before the first table uses them.
Q_DECLARE_METATYPE(NameChoice)
Q_DECLARE_METATYPE(vantrel::RecordEditors)
Q_DECLARE_METATYPE(vantrel::EntryRecord)

namespace {

// Gives a table row its editors as one expression, because a bare braced list cannot be an operand
// of the stream operator.
RecordEditors editors(NameChoice choice, const QString &name, const QStringList &fields)
{
    return RecordEditors{choice, name, fields};
}

// Eight different values, the count layouts() expects for Bank and Trade, so a dropped or swapped
// field changes the list.
const QStringList eightFields{"1", "2", "3", "4", "5", "6", "7", "8"};

} // namespace

class TestRecordRules : public QObject
{
    Q_OBJECT

private slots:
    void rowFromEditors_data()
    {
        QTest::addColumn<EntryType>("type");
        QTest::addColumn<RecordEditors>("texts");
        QTest::addColumn<EntryRecord>("row");
        const QStringList general{"acc", "pw", "note"};
        // A fixed choice supplies its own name and image, so the text left in the name editor,
        // "typed", must not reach the row.
        QTest::newRow("general QQ number")
            << EntryType::General << editors(NameChoice::QQNumber, "typed", general)
            << EntryRecord{"QQ号", 5, general};
        QTest::newRow("general mailbox")
            << EntryType::General << editors(NameChoice::Mailbox, "typed", general)
            << EntryRecord{"邮箱", 16, general};
        QTest::newRow("general custom") << EntryType::General << editors(NameChoice::Custom, "论坛", general)
                                        << EntryRecord{"论坛", 4, general};
        QTest::newRow("general custom, empty name")
            << EntryType::General << editors(NameChoice::Custom, "", general) << EntryRecord{"", 4, general};
        // The image follows the choice, not the typed text.
        QTest::newRow("custom name typed as QQ号")
            << EntryType::General << editors(NameChoice::Custom, "QQ号", general)
            << EntryRecord{"QQ号", 4, general};
        // Bank and Trade ignore the choice. Here QQNumber would give QQ号 and image 5, yet the row
        // keeps the typed 工行 with image 3.
        QTest::newRow("bank") << EntryType::Bank << editors(NameChoice::QQNumber, "工行", eightFields)
                              << EntryRecord{"工行", 3, eightFields};
        QTest::newRow("trade") << EntryType::Trade << editors(NameChoice::Custom, "淘宝", eightFields)
                               << EntryRecord{"淘宝", 15, eightFields};
    }
    void rowFromEditors()
    {
        QFETCH(EntryType, type);
        QFETCH(RecordEditors, texts);
        QFETCH(EntryRecord, row);
        QCOMPARE(recordFromEditors(type, texts), row);
    }

    void editorsFromRow_data()
    {
        QTest::addColumn<EntryType>("type");
        QTest::addColumn<EntryRecord>("row");
        QTest::addColumn<RecordEditors>("texts");
        const QStringList general{"acc", "pw", "note"};
        // For a General row the name picks the choice. A fixed name leaves the name editor empty,
        // since the choice already stands for it.
        QTest::newRow("QQ号") << EntryType::General << EntryRecord{"QQ号", 5, general}
                              << editors(NameChoice::QQNumber, "", general);
        QTest::newRow("邮箱") << EntryType::General << EntryRecord{"邮箱", 16, general}
                              << editors(NameChoice::Mailbox, "", general);
        // Imported rows say "QQ": a custom name, compared exactly.
        QTest::newRow("QQ") << EntryType::General << EntryRecord{"QQ", 5, general}
                            << editors(NameChoice::Custom, "QQ", general);
        QTest::newRow("padded") << EntryType::General << EntryRecord{" QQ号", 4, general}
                                << editors(NameChoice::Custom, " QQ号", general);
        QTest::newRow("empty") << EntryType::General << EntryRecord{"", 4, general}
                               << editors(NameChoice::Custom, "", general);
        // A General row has three fields, so a list holding just "a" is filled up with two empty
        // texts and no editor is left without a value.
        QTest::newRow("short row gets empty fields") << EntryType::General << EntryRecord{"x", 4, {"a"}}
                                                     << editors(NameChoice::Custom, "x", {"a", "", ""});
        // Outside General the fixed names mean nothing: the choice stays Custom and QQ号 remains as
        // ordinary text.
        QTest::newRow("bank named QQ号") << EntryType::Bank << EntryRecord{"QQ号", 3, eightFields}
                                         << editors(NameChoice::Custom, "QQ号", eightFields);
    }
    void editorsFromRow()
    {
        QFETCH(EntryType, type);
        QFETCH(EntryRecord, row);
        QFETCH(RecordEditors, texts);
        QCOMPARE(editorsFromRecord(type, row), texts);
        QCOMPARE(showsNameEditor(texts.choice), texts.choice == NameChoice::Custom);
    }

    void requiredEditor_data()
    {
        QTest::addColumn<EntryType>("type");
        QTest::addColumn<RecordEditors>("texts");
        QTest::addColumn<QString>("status");
        const QString noAccount = "帐号信息为空，不能添加！";
        const QString noName = "名称信息为空，不能添加！";
        QTest::newRow("general without account")
            << EntryType::General << editors(NameChoice::Custom, "name", {"", "pw", "note"}) << noAccount;
        // A single space counts as filled, so the check does not trim. The empty name passes too,
        // as General does not require one.
        QTest::newRow("general blank account")
            << EntryType::General << editors(NameChoice::Custom, "", {" ", "", ""}) << QString();
        QTest::newRow("general without name")
            << EntryType::General << editors(NameChoice::Custom, "", {"a", "", ""}) << QString();
        QTest::newRow("bank without name")
            << EntryType::Bank << editors(NameChoice::Custom, "", eightFields) << noName;
        QTest::newRow("trade without name")
            << EntryType::Trade << editors(NameChoice::Custom, "", eightFields) << noName;
        QTest::newRow("trade, only a name")
            << EntryType::Trade << editors(NameChoice::Custom, "x", QStringList(8, QString())) << QString();
    }
    void requiredEditor()
    {
        QFETCH(EntryType, type);
        QFETCH(RecordEditors, texts);
        QFETCH(QString, status);
        // No missing text is turned into an empty string here, which is why the rows that pass
        // carry QString() as their status.
        QCOMPARE(missingRequiredText(type, texts).value_or(QString()), status);
    }

    void rowPositions()
    {
        // Adding appends; modifying overwrites its row; a position off the list writes nothing.
        QCOMPARE(confirmedRow(-1, 0), 0);
        // -1 asks for a new row, which gets the index after the last one: with 7 rows that is 7.
        QCOMPARE(confirmedRow(-1, 7), 7);
        QCOMPARE(confirmedRow(0, 7), 0);
        QCOMPARE(confirmedRow(6, 7), 6);
        QCOMPARE(confirmedRow(7, 7), -1);

        QCOMPARE(firstSelectedRow({}), -1);
        // The lowest row wins, not the first in the list: 9, 2, 5 gives 2.
        QCOMPARE(firstSelectedRow({9, 2, 5}), 2);

        QCOMPARE(rowAfterRemoval(5, {}), 5);
        QCOMPARE(rowAfterRemoval(5, {6, 9}), 5);
        // A row moves up by the number of removed rows above it: 0 and 4 lie above 5, 8 does not,
        // so 5 - 2 = 3.
        QCOMPARE(rowAfterRemoval(5, {0, 4, 8}), 3);
        QCOMPARE(rowAfterRemoval(5, {1, 5}), -1);
        QCOMPARE(rowAfterRemoval(0, {0}), -1);
    }

    void menuStates()
    {
        const RecordMenuState generalNone = recordMenuState(EntryType::General, false);
        // The inner parentheses keep the commas of the braced list from splitting the macro's
        // arguments. Without a selection the first, third and fourth flags are off; the last one
        // is on for General alone.
        QCOMPARE(generalNone, (RecordMenuState{false, true, false, false, true, true}));
        QCOMPARE(recordMenuState(EntryType::General, true),
                 (RecordMenuState{true, true, true, true, true, true}));
        QCOMPARE(recordMenuState(EntryType::Bank, true),
                 (RecordMenuState{true, true, true, true, true, false}));
        QCOMPARE(recordMenuState(EntryType::Trade, false),
                 (RecordMenuState{false, true, false, false, true, false}));
    }

    void layouts()
    {
        QCOMPARE(subItemCount(EntryType::General), 3);
        QCOMPARE(subItemCount(EntryType::Bank), 8);
        QCOMPARE(subItemCount(EntryType::Trade), 8);
        // Site entries have no record fields, so the count is 0.
        QCOMPARE(subItemCount(EntryType::Site), 0);
    }
};

QTEST_APPLESS_MAIN(TestRecordRules)
#include "tst_record_rules.moc"
