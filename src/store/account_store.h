// A data folder opened for use: its catalogue, this user's protected values, the entries' content,
// the tree and the tree's commands. The window and vantrel-cli both work through one of these.
#pragma once

#include "catalogue.h"
#include "entry_content.h"
#include "folder_check.h"
#include "protected_values.h"
#include "tree_editor.h"

#include <optional>

namespace vantrel {

class AccountStore final
{
public:
    // keyFolder holds this user's key ring. Before anything is read, a change of many files that was
    // cut off is finished or undone, when this process holds the folder's lock; one that cannot be
    // finished throws StoreError.
    AccountStore(const QString &folder, Catalogue::Use use, const QString &keyFolder);
    Q_DISABLE_COPY_MOVE(AccountStore)

    // What the opening found left by an interrupted change, and resolved; a line each.
    const QStringList &resolvedAtStart() const { return m_resolvedAtStart; }

    Catalogue &catalogue() { return m_catalogue; }
    const Catalogue &catalogue() const { return m_catalogue; }
    ProtectedValues &protection() { return m_protection; }
    const ProtectedValues &protection() const { return m_protection; }
    EntryStore &entries() { return m_entries; }
    TreeEditor &editor() { return m_editor; }
    // The tree as last read; empty until loadTree.
    AccountTree &tree() { return m_tree; }
    const AccountTree &tree() const { return m_tree; }

    // Reads the tree from the catalogue; false, leaving the tree as it was, when there is none.
    // The folder's keys are looked for again at the next need.
    bool loadTree();

    // The keys the folder's passwords are protected with, and whether a save may protect new ones.
    // Found once, reading every file, and kept until the tree is read again: saves add no key but
    // this user's own.
    const FolderKeys &folderKeys();
    // Reads no password when the ring holds every key id the folder's files name.
    KeyReadiness keyReadiness();
    // Whether the ring holds every key id that stands in the folder's files (keyIdsNamedInFolder):
    // then no password of the folder waits for a key kept elsewhere. Searched once a tree read.
    bool ringHoldsEveryNamedKey();
    QStringList missingKeys() { return vantrel::missingKeys(folderKeys(), m_protection.userKey()); }

private:
    bool treeShowsCatalogue() const;

    QStringList m_resolvedAtStart;
    std::optional<FolderKeys> m_folderKeys;
    // keyIdsNamedInFolder, once searched for.
    std::optional<std::optional<QSet<QString>>> m_namedKeyIds;
    // The catalogue the tree was read from, while the tree still shows it as it stood.
    std::optional<FileIdentity> m_treeReadFrom;
    ProtectedValues m_protection;
    Catalogue m_catalogue;
    AccountTree m_tree;
    EntryStore m_entries{m_catalogue, m_protection};
    TreeEditor m_editor{m_catalogue, m_tree};
};

} // namespace vantrel
