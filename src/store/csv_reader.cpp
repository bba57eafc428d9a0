/*
 * Splits the text in one forward pass over a single index. Each turn of the outer loop builds a
 * record, and each turn of the inner one reads a field and then looks at what stopped it: a comma
 * leads on to the next field, a line break or the end of the text closes the record.
 */
#include "csv_reader.h"

namespace vantrel {

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Past the line break at i: CR LF counts as one.
qsizetype afterLineBreak(QStringView text, qsizetype i)
{
    return text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? i + 2 : i + 1;
}

} // namespace

CsvText parseCsv(QStringView text)
{
    CsvText parsed;
    qsizetype line = 1;
    qsizetype i = 0;
    while (i < text.size()) {
        CsvRecord record;
        record.line = line;
        QString field;
        bool recordEnded = false;
        while (!recordEnded) {
            if (i < text.size() && text[i] == u'"' && field.isEmpty()) {
                // A quoted field: up to the quote that is not doubled.
                const qsizetype opened = line;
                ++i;
                for (;;) {
                    if (i == text.size()) {
                        // The record being read is dropped; those completed before it stay in the
                        // result.
                        parsed.unclosedQuoteLine = opened;
                        return parsed;
                    }
                    if (text[i] == u'"') {
                        if (i + 1 < text.size() && text[i + 1] == u'"') {
                            field += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (isLineBreak(text[i])) {
                        const qsizetype next = afterLineBreak(text, i);
                        // Kept as written: CR LF adds two characters but counts as one line.
                        field += text.sliced(i, next - i);
                        i = next;
                        ++line;
                        continue;
                    }
                    field += text[i++];
                }
            }
            // Unquoted text, or what stands after a closing quote, up to a comma or a line break.
            while (i < text.size() && text[i] != u',' && !isLineBreak(text[i]))
                field += text[i++];
            // Leaves field empty, which the test for an opening quote relies on.
            record.fields.append(std::exchange(field, QString()));
            if (i < text.size() && text[i] == u',') {
                ++i;
                // Also at the end of the text, so "a," gives two fields, the second empty.
                continue;
            }
            if (i < text.size()) {
                i = afterLineBreak(text, i);
                ++line;
            }
            recordEnded = true;
        }
        parsed.records.append(std::move(record));
    }
    return parsed;
}

} // namespace vantrel
