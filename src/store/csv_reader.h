// RFC 4180 text as records of fields: commas between fields, a line break (CR LF, LF or a lone CR)
// after each record, and double quotes around a field that holds commas, quotes (doubled) or line
// breaks. Plain text in, records out: no I/O.
#pragma once

#include <QList>
#include <QStringList>
#include <optional>

namespace vantrel {

struct CsvRecord
{
    QStringList fields;
    qsizetype line = 0; // where the record begins, from 1
    bool operator==(const CsvRecord &) const = default;
};

struct CsvText
{
    QList<CsvRecord> records;
    // Set when a quoted field runs to the end of the text: everything after its opening quote would
    // otherwise be taken for one field.
    std::optional<qsizetype> unclosedQuoteLine;
};

// An empty line is a record of one empty field, as a spreadsheet shows it; a line break at the very
// end adds no record. A quote inside an unquoted field, or after a closing quote, is taken as text.
CsvText parseCsv(QStringView text);

} // namespace vantrel
