// The keys of an entry's content and which of them hold passwords: the one table every reader and
// writer of site fields and records goes by.
#pragma once

#include "account_tree.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vantrel {

struct FieldKey
{
    QString key;
    bool isProtected = false;
};

// The 13 keys of a site entry, in the order they are read and written.
const QList<FieldKey> &siteFieldKeys();
// The four logins of a site entry, as the site panel groups its fields: indexes into the site keys.
struct SiteLogin
{
    QString title;
    qsizetype username, password, address;
    QList<qsizetype> fields; // every field of the login, the three above included
};
const QList<SiteLogin> &siteLogins();

// The keys of a record of a list type (general, bank, trade), "名称" first; empty for a site.
const QList<FieldKey> &recordKeys(EntryType type);
bool isListType(EntryType type);

// Calls change(key, value) for each value that holds a password; values[i] is the value of
// keys[firstKey + i] (a record's SubItems start at its second key).
template <typename Change>
void forEachProtected(const QList<FieldKey> &keys, qsizetype firstKey, QStringList &values, Change change)
{
    for (qsizetype i = 0; i < values.size() && firstKey + i < keys.size(); ++i) {
        if (keys[firstKey + i].isProtected)
            change(keys[firstKey + i], values[i]);
    }
}

} // namespace vantrel
