// Fuzzes the save of a list after edits: each version of the list, saved with the rows the save of
// the version before wrote, makes the bytes of a whole save of the same records, whatever they hold
// (characters the code page lacks, quotes, blanks, breaks, markers of a stored form).
#include "entry_content.h"
#include "fuzz_require.h"
#include "store_error.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

using namespace vantrel;

// Lines of general records, fields apart by tabs: name, account, other; a line "--" ends a
// version. The password stays empty, so that the two saves encrypt nothing and must agree.
QList<QList<EntryRecord>> versionsIn(const QString &text)
{
    QList<QList<EntryRecord>> versions(1);
    for (const QString &line : text.split(u'\n')) {
        if (line == u"--") {
            versions.emplaceBack();
            continue;
        }
        const QStringList fields = line.split(u'\t');
        versions.back().append(
            {fields.value(0), imageOf(EntryType::General), {fields.value(1), QString(), fields.value(2)}});
    }
    return versions;
}

std::optional<QByteArray> bytesOf(const EntryStore &store, const QList<EntryRecord> &records,
                                  WrittenRows *rows)
{
    try {
        return store.listFileBytes(EntryType::General, records, {}, {}, rows);
    } catch (const StoreError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Catalogue catalogue(QStringLiteral("/nonexistent/vantrel"), Catalogue::Use::ReadOnly);
    static const ProtectedValues protection(QStringLiteral("/nonexistent/keys"));
    static const EntryStore store(catalogue, protection);
    WrittenRows rows;
    for (const QList<EntryRecord> &records :
         versionsIn(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)))) {
        const std::optional<QByteArray> withRows = bytesOf(store, records, &rows);
        require(withRows == bytesOf(store, records, nullptr));
        require(!withRows || rows.records.isEmpty() || rows.bytes == *withRows);
    }
    return 0;
}
