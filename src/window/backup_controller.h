// 恢复备份, from the main menu: one of the daily backups in place of the data.
#pragma once

#include <QObject>

namespace vantrel {

class AccountStore;
class EntryEditSession;
class WindowServices;

class BackupController final : public QObject
{
    Q_OBJECT

public:
    BackupController(AccountStore &store, WindowServices &services, EntryEditSession &session,
                     QObject *parent)
        : QObject(parent), m_store(store), m_services(services), m_session(session)
    {
    }
    Q_DISABLE_COPY_MOVE(BackupController)

    // Asks about unsaved changes first, since they belong to the data being replaced; then lists
    // the backups with their dates and entry counts. The one chosen, once confirmed, replaces the
    // store's files (the present state is kept as a backup first) and the tree is read again.
    void RestoreBackupClick();

signals:
    // The tree was read anew from the data folder.
    void treeReloaded();

private:
    AccountStore &m_store;
    WindowServices &m_services;
    EntryEditSession &m_session;
};

} // namespace vantrel
