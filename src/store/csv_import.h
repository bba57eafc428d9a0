// Moving in from other password managers: their CSV exports, told apart by the header row, become
// new groups of entries. Vantrel's own export comes back as the entries it was made from; any other
// row becomes a record of one general entry per group. Plain text in, a plan of new groups out.
#pragma once

#include "new_groups.h"

namespace vantrel {

// The programs whose exports are read, by their header rows.
enum class CsvSource
{
    Vantrel,   // vantrel-cli export-csv: Group,Title,Username,Password,URL,Notes
    KeePassXC, // the same and TOTP,Icon,Last Modified,Created
    Bitwarden,
    Chrome, // Chrome and Edge, with or without their note column
    Firefox
};

struct CsvImportPlan
{
    CsvSource source = CsvSource::Vantrel;
    QList<NewGroup> groups;
    qsizetype rowCount = 0; // the file's rows after the header that were read into the groups
    // A line for each row that could not be stored, with its row number (the header is row 1).
    QStringList leftOut;
};

// What stands for a line break in a field that cannot hold one.
inline constexpr QStringView lineBreakMark = u" ↵ ";

// Reads the text of an export into new groups whose names, and those of their entries, are made
// unique against tree, the sections of catalogue and each other. Rows that name no group go into
// defaultGroup. Throws StoreError for a header of no known program (naming the known ones) or a quote that is
// never closed.
CsvImportPlan planCsvImport(QStringView text, const AccountTree &tree, const IniDocument &catalogue,
                            const QString &defaultGroup);

// The file read by its byte-order mark or, without one, as the UTF-8 or GBK its content shows.
// Throws "Cannot open file" and what planCsvImport throws.
CsvImportPlan planCsvImportFile(const QString &path, const AccountTree &tree, const IniDocument &catalogue,
                                const QString &defaultGroup);

// The name a program is known by in messages.
QString sourceName(CsvSource source);

} // namespace vantrel
