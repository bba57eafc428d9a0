// Strings that share one allocation: how rows of many short fields are built.
#pragma once

#include <QStringList>
#include <span>

namespace vantrel {

// Copies of fields as strings that share one block, so that a table costs one allocation for its
// text rather than one a field. fields holds the rows one after another, fieldsPerRow fields each;
// each row's list has room for capacity strings. Each string holds a reference to the block and is
// followed by the NUL a string keeps after its text; a change to one copies it out first and leaves
// the others as they are. A null field gives a null string, which holds nothing of the block.
QList<QStringList> rowsInOneBlock(std::span<const QStringView> fields, qsizetype fieldsPerRow,
                                  qsizetype capacity);

} // namespace vantrel
