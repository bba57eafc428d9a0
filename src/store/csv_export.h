// The CSV file other password managers import: KeePassXC's column layout ("Group", "Title",
// "Username", "Password", "URL", "Notes"), every field quoted as RFC 4180 allows, UTF-8.
#pragma once

#include "entry_content.h"

namespace vantrel {

struct CsvLogin
{
    QString group, title, username, password, url, notes;
    bool operator==(const CsvLogin &) const = default;
};

// One row for each login of a site entry that holds anything and for each record of a list
// entry; the fields without a column of their own go to Notes as "key: value" lines, the memo
// after them. An entry with no such row, or of no known type, still gives one, so that no entry is
// left out.
QList<CsvLogin> entryLogins(const QString &group, const QString &entry, std::optional<EntryType> type,
                            const EntryContent &content);

// The reverse of entryLogins for the rows from first on: the entry whose rows they begin with, if
// one gives exactly those rows. Rows that another program wrote, or edited by hand, may have none.
// Where the rows do not tell the type (a login of account and password alone), it is the first
// of site, general, bank and trade that gives them: the same rows either way, and a site's logins
// have fixed titles that a record rarely has.
struct EntryOfLogins
{
    QString name;
    EntryType type = EntryType::General;
    EntryContent content;
    qsizetype rowCount = 0;
};
std::optional<EntryOfLogins> leadingEntry(const QList<CsvLogin> &rows, qsizetype first);

// The names of the columns, as the header row gives them.
const QStringList &csvColumns();

// The header row, then the rows; records end with CR LF.
QByteArray csvBytes(const QList<CsvLogin> &rows);

// Written private to its owner: it holds passwords in the clear. Throws "Cannot create file".
void writeCsvFile(const QString &path, const QList<CsvLogin> &rows);

} // namespace vantrel
