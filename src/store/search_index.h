// Finding nodes by the text they hold: names, plain site fields, records and memo lines, each folded
// once when read so that a query is one scan. Passwords are never read into it.
#pragma once

#include "account_tree.h"
#include "catalogue.h"
#include "profile_file.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace vantrel {

// A node of the tree as the index knows it; a group has no entry name.
struct ListedNode
{
    QString group;
    QString entry;
    std::optional<EntryType> type; // none for a group, or an entry of no known type
    bool operator==(const ListedNode &) const = default;
};

// The tree's nodes in display order; cheap, so it can be taken for every query.
QList<ListedNode> listNodes(const AccountTree &tree);

// What a match was found in.
enum class HitField
{
    GroupName,
    EntryName,
    SiteField,   // a plain site value, named by its site key
    RecordField, // a plain record value, named by its record key
    MemoLine,
};

struct SearchHit
{
    QString group;
    QString entry; // empty when the group's own name matched
    std::optional<EntryType> type;
    HitField field = HitField::EntryName;
    QString key;        // the site or record key of the value that matched
    QString text;       // the value that matched
    int recordRow = -1; // the record's position in its list when the match was in a record
    bool operator==(const SearchHit &) const = default;
};

struct SearchResults
{
    QList<SearchHit> hits;
    bool more = false; // matches beyond the limit were left out
};

class SearchIndex
{
public:
    explicit SearchIndex(const QString &appFolder);
    ~SearchIndex();
    Q_DISABLE_COPY_MOVE(SearchIndex)

    // Reads every node anew. It only reads files, through objects of its own, so it may run on a
    // worker thread while the window goes on; the index is then handed to the window's thread.
    // progress(done, total) is called after each entry; false from it stops the build, leaving
    // the index incomplete.
    using Progress = std::function<bool(qsizetype done, qsizetype total)>;
    void build(const QList<ListedNode> &nodes, const Progress &progress = {});

    // Brings the index to the tree and the files as they are now: nodes added, removed, renamed or
    // moved are taken over, and an entry is read again when its catalogue values, its list file or
    // its memo file changed (by identity: device, inode, size and modification time).
    void refresh(const QList<ListedNode> &nodes);

    // The matches of query, without regard to case, in tree order: one per matching value (memo
    // line, record field, name; a memo line that stands in a memo more than once, once), at most
    // limit of them.
    SearchResults search(QStringView query, qsizetype limit) const;

private:
    struct Item;

    static QStringList catalogueValues(const ListedNode &node, const IniDocument &catalogue);
    Item readItem(const ListedNode &node, const IniDocument &catalogue) const;
    void readRecords(Item &item) const;
    void readMemo(Item &item) const;
    bool isCurrent(const Item &item, const IniDocument &catalogue, bool catalogueChanged) const;
    void takeNodes(const QList<ListedNode> &nodes, const IniDocument &catalogue);

    Catalogue m_catalogue;
    FileIdentity m_catalogueIdentity;
    QList<ListedNode> m_nodes;
    std::vector<Item> m_items; // one per node, in the order of m_nodes
};

} // namespace vantrel
