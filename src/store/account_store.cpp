#include "account_store.h"

#include "interrupted_change.h"

namespace vantrel {

AccountStore::AccountStore(const QString &folder, Catalogue::Use use, const QString &keyFolder)
    : m_resolvedAtStart(resolveInterruptedChange(folder)), m_protection(keyFolder), m_catalogue(folder, use)
{
}

bool AccountStore::loadTree()
{
    m_folderKeys.reset();
    return LoadConfig(m_catalogue, m_tree);
}

const FolderKeys &AccountStore::folderKeys()
{
    if (!m_folderKeys)
        m_folderKeys = vantrel::folderKeys(m_catalogue, m_protection);
    return *m_folderKeys;
}

} // namespace vantrel
