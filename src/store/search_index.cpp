/*
 * Keeps the searchable text of the account tree in memory and answers queries by scanning it.
 * Reading a node gathers its values into one text with a record of where each starts, then folds
 * that text; a search scans the folded text and maps a match back to its value and original
 * spelling. build fills the index from nothing, while refresh first matches the items to the new
 * node list and then reads again those whose sources changed. The items and the node list must
 * stay parallel, since positions in one are used in the other.
 */
#include "search_index.h"

#include "case_folding.h"
#include "catalogue_keys.h"
#include "field_keys.h"
#include "store_error.h"
#include "text_file.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace vantrel {

namespace {

// Marks the end of each value in an item's text; no query holds it, so no match spans two values.
constexpr QChar valueEnd = QChar(u'\0');

// The catalogue as it is now; one that cannot be read gives nothing but names until it can.
const IniDocument &documentOf(const Catalogue &catalogue)
{
    // Static, so that the reference handed back outlives the call.
    static const IniDocument unreadable;
    try {
        return catalogue.configIni().document();
    } catch (const StoreError &) {
        return unreadable;
    }
}

// A group and an entry of the same name share a key, which is why takeNodes also compares the
// entry names before it reuses an item.
QString keyOf(const ListedNode &node)
{
    return node.entry.isEmpty() ? node.group : node.entry;
}

} // namespace

QList<ListedNode> listNodes(const AccountTree &tree)
{
    QList<ListedNode> nodes;
    nodes.reserve(tree.nodeCount());
    tree.forEachNode([&nodes](const TreeNode &node) {
        if (node.level() == 0)
            nodes.append({node.name(), QString(), std::nullopt});
        else
            nodes.append({node.parent()->name(), node.name(), node.entryType()});
    });
    return nodes;
}

// One node's searchable values, one after another in one text, and the same text folded.
struct SearchIndex::Item
{
    struct Value
    {
        HitField field;
        QString key;
        int record = -1;
        qsizetype start = 0, foldedStart = 0;
    };

    ListedNode node;
    // What the catalogue says of the entry that the index uses: the plain site values, then the
    // stored "List" and "Memo".
    QStringList catalogueValues;
    QString listPath, memoPath;
    FileIdentity list, memo;
    QString text, folded;
    std::vector<Value> values;

    // Empty values are left out. The start is the text's length before the value is appended:
    // after "Bank" and its end mark the next value starts at 5. foldedStart stays 0 until fold
    // sets it.
    void add(HitField field, const QString &key, QStringView value, int record = -1)
    {
        if (value.isEmpty())
            return;
        values.push_back({field, key, record, text.size(), 0});
        text += value;
        text += valueEnd;
    }

    QStringView valueText(const Value &value) const
    {
        return QStringView(text).sliced(value.start, text.indexOf(valueEnd, value.start) - value.start);
    }

    // Folds the text once; value by value only where folding changed a length.
    void fold()
    {
        folded = caseFolded(text);
        if (folded.size() == text.size()) {
            for (Value &value : values)
                value.foldedStart = value.start;
            return;
        }
        // A longer or shorter value shifts all that follow: if a first value of six characters
        // folds to seven, the second starts at 7 in text but at 8 in folded.
        folded.clear();
        for (Value &value : values) {
            value.foldedStart = folded.size();
            folded += caseFolded(valueText(value).toString());
            folded += valueEnd;
        }
    }

    SearchHit hit(const Value &value) const
    {
        return {node.group,  node.entry, node.type, value.field, value.key, valueText(value).toString(),
                value.record};
    }
};

SearchIndex::SearchIndex(const QString &appFolder) : m_catalogue(appFolder, Catalogue::Use::ReadOnly) {}

SearchIndex::~SearchIndex() = default;

void SearchIndex::build(const QList<ListedNode> &nodes, const Progress &progress)
{
    // Taken before the catalogue is read: a change made in between then differs from this
    // identity, and the next refresh notices it.
    m_catalogueIdentity = fileIdentity(m_catalogue.configFilePath());
    const IniDocument &catalogue = documentOf(m_catalogue);
    m_items.clear();
    m_items.reserve(nodes.size());
    for (const ListedNode &node : nodes) {
        m_items.push_back(readItem(node, catalogue));
        if (progress && !progress(qsizetype(m_items.size()), nodes.size()))
            break;
    }
    // What was not read yet is read by the next refresh.
    m_nodes = nodes.first(qsizetype(m_items.size()));
}

void SearchIndex::refresh(const QList<ListedNode> &nodes)
{
    const FileIdentity now = fileIdentity(m_catalogue.configFilePath());
    const bool catalogueChanged = now != m_catalogueIdentity;
    m_catalogueIdentity = now;
    const IniDocument &catalogue = documentOf(m_catalogue);
    // Runs before the loop because reused items may still be out of date; the loop then checks
    // them against their files.
    if (nodes != m_nodes)
        takeNodes(nodes, catalogue);
    for (Item &item : m_items) {
        if (!isCurrent(item, catalogue, catalogueChanged))
            item = readItem(item.node, catalogue);
    }
}

// Keeps what was read of nodes that are still there, wherever they are now; reads the new ones.
void SearchIndex::takeNodes(const QList<ListedNode> &nodes, const IniDocument &catalogue)
{
    QHash<QString, qsizetype> known;
    known.reserve(m_nodes.size());
    for (qsizetype i = 0; i < m_nodes.size(); ++i)
        known.insert(keyOf(m_nodes[i]), i);
    std::vector<Item> items;
    items.reserve(nodes.size());
    for (const ListedNode &node : nodes) {
        const auto old = known.constFind(keyOf(node));
        if (old != known.constEnd()) {
            Item &item = m_items[size_t(*old)];
            // An item is moved out at most once: a second node with the same key finds nothing
            // here and is read anew.
            known.erase(old);
            if (item.node.type == node.type && item.node.entry == node.entry) {
                // An entry's group is not part of its searchable text, so a move to another group
                // needs no new reading or folding.
                item.node.group = node.group;
                items.push_back(std::move(item));
                continue;
            }
        }
        items.push_back(readItem(node, catalogue));
    }
    m_items = std::move(items);
    m_nodes = nodes;
}

bool SearchIndex::isCurrent(const Item &item, const IniDocument &catalogue, bool catalogueChanged) const
{
    // A group's only value is its name, and a renamed group has another key, so takeNodes has
    // already read it anew.
    if (item.node.entry.isEmpty())
        return true;
    if (catalogueChanged && catalogueValues(item.node, catalogue) != item.catalogueValues)
        return false;
    return (item.listPath.isEmpty() || fileIdentity(item.listPath) == item.list) &&
           (item.memoPath.isEmpty() || fileIdentity(item.memoPath) == item.memo);
}

// The order is relied on by readItem: with two plain site fields the list holds those at 0 and 1,
// the list path at 2 and the memo path at 3. Other types have just the last two.
QStringList SearchIndex::catalogueValues(const ListedNode &node, const IniDocument &catalogue)
{
    QStringList values;
    if (node.type == EntryType::Site) {
        for (const FieldKey &key : siteFieldKeys()) {
            if (!key.isProtected)
                values.append(catalogue.ReadString(node.entry, key.key, QString()));
        }
    }
    values.append(catalogue.ReadString(node.entry, CatalogueKey::List, QString()));
    values.append(catalogue.ReadString(node.entry, CatalogueKey::Memo, QString()));
    return values;
}

SearchIndex::Item SearchIndex::readItem(const ListedNode &node, const IniDocument &catalogue) const
{
    Item item;
    item.node = node;
    if (node.entry.isEmpty()) {
        item.add(HitField::GroupName, QString(), node.group);
        item.fold();
        return item;
    }
    item.add(HitField::EntryName, QString(), node.entry);
    item.catalogueValues = catalogueValues(node, catalogue);
    if (node.type == EntryType::Site) {
        // Counts the plain fields only, as catalogueValues has no place for protected ones: for
        // plain, protected, plain, k runs 0, 1, 2 while the values used are 0 and 1.
        qsizetype plain = 0;
        for (qsizetype k = 0; k < siteFieldKeys().size(); ++k) {
            if (!siteFieldKeys()[k].isProtected)
                item.add(HitField::SiteField, siteFieldKeys()[k].key, item.catalogueValues[plain++]);
        }
    }
    if (node.type && isListType(*node.type))
        item.listPath = m_catalogue.resolveStoredPath(item.catalogueValues[item.catalogueValues.size() - 2]);
    if (node.type)
        item.memoPath = m_catalogue.resolveStoredPath(item.catalogueValues.back());
    readRecords(item);
    readMemo(item);
    // Must come after the last add, since it sets the folded text and the offsets for all values
    // at once.
    item.fold();
    return item;
}

// A file that cannot be read now gives nothing; it is read again once it changes.
void SearchIndex::readRecords(Item &item) const
{
    if (item.listPath.isEmpty())
        return;
    item.list = fileIdentity(item.listPath);
    if (!item.list.exists)
        return;
    // The type is set here, because readItem resolves a list path only for an entry with a list
    // type.
    const QList<FieldKey> &keys = recordKeys(*item.node.type);
    QStringList names;
    for (const FieldKey &key : keys)
        names.append(key.key);
    // Counts sections, not values, so a record whose fields are all empty still moves the rows
    // after it on.
    int row = 0;
    try {
        const ProfileFile list(item.listPath);
        list.forEachSection(names, [&](const QString &, QStringList &&values) {
            for (qsizetype k = 0; k < keys.size(); ++k) {
                if (!keys[k].isProtected)
                    item.add(HitField::RecordField, keys[k].key, values[k], row);
            }
            ++row;
        });
    } catch (const StoreError &) {
        return;
    }
}

void SearchIndex::readMemo(Item &item) const
{
    if (item.memoPath.isEmpty())
        return;
    item.memo = fileIdentity(item.memoPath);
    if (!item.memo.exists)
        return;
    try {
        const DecodedText memo = readTextFile(item.memoPath);
        // Holds views, not copies, so the decoded memo has to outlive it.
        QSet<QStringView> seen;
        forEachLine(memo.text, [&](QStringView line) {
            if (!seen.contains(line)) {
                seen.insert(line);
                item.add(HitField::MemoLine, QString(), line);
            }
        });
    } catch (const StoreError &) {
        return;
    }
}

SearchResults SearchIndex::search(QStringView query, qsizetype limit) const
{
    SearchResults results;
    // The query goes through the same folding as the items, or the two would not compare equal.
    const QString needle = caseFolded(query.toString());
    if (needle.isEmpty())
        return results;
    for (const Item &item : m_items) {
        qsizetype from = 0;
        while ((from = item.folded.indexOf(needle, from)) >= 0) {
            // The value the match starts in; the next search starts after it, one hit per value.
            auto value =
                std::upper_bound(item.values.begin(), item.values.end(), from,
                                 [](qsizetype at, const Item::Value &v) { return at < v.foldedStart; });
            // upper_bound gives the first value that starts after the match: with starts 0, 5 and
            // 12, a match at 7 gives the third, and one step back is the second. The first start
            // is 0, so there is always a value to step back to.
            --value;
            // Checked only once a further match is found, so exactly limit matches leave more
            // false.
            if (results.hits.size() == limit) {
                results.more = true;
                return results;
            }
            results.hits.append(item.hit(*value));
            from = value + 1 == item.values.end() ? item.folded.size() : (value + 1)->foldedStart;
        }
    }
    return results;
}

} // namespace vantrel
