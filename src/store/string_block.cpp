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
    char16_t *at = shared.data();
    for (const QStringView field : fields) {
        std::copy(field.utf16(), field.utf16() + field.size(), at);
        at[field.size()] = u'\0';
        shared.d_ptr()->ref();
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
