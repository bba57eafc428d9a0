// The names the store gives sections and keys of the catalogue, spelled once.
#pragma once

#include <QString>

namespace vantrel::CatalogueKey {

// The section that lists the groups, as keys "0" to "n-1".
inline const QString GroupBy = QStringLiteral("GroupBy");
// The section of the data-file counter, and its key.
inline const QString Global = QStringLiteral("Global");
inline const QString Sign = QStringLiteral("sign");
// Keys of an entry's section: its type, and where its list file and memo file are.
inline const QString Img = QStringLiteral("Img");
inline const QString List = QStringLiteral("List");
inline const QString Memo = QStringLiteral("Memo");

} // namespace vantrel::CatalogueKey
