// The record table model shows a record list's rows under its type's columns and keeps views in
// step through its row operations.
#include "fake_images.h"
#include "record_table_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

using namespace vantrel;
using namespace vantrel::test;

using TableChange = std::function<void(RecordTableModel &)>;
// Lets a std::function be a column of test data: addColumn and QFETCH pass values through Qt's
// meta-type system, so it has to know the type.
Q_DECLARE_METATYPE(TableChange)

namespace {

// Builds the sub-items from the caption so that a cell taken from a wrong row or column shows up:
// "a" gives "a-帐号", "a-密码" and "a-其他", in the order of generalHeaders after its first column.
EntryRecord generalRecord(const QString &caption, int image = imageOf(EntryType::General))
{
    return {caption, image, {caption + u"-帐号"_qs, caption + u"-密码"_qs, caption + u"-其他"_qs}};
}

// Keeps the order of the captions, so a caption's place in the list is its row in the model.
QList<EntryRecord> generalRecords(const QStringList &captions)
{
    QList<EntryRecord> records;
    for (const QString &caption : captions)
        records.append(generalRecord(caption));
    return records;
}

// The captions as the model shows them, each checked against its record's sub-items.
QString captions(const RecordTableModel &model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        QString caption = model.index(row, 0).data().toString();
        for (int column = 1; column < model.columnCount(); ++column) {
            if (model.index(row, column).data().toString() != model.record(row).SubItems.value(column - 1))
                caption += u'!';
        }
        // Each cell that differs from its sub-item has added one '!', so a row "b" with two wrong
        // cells reads "b!!" and the comparison with the expected captions fails, naming the row.
        shown << caption;
    }
    // A model without rows gives an empty string, which the cases that end with no records expect.
    return shown.join(u' ');
}

// The first header belongs to the caption and the rest to the sub-items, so column n shows
// sub-item n - 1. A general record has three sub-items for these four columns.
const QStringList generalHeaders{u"名称"_qs, u"帐号"_qs, u"密码"_qs, u"其他"_qs};
// Nine columns, hence eight sub-items in a full bank record; the tests below use column 8 as the
// last one.
const QStringList bankHeaders{u"名称"_qs,     u"卡号"_qs,     u"别名"_qs, u"刷卡密码"_qs, u"网银帐号"_qs,
                              u"登录密码"_qs, u"支付密码"_qs, u"网址"_qs, u"其他"_qs};

} // namespace

// Each function ending in _data supplies the rows for the function of the same name, which runs
// once per row on a model of its own.
class TestRecordTableModel : public QObject
{
    Q_OBJECT

private slots:
    void columns_areTheGivenHeaders_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("general") << generalHeaders;
        QTest::newRow("bank") << bankHeaders;
    }

    void columns_areTheGivenHeaders()
    {
        QFETCH(QStringList, headers);
        RecordTableModel model(headers, fakeImage);
        QCOMPARE(model.columnCount(), headers.size());
        QStringList shown;
        for (int section = 0; section < model.columnCount(); ++section)
            shown << model.headerData(section, Qt::Horizontal).toString();
        QCOMPARE(shown, headers);
        // Headers alone make the columns; no row exists until records are given.
        QCOMPARE(model.rowCount(), 0);
    }

    void cells_showCaptionThenSubItems_andCaptionCarriesRowImage()
    {
        RecordTableModel model(bankHeaders, fakeImage);
        // The tester follows the model's signals and checks its indexes, counts and parents at
        // each change; a broken rule fails the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList subItems{
            u"6222"_qs, u"工资卡"_qs, u"123"_qs, u"net"_qs, u"p&w"_qs, u"pay"_qs, u"https://bank.test"_qs,
            u"备注"_qs};
        // The second record has one sub-item where the columns have room for eight, and an image
        // index unlike the first's, for the checks after the loop.
        model.setRecords({{u"工行"_qs, imageOf(EntryType::Bank), subItems}, {u"短"_qs, 16, {u"1"_qs}}});

        for (int column = 0; column < model.columnCount(); ++column) {
            // Column 0 is the caption and the others lie one further than their sub-item: column 5
            // shows subItems[4], "p&w", with its ampersand unchanged.
            QCOMPARE(model.index(0, column).data().toString(),
                     column == 0 ? u"工行"_qs : subItems[column - 1]);
            // The comparison is for the exact flags, so a cell that became editable or draggable
            // would fail here.
            QCOMPARE(model.flags(model.index(0, column)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // Both sides are bools: column 0 must have an icon, and each later column must have
            // none.
            QVERIFY(model.index(0, column).data(Qt::DecorationRole).isNull() == (column > 0));
        }
        // A record with fewer values shows empty cells for the rest.
        QCOMPARE(model.index(1, 1).data().toString(), u"1"_qs);
        // Column 8 asks for sub-item 7 of a list that ends at index 0, so the model has to check
        // the range before it reads.
        QCOMPARE(model.index(1, 8).data().toString(), QString());

        for (int row = 0; row < 2; ++row) {
            const QIcon icon = model.index(row, 0).data(Qt::DecorationRole).value<QIcon>();
            // The pixel in the middle of the 16 by 16 icon tells by its colour which image index
            // was drawn.
            QCOMPARE(icon.pixmap(16, 16).toImage().pixelColor(8, 8), colourOf(model.record(row).ImageIndex));
        }
    }

    void rowOperations_keepViewsInStep_data()
    {
        QTest::addColumn<TableChange>("change");
        QTest::addColumn<QString>("shown");
        // The three numbers are the signals one change may send, counted from a model that already
        // holds a, b and c.
        QTest::addColumn<int>("resets");
        QTest::addColumn<int>("insertions");
        QTest::addColumn<int>("changes");

        QTest::newRow("set records") << TableChange([](RecordTableModel &m) {
            m.setRecords(generalRecords({u"x"_qs, u"y"_qs}));
        }) << "x y" << 1 << 0 << 0;
        // Three records, but one insertion: a batch is announced as a single range of rows.
        QTest::newRow("append batch") << TableChange([](RecordTableModel &m) {
            m.appendRecords(generalRecords({u"d"_qs, u"e"_qs, u"f"_qs}));
        }) << "a b c d e f" << 0 << 1 << 0;
        // An empty batch must stay silent, since an insertion signal needs a first and a last row
        // and there are none.
        QTest::newRow("append empty batch")
            << TableChange([](RecordTableModel &m) { m.appendRecords({}); }) << "a b c" << 0 << 0 << 0;
        QTest::newRow("insert first")
            << TableChange([](RecordTableModel &m) { m.insertRecord(0, generalRecord(u"QQ号"_qs, 5)); })
            << "QQ号 a b c" << 0 << 1 << 0;
        // The row given is the one the new record will have: m goes to row 2 and c moves to row 3.
        QTest::newRow("insert in the middle")
            << TableChange([](RecordTableModel &m) { m.insertRecord(2, generalRecord(u"m"_qs)); })
            << "a b m c" << 0 << 1 << 0;
        // Row 3 equals the row count here, so inserting just past the last row is allowed.
        QTest::newRow("insert at the end")
            << TableChange([](RecordTableModel &m) { m.insertRecord(3, generalRecord(u"z"_qs)); })
            << "a b c z" << 0 << 1 << 0;
        // The row and the image used here are fixed in the checks for changes below; alter them
        // together.
        QTest::newRow("replace") << TableChange([](RecordTableModel &m) {
            m.replaceRecord(1, generalRecord(u"邮箱"_qs, 16));
        }) << "a 邮箱 c" << 0 << 0
                                 << 1;
        QTest::newRow("clear") << TableChange([](RecordTableModel &m) { m.clear(); }) << "" << 1 << 0 << 0;
    }

    void rowOperations_keepViewsInStep()
    {
        QFETCH(TableChange, change);
        QFETCH(QString, shown);
        QFETCH(int, resets);
        QFETCH(int, insertions);
        QFETCH(int, changes);

        RecordTableModel model(generalHeaders, fakeImage);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(generalRecords({u"a"_qs, u"b"_qs, u"c"_qs}));
        // The spies start after the model is filled; otherwise the first setRecords would add one
        // to the resets.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        change(model);

        QCOMPARE(captions(model), shown);
        QCOMPARE(reset.size(), resets);
        QCOMPARE(inserted.size(), insertions);
        QCOMPARE(changed.size(), changes);
        QCOMPARE(removed.size(), 0);
        // Just the "replace" case expects a change, so row 1 and image 16 can be written out. The
        // signal has to cover the whole row, columns 0 to 3, or a view would keep some old cells.
        if (changes) {
            const QModelIndex topLeft = changed[0][0].value<QModelIndex>();
            const QModelIndex bottomRight = changed[0][1].value<QModelIndex>();
            QCOMPARE(std::pair(topLeft.row(), topLeft.column()), std::pair(1, 0));
            QCOMPARE(std::pair(bottomRight.row(), bottomRight.column()),
                     std::pair(1, model.columnCount() - 1));
            QCOMPARE(model.index(1, 0)
                         .data(Qt::DecorationRole)
                         .value<QIcon>()
                         .pixmap(16, 16)
                         .toImage()
                         .pixelColor(8, 8),
                     colourOf(16));
        }
    }

    void removeRecords_removesEachContiguousRangeOnceFromTheEnd_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("shown");
        // The expected rowsRemoved signals in the order sent, each as first-last.
        QTest::addColumn<QString>("removals");
        QTest::newRow("none") << QList<int>{} << "a b c d e f"
                              << "";
        QTest::newRow("one") << QList<int>{2} << "a b d e f"
                             << "2-2";
        QTest::newRow("a run") << QList<int>{1, 2, 3} << "a e f"
                               << "1-3";
        QTest::newRow("a run given backwards") << QList<int>{3, 2, 1} << "a e f"
                                               << "1-3";
        // Ranges go from the end because removing row 0 first would turn row 2 into row 1; this
        // way the rows still to be removed keep their numbers.
        QTest::newRow("scattered") << QList<int>{0, 2, 4} << "b d f"
                                   << "4-4 2-2 0-0";
        // The rows 5, 0, 4, 1 form the runs 0-1 and 4-5, whatever their order in the list, and the
        // later run goes first.
        QTest::newRow("two runs in any order") << QList<int>{5, 0, 4, 1} << "c d"
                                               << "4-5 0-1";
        // A row named three times is removed once; taking the repeats literally would also remove
        // the rows that move up into its place.
        QTest::newRow("repeats") << QList<int>{3, 3, 2, 3} << "a b e f"
                                 << "2-3";
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5} << ""
                             << "0-5";
    }

    void removeRecords_removesEachContiguousRangeOnceFromTheEnd()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, shown);
        QFETCH(QString, removals);

        RecordTableModel model(generalHeaders, fakeImage);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(generalRecords({u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs, u"f"_qs}));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        model.removeRecords(rows);

        QCOMPARE(captions(model), shown);
        // The signal's arguments are the parent, the first and the last row, hence the indexes 1
        // and 2.
        QStringList ranges;
        for (const QList<QVariant> &signal : removed)
            ranges << QString("%1-%2").arg(signal[1].toInt()).arg(signal[2].toInt());
        QCOMPARE(ranges.join(u' '), removals);
    }

    // Past a few dozen ranges the rows go in one pass, announced as one reset.
    void removeRecords_manyScatteredRowsGoInOneReset()
    {
        QStringList names;
        QList<int> odd;
        // Every second row gives 200 ranges of one row each, with no neighbours to join.
        for (int row = 0; row < 400; ++row) {
            names << QString::number(row);
            if (row % 2)
                odd << row;
        }
        RecordTableModel model(generalHeaders, fakeImage);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(generalRecords(names));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        model.removeRecords(odd);

        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 200);
        QCOMPARE(model.record(0).Caption, "0");
        // The even numbers remain in order, so row 199 holds 2 × 199 = 398.
        QCOMPARE(model.record(199).Caption, "398");
    }

    void appendInBatches_viewShowsEveryRow()
    {
        constexpr int total = 100'000;
        constexpr int batchSize = 10'000;
        RecordTableModel model(bankHeaders, fakeImage);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QTreeView view;
        view.setRootIsDecorated(false);
        // With uniform heights the view can work out a row's position without measuring all rows
        // before it.
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(600, 300);
        view.show();

        // The view is attached and shown before the first batch, so it learns of each row through
        // the insertion signals.
        for (int first = 0; first < total; first += batchSize) {
            QList<EntryRecord> batch;
            batch.reserve(batchSize);
            // Each sub-item repeats the row's number, so the last column can be checked against
            // the row too.
            for (int row = first; row < first + batchSize; ++row)
                batch.append(EntryRecord{QString::number(row), imageOf(EntryType::Bank),
                                         QStringList(8, QString::number(row))});
            model.appendRecords(std::move(batch));
        }

        // One signal per batch: 100,000 / 10,000 = 10.
        QCOMPARE(inserted.size(), total / batchSize);
        QCOMPARE(view.model()->rowCount(), total);
        view.scrollToBottom();
        const QModelIndex last = model.index(total - 1, 0);
        // These two checks go both ways: the last index has a place inside the viewport, and the
        // point in the middle of that place leads back to the same index.
        QVERIFY(view.viewport()->rect().contains(view.visualRect(last)));
        QCOMPARE(view.indexAt(view.visualRect(last).center()), last);
        QCOMPARE(last.data().toString(), QString::number(total - 1));
        QCOMPARE(model.index(total - 1, 8).data().toString(), QString::number(total - 1));
    }
};

QTEST_MAIN(TestRecordTableModel)
#include "tst_record_table_model.moc"
