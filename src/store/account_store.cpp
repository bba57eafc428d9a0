/*
 * Opens a data folder and answers which keys its passwords need. The answers are costly, so they
 * are found on first need, kept in m_folderKeys and m_namedKeyIds, and dropped by loadTree.
 */
#include "account_store.h"

#include "interrupted_change.h"

#include <algorithm>

namespace vantrel {

// Members are initialised in declaration order, so m_resolvedAtStart must stay declared before
// m_catalogue: the interrupted change is resolved before the catalogue is opened.
AccountStore::AccountStore(const QString &folder, Catalogue::Use use, const QString &keyFolder)
    : m_resolvedAtStart(resolveInterruptedChange(folder)), m_protection(keyFolder), m_catalogue(folder, use)
{
}

bool AccountStore::loadTree()
{
    m_folderKeys.reset();
    m_namedKeyIds.reset();
    m_treeReadFrom.reset();
    // Taken before the read, so a file replaced during loading no longer matches and the tree is
    // not mistaken for current.
    const FileIdentity before = fileIdentity(m_catalogue.configFilePath());
    if (!LoadConfig(m_catalogue, m_tree))
        return false;
    m_treeReadFrom = before;
    return true;
}

bool AccountStore::treeShowsCatalogue() const
{
    bool allSaved = true;
    m_tree.forEachNode([&allSaved](const TreeNode &node) { allSaved = allSaved && node.isSaved(); });
    return m_treeReadFrom && *m_treeReadFrom == fileIdentity(m_catalogue.configFilePath()) && allSaved;
}

KeyReadiness AccountStore::keyReadiness()
{
    const UserKey &ring = m_protection.userKey();
    // A ring that cannot be read says why before anything else.
    const bool hasOwnKey = ring.hasOwnKey();
    // The cheap path: once the full key search has been done, its result is used instead.
    if (!m_folderKeys && ringHoldsEveryNamedKey())
        return hasOwnKey ? KeyReadiness::Ready : KeyReadiness::MayCreate;
    return vantrel::keyReadiness(folderKeys(), ring);
}

bool AccountStore::ringHoldsEveryNamedKey()
{
    if (!m_namedKeyIds)
        m_namedKeyIds = keyIdsNamedInFolder(m_catalogue);
    const QStringList held = m_protection.userKey().ids();
    const std::optional<QSet<QString>> &named = *m_namedKeyIds;
    // An empty inner optional or an empty ring gives false, even when no key is named.
    return named && !held.isEmpty() && std::all_of(named->begin(), named->end(), [&held](const QString &id) {
               return held.contains(id);
           });
}

const FolderKeys &AccountStore::folderKeys()
{
    // The tree as read saves reading it again, unless a change or a new entry made it differ.
    if (!m_folderKeys)
        m_folderKeys = treeShowsCatalogue() ? vantrel::folderKeys(m_catalogue, m_protection, m_tree)
                                            : vantrel::folderKeys(m_catalogue, m_protection);
    return *m_folderKeys;
}

} // namespace vantrel
