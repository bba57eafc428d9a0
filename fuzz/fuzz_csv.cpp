// Fuzzes the CSV reader and the import plan: records written back with every field quoted read
// back the same, and a plan made from any rows under any known header names only groups and
// entries that the store accepts, accounting for every row.
#include "csv_import.h"
#include "csv_reader.h"
#include "fuzz_require.h"
#include "ini_document.h"
#include "name_rules.h"
#include "store_error.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace vantrel;

QString quotedAgain(const QList<CsvRecord> &records)
{
    QString text;
    for (const CsvRecord &record : records) {
        QStringList fields;
        for (QString field : record.fields)
            fields << u'"' + field.replace(u'"', u"\"\""_qs) + u'"';
        text += fields.join(u',') + u"\r\n"_qs;
    }
    return text;
}

// The header rows the import knows, the first byte of the input choosing one (or none).
const QStringList headers = {
    u"Group,Title,Username,Password,URL,Notes\r\n"_qs,
    u"Group,Title,Username,Password,URL,Notes,TOTP,Icon,Last Modified,Created\r\n"_qs,
    u"folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\r\n"_qs,
    u"name,url,username,password,note\r\n"_qs,
    u"url,username,password,httpRealm,formActionOrigin,guid,timeCreated,timeLastUsed,timePasswordChanged\r\n"_qs,
};

void checkPlan(const QString &text)
{
    const AccountTree empty;
    CsvImportPlan plan;
    try {
        plan = planCsvImport(text, empty, IniDocument(), u"导入"_qs);
    } catch (const StoreError &) {
        return; // an unknown header or an unclosed quote: refused as a whole
    }
    QStringList names;
    qsizetype records = 0;
    for (const NewGroup &group : plan.groups) {
        names << group.name;
        for (const NewEntry &entry : group.entries) {
            names << entry.name;
            records += entry.content.records.size();
        }
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        require(checkName(empty, IniDocument(), names[i]) == NameCheck::Accepted);
        for (qsizetype j = 0; j < i; ++j)
            require(!sameName(names[i], names[j]));
    }
    // Every row after the header is imported, listed as left out, or blank.
    const qsizetype rows = parseCsv(text).records.size() - 1;
    require(plan.rowCount + plan.leftOut.size() <= rows);
    require(plan.rowCount >= records || plan.source == CsvSource::Vantrel);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const CsvText parsed = parseCsv(text);
    qsizetype line = 0;
    for (const CsvRecord &record : parsed.records) {
        require(record.line > line && !record.fields.isEmpty());
        line = record.line;
    }
    if (!parsed.unclosedQuoteLine) {
        const CsvText again = parseCsv(quotedAgain(parsed.records));
        require(!again.unclosedQuoteLine && again.records.size() == parsed.records.size());
        for (qsizetype i = 0; i < parsed.records.size(); ++i)
            require(again.records[i].fields == parsed.records[i].fields);
    }
    const qsizetype choice = data[0] % (headers.size() + 1);
    checkPlan(choice < headers.size() ? headers[choice] + text : text);
    return 0;
}
