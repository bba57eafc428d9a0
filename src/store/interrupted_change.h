// What a program does first on a data folder: finish or undo a change of many files that was cut
// off, and remove what staging left behind.
#pragma once

#include <QStringList>

namespace vantrel {

// Where a change of many files in the program folder appPath stages what it brings, and keeps the
// record of what it is about to do (ChangeStep paths are relative to appPath).
QString changeStagingFolder(const QString &appPath);
QString changeRecordPath(const QString &appPath);

// Before anything in the program folder appPath is read, and only while this process holds the
// folder's lock (nothing is touched otherwise): a change cut off after its commit point is
// finished, one cut off before it is undone by removing its staging, and the temporaries of cut
// off writes and backups are removed. Returns one line for each thing it did. Throws StoreError
// when a change cannot be finished.
QStringList resolveInterruptedChange(const QString &appPath);

} // namespace vantrel
