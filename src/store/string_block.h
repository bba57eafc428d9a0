// Strings that share one allocation: how rows of many short fields are built.
#pragma once

#include <QStringList>
#include <initializer_list>
#include <span>

namespace vantrel {

// Copies of fields as strings that share one block, so that a row costs one allocation rather
// than one a field. Each string holds a reference to the block and is followed by the NUL a string
// keeps after its text; a change to one copies it out first and leaves the others as they are.
// The list has room for capacity strings.
QStringList stringsInOneBlock(std::span<const QStringView> fields, qsizetype capacity);
QStringList stringsInOneBlock(std::initializer_list<QStringView> fields, qsizetype capacity);
// The same for the rows of a whole table, in one block for all of them: fields holds the rows one
// after another, fieldsPerRow fields each. A null field gives a null string, which holds nothing
// of the block.
QList<QStringList> rowsInOneBlock(std::span<const QStringView> fields, qsizetype fieldsPerRow,
                                  qsizetype capacity);

} // namespace vantrel
