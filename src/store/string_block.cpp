#include "string_block.h"

#include <algorithm>

namespace vantrel {

QList<QStringList> rowsInOneBlock(std::span<const QStringView> fields, qsizetype fieldsPerRow,
                                  qsizetype capacity)
{
    QList<QStringList> rows;
    rows.reserve(qsizetype(fields.size()) / fieldsPerRow);
    qsizetype total = 0, strings = 0;
    for (const QStringView field : fields) {
        if (!field.isNull()) {
            total += field.size() + 1;
            ++strings;
        }
    }
    // A character to spare: a block of no characters, one empty field's, would be no allocation.
    // Null fields alone need none.
    QString block;
    QStringPrivate &shared = block.data_ptr();
    if (strings > 0) {
        block = QString(total, Qt::Uninitialized);
        // The block is this function's alone until it returns: its count is set once, for itself
        // and every string, rather than raised atomically a string at a time.
        shared.d_ptr()->ref_.storeRelaxed(int(strings) + 1);
    }
    char16_t *at = shared.data();
    for (size_t first = 0; first + size_t(fieldsPerRow) <= fields.size(); first += size_t(fieldsPerRow)) {
        QStringList &row = rows.emplace_back();
        row.reserve(std::max(capacity, fieldsPerRow));
        for (const QStringView field : fields.subspan(first, size_t(fieldsPerRow))) {
            if (field.isNull()) {
                row.append(QString());
                continue;
            }
            std::copy(field.utf16(), field.utf16() + field.size(), at);
            at[field.size()] = u'\0';
            row.append(QString(QStringPrivate(shared.d_ptr(), at, field.size())));
            at += field.size() + 1;
        }
    }
    return rows;
}

} // namespace vantrel
