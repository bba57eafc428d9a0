// A change of many files with one commit point, the way a database journals a transaction: all
// that is new is staged first, then an intent record naming every step is written in one atomic
// replace (the commit point), then the steps run and the record is removed. A start that finds a
// record runs the steps not yet done, so a change cut off after its commit point is finished.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

// Paths are relative to the folder the change is made in.
struct ChangeStep
{
    enum class Kind
    {
        Rename, // from is moved to to
        Link    // from is given the new name to as well; to must not exist before
    };
    Kind kind = Kind::Rename;
    QString from;
    QString to;
    bool operator==(const ChangeStep &) const = default;
};

// Writes the record at recordPath, runs the steps in folder and removes the record. Throws
// StoreError: before the commit point nothing was changed; after it the steps done are undone
// where they can be, and a record that could not be undone is left for finishChange.
void commitChange(const QString &recordPath, const QString &folder, const QList<ChangeStep> &steps);

// Runs what a change left undone when the record at recordPath is there, and removes the record.
// False when there is none. Throws StoreError when a step fails or the record is damaged.
bool finishChange(const QString &recordPath, const QString &folder);

// The record's form, apart for the tests: one line a step, "rename" or "link", from and to,
// separated by tabs, in UTF-8. Parsing gives nothing for a damaged record or one with a path that
// is not a plain one inside the folder.
QByteArray changeRecord(const QList<ChangeStep> &steps);
std::optional<QList<ChangeStep>> parseChangeRecord(QByteArrayView record);

} // namespace vantrel
