// Whole new groups, with their entries, added to a data folder in one change: all of them, or,
// whatever stops it, none.
#pragma once

#include "entry_content.h"

namespace vantrel {

class AccountStore;

struct NewEntry
{
    QString name;
    EntryType type = EntryType::General;
    EntryContent content;
};

struct NewGroup
{
    QString name;
    QList<NewEntry> entries;
};

// Adds the groups after the tree's last one; their names and their entries' names must be free
// (checkName accepts each) and distinct. The new data files and the new catalogue are made whole in
// the folder's staging area first; the change journal's record is the commit point, after which
// they are moved into place, finished at the next start if cut off. A failure before it leaves the
// folder as it was. Refused (StoreError, nothing changed) while the folder's passwords wait for a
// key this user's ring lacks, since a new key would split the folder. The tree is read again.
void addNewGroups(AccountStore &store, const QList<NewGroup> &groups);

} // namespace vantrel
