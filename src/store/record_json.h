// A record given as a JSON object, keys named as show prints them: the add-record input of
// vantrel-cli, text from outside.
#pragma once

#include "record_rules.h"

#include <QByteArrayView>

namespace vantrel {

// The editors a record of an entry of this type is made from. Throws StoreError saying what is
// wrong: not UTF-8, no JSON object, a key the record does not have, a value that is no string.
RecordEditors recordEditorsFromJson(EntryType type, QByteArrayView json);

} // namespace vantrel
