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
    QString block(total - 1, Qt::Uninitialized);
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

QStringList stringsInOneBlock(std::initializer_list<QStringView> fields, qsizetype capacity)
{
    return stringsInOneBlock(std::span<const QStringView>(fields.begin(), fields.size()), capacity);
}

} // namespace vantrel
