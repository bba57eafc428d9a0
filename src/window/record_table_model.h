// The rows of one record list (ListView1, ListView2, ListView3): a table of EntryRecords, the
// caption first and the sub-items after it, read-only in the view.
#pragma once

#include "entry_content.h"
#include "undecryptable_text.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <functional>

namespace vantrel {

class RecordTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    using IconProvider = std::function<QIcon(int imageNumber)>;

    // One column per header: the caption's, then one per sub-item.
    RecordTableModel(QStringList headers, IconProvider icons, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(RecordTableModel)

    // The columns that hold passwords, and the stored values of the records to come that cannot be
    // decrypted: those show undecryptableText, while the records keep them as stored.
    void setPasswordColumns(QList<int> columns) { m_passwordColumns = std::move(columns); }
    void setUndecryptable(QSet<QString> values) { m_undecryptable = std::move(values); }

    const QList<EntryRecord> &records() const { return m_records; }
    const EntryRecord &record(int row) const { return m_records.at(row); }

    // Replaces every row, as one reset.
    void setRecords(QList<EntryRecord> &&records);
    // Adds a batch at the end as one insertion, so a long list can be filled in few steps.
    void appendRecords(QList<EntryRecord> &&batch);
    // row may be rowCount() to append.
    void insertRecord(int row, EntryRecord record);
    void replaceRecord(int row, EntryRecord record);
    // Removes the given rows, in any order and with repeats: one removal per contiguous range, the
    // last range first so that the rows still to go keep their numbers; past
    // maxRangesRemovedApart ranges, one reset.
    void removeRecords(QList<int> rows);
    static constexpr qsizetype maxRangesRemovedApart = 64;
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void removeInOnePass(const QList<int> &descendingRows);
    QIcon imageIcon(int number) const;

    QStringList m_headers;
    IconProvider m_icons;
    QList<EntryRecord> m_records;
    mutable QHash<int, QIcon> m_iconCache;
    QList<int> m_passwordColumns;
    QSet<QString> m_undecryptable;
};

} // namespace vantrel
