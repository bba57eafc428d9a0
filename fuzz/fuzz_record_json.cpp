// Fuzzes the record a JSON object gives (add-record's standard input): it is refused with a reason
// or fills exactly the record's fields, and never stores text it did not get.
#include "account_tree.h"
#include "field_keys.h"
#include "fuzz_require.h"
#include "record_json.h"
#include "store_error.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vantrel;
    const QByteArrayView json(data, qsizetype(size));
    for (const EntryType type : {EntryType::General, EntryType::Bank, EntryType::Trade}) {
        RecordEditors editors;
        try {
            editors = recordEditorsFromJson(type, json);
        } catch (const StoreError &error) {
            require(!error.message().isEmpty());
            continue;
        }
        require(json.isValidUtf8());
        require(editors.fields.size() == recordKeys(type).size() - 1);
        // A replacement character comes only from the input: as itself or as an escape.
        const bool replacementGiven = QString::fromUtf8(json).contains(QChar::ReplacementCharacter) ||
                                      json.toByteArray().toLower().contains("\\ufffd");
        if (!replacementGiven) {
            require(!editors.name.contains(QChar::ReplacementCharacter));
            for (const QString &field : editors.fields)
                require(!field.contains(QChar::ReplacementCharacter));
        }
    }
    return 0;
}
