// "----" account lists: the import of two-field and three-field lines into general rows, and the
// export line of a general row; plain text functions and the files they are read from and written to.
#pragma once

#include "entry_content.h"

namespace vantrel {

inline constexpr QStringView accountSeparator = u"----";

// Account and password; or account, password and name.
enum class ImportFormat
{
    TwoField,
    ThreeField
};

struct ImportedAccounts
{
    bool hadLines = false; // false for an empty text: the import then does nothing at all
    QList<EntryRecord> records;
};

// The general rows of every line of the text that holds a separator, in text order. Fields are
// split at the leftmost separator and nothing is trimmed. A three-field line with a single
// separator has no password-to-name boundary: the text after it is the password, and the name is
// empty.
ImportedAccounts importAccounts(QStringView text, ImportFormat format);
// The same from a file read by its mark or, without one, as the GBK or UTF-8 its content shows.
// Throws "Cannot open file".
ImportedAccounts importAccountFile(const QString &path, ImportFormat format);

// Account, password and other column of a general row, joined by the separator.
QString exportLine(const EntryRecord &record);
// The bytes of an export file: the lines, each followed by CR LF, in the ANSI code page or, when it
// cannot hold them, as UTF-8 with its mark.
QByteArray accountFileBytes(const QStringList &lines);
// Writes those bytes. The file holds passwords in the clear, so only its owner may read it.
// Throws "Cannot create file".
void writeAccountFile(const QString &path, const QStringList &lines);

} // namespace vantrel
