// The record table model: cells from EntryRecords and the row operations the record commands use.
#include "record_table_model.h"

#include <algorithm>

namespace vantrel {

RecordTableModel::RecordTableModel(QStringList headers, IconProvider icons, QObject *parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)), m_icons(std::move(icons))
{
}

// The reset makes views read every cell again. Neither setPasswordColumns nor setUndecryptable
// signals a change, so call them before this for the new rows to show correctly.
void RecordTableModel::setRecords(QList<EntryRecord> &&records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

void RecordTableModel::appendRecords(QList<EntryRecord> &&batch)
{
    // An empty batch would announce a last row before the first one, which beginInsertRows does
    // not allow.
    if (batch.isEmpty())
        return;
    const int first = int(m_records.size());
    // The last row is inclusive: 3 records added to 5 are announced as rows 5 to 7.
    beginInsertRows({}, first, first + int(batch.size()) - 1);
    m_records.append(std::move(batch));
    endInsertRows();
}

void RecordTableModel::insertRecord(int row, EntryRecord record)
{
    Q_ASSERT(row >= 0 && row <= m_records.size());
    beginInsertRows({}, row, row);
    m_records.insert(row, std::move(record));
    endInsertRows();
}

// The row must already exist. The change is announced for the whole row, since the caption, its
// icon and any sub-item may differ.
void RecordTableModel::replaceRecord(int row, EntryRecord record)
{
    m_records[row] = std::move(record);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void RecordTableModel::removeRecords(QList<int> rows)
{
    // Descending order without repeats is what both removal paths rely on. Rows {2, 7, 3, 7, 6}
    // become 7, 6, 3, 2 and then the ranges 6-7 and 2-3.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<std::pair<int, int>> ranges; // first and last row, the last range first
    for (qsizetype i = 0; i < rows.size();) {
        const int last = rows[i];
        int first = last;
        // Extends the range downwards while the numbers are adjacent. It also advances i, which is
        // why the outer loop has no step of its own.
        for (++i; i < rows.size() && rows[i] == first - 1; ++i)
            first = rows[i];
        Q_ASSERT(first >= 0 && last < m_records.size());
        ranges.append({first, last});
    }
    // Each removal moves every row behind it: scattered rows of a long list go in one pass instead.
    if (ranges.size() > maxRangesRemovedApart) {
        removeInOnePass(rows);
        return;
    }
    for (const auto &[first, last] : ranges) {
        beginRemoveRows({}, first, last);
        m_records.remove(first, last - first + 1);
        endRemoveRows();
    }
}

// Walks the rows to remove backwards, thus ascending, alongside the records. A repeated number
// would stop the iterator for good, since its row has already gone by, so the rows must be
// distinct.
void RecordTableModel::removeInOnePass(const QList<int> &descendingRows)
{
    beginResetModel();
    QList<EntryRecord> kept;
    kept.reserve(m_records.size() - descendingRows.size());
    auto removed = descendingRows.crbegin();
    for (int row = 0; row < m_records.size(); ++row) {
        if (removed != descendingRows.crend() && *removed == row)
            ++removed;
        else
            kept.append(std::move(m_records[row]));
    }
    m_records = std::move(kept);
    endResetModel();
}

void RecordTableModel::clear()
{
    setRecords({});
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    // Also turns away indexes of another model or beyond the current rows, so the lookup below
    // stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const EntryRecord &record = m_records[index.row()];
    switch (role) {
    case Qt::DisplayRole: {
        if (index.column() == 0)
            return record.Caption;
        // Column 3 reads sub-item 2. A record with fewer sub-items gives an empty cell.
        const QString value = record.SubItems.value(index.column() - 1);
        // The match is on the stored text, and only in password columns: the same text elsewhere
        // is shown as it is.
        if (m_passwordColumns.contains(index.column()) && m_undecryptable.contains(value))
            return undecryptableText.toString();
        return value;
    }
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(imageIcon(record.ImageIndex)) : QVariant();
    default:
        return {};
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size())
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// Asks the provider once per number and keeps even a null icon, because views request decorations
// on every repaint.
QIcon RecordTableModel::imageIcon(int number) const
{
    const auto cached = m_iconCache.constFind(number);
    if (cached != m_iconCache.constEnd())
        return *cached;
    const QIcon icon = m_icons ? m_icons(number) : QIcon();
    m_iconCache.insert(number, icon);
    return icon;
}

} // namespace vantrel
