#include "string_block.h"

#include <algorithm>

namespace vantrel {

QStringList stringsInOneBlock(std::span<const QStringView> fields, qsizetype capacity)
{
    QStringList strings;
    strings.reserve(std::max(capacity, qsizetype(fields.size())));
    if (fields.empty())
        return strings;
    qsizetype total = 0;
    for (const QStringView field : fields)
        total += field.size() + 1;
    // A character to spare: a block of no characters, one empty field's, would be no allocation.
    QString block(total, Qt::Uninitialized);
    QStringPrivate &shared = block.data_ptr();
    // The block is this function's alone until it returns: its count is set once, for itself and
    // every string, rather than raised atomically a string at a time.
    shared.d_ptr()->ref_.storeRelaxed(int(fields.size()) + 1);
    char16_t *at = shared.data();
    for (const QStringView field : fields) {
        std::copy(field.utf16(), field.utf16() + field.size(), at);
        at[field.size()] = u'\0';
        strings.append(QString(QStringPrivate(shared.d_ptr(), at, field.size())));
        at += field.size() + 1;
    }
    return strings;
}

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
    // As above: a character to spare, and the block this function's alone until it returns. Null
    // fields alone need none.
    QString block;
    QStringPrivate &shared = block.data_ptr();
    if (strings > 0) {
        block = QString(total, Qt::Uninitialized);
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

QStringList stringsInOneBlock(std::initializer_list<QStringView> fields, qsizetype capacity)
{
    return stringsInOneBlock(std::span<const QStringView>(fields.begin(), fields.size()), capacity);
}

} // namespace vantrel
