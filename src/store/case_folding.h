// Case folding for searches, as QString::toCaseFolded gives it, without its per-character table
// look-ups for the text most values are: ASCII and CJK.
#pragma once

#include <QString>

namespace vantrel {

QString caseFolded(const QString &text);

} // namespace vantrel
