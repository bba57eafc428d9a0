// The key ring and the whole data, from the main menu: backup and restore of the keys, export and
// import of everything, and the notice when passwords need a key that is not here.
#pragma once

#include <QObject>

namespace vantrel {

class AccountStore;
class EntryEditSession;
class WindowServices;

class KeyController final : public QObject
{
    Q_OBJECT

public:
    KeyController(AccountStore &store, WindowServices &services, EntryEditSession &session, QObject *parent);
    Q_DISABLE_COPY_MOVE(KeyController)

    void KeyBackupClick();
    void KeyRestoreClick();
    void DataExportClick();
    void DataImportClick();

    // Once a run: those of the needed keys that the ring lacks, where keys are kept, how to restore.
    void noticeMissingKeys(const QStringList &needed);
    // The key ids the catalogue's site passwords name.
    QStringList catalogueKeyIds() const;

signals:
    // The tree was read anew from the data folder.
    void treeReloaded();

private:
    // A passphrase for a new file, asked twice; empty when the user cancelled.
    QString newPassphrase(const QString &caption);
    QString passphrase(const QString &caption);

    AccountStore &m_store;
    WindowServices &m_services;
    EntryEditSession &m_session;
    bool m_missingKeysNoticed = false;
};

} // namespace vantrel
