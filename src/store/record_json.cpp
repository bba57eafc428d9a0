#include "record_json.h"

#include "account_tree.h"
#include "field_keys.h"
#include "store_error.h"
#include "texts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace vantrel {

namespace {

// Whether the JSON text escapes half of a surrogate pair alone ("\\ud800"): Qt's parser reads
// that as "?", which would be stored in place of the text meant.
bool escapesLoneSurrogate(QByteArrayView json)
{
    const auto surrogateAt = [&json](qsizetype at) -> int {
        if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u')
            return 0;
        bool ok = false;
        const uint unit = QByteArray(json.sliced(at + 2, 4).data(), 4).toUInt(&ok, 16);
        if (!ok || unit < 0xD800 || unit > 0xDFFF)
            return 0;
        return unit < 0xDC00 ? 1 : 2; // 1: high half, 2: low half
    };
    for (qsizetype i = 0; i < json.size(); ++i) {
        if (json[i] != '\\')
            continue;
        const int half = surrogateAt(i);
        if (half == 2 || (half == 1 && surrogateAt(i + 6) != 2))
            return true;
        i += half == 1 ? 11 : 1; // past the pair, or past the escaped character
    }
    return false;
}

} // namespace

RecordEditors recordEditorsFromJson(EntryType type, QByteArrayView json)
{
    // Qt's parser reads broken UTF-8 as U+FFFD, which would be stored in place of the text meant.
    if (!json.isValidUtf8())
        throw StoreError(Texts::tr("the record is not UTF-8 text"));
    if (escapesLoneSurrogate(json))
        throw StoreError(Texts::tr("the record escapes half of a surrogate pair alone, which is no text"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        throw StoreError(Texts::tr("the record is no JSON: %1 at byte %2")
                             .arg(error.errorString(), QString::number(error.offset)));
    if (!document.isObject())
        throw StoreError(Texts::tr("the record is JSON, but no object of keys and values"));
    const QJsonObject object = document.object();
    const QList<FieldKey> &keys = recordKeys(type);
    QStringList values(keys.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto key =
            std::find_if(keys.cbegin(), keys.cend(), [&](const FieldKey &k) { return k.key == it.key(); });
        if (key == keys.cend())
            throw StoreError(Texts::tr("a record of this entry has no key \"%1\"").arg(it.key()));
        if (!it.value().isString())
            throw StoreError(Texts::tr("the value of \"%1\" is no string").arg(it.key()));
        values[key - keys.cbegin()] = it.value().toString();
    }
    RecordEditors editors;
    if (values.isEmpty())
        throw StoreError(Texts::tr("an entry of this type holds no records"));
    const QString caption = values.takeFirst();
    editors.choice = type == EntryType::General ? nameChoiceFor(caption) : NameChoice::Custom;
    if (editors.choice == NameChoice::Custom)
        editors.name = caption;
    editors.fields = values;
    return editors;
}

} // namespace vantrel
