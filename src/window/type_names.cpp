/*
 * Maps an entry type to its Chinese name; a value outside the four cases gives a null string.
 */
#include "type_names.h"

namespace vantrel {

QString typeName(EntryType type)
{
    switch (type) {
    case EntryType::Site:
        return QStringLiteral("站点类");
    case EntryType::Bank:
        return QStringLiteral("银行类");
    case EntryType::General:
        return QStringLiteral("普通类");
    case EntryType::Trade:
        return QStringLiteral("交易类");
    }
    return {};
}

} // namespace vantrel
