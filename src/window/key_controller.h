// The key ring and the whole data, from the main menu: backup and restore of the keys, export and
// import of everything, and the notice when passwords need a key that is not here.
#pragma once

#include <QObject>
#include <optional>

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
    // Once a run, when no Secret Service answers: the keys are kept in files, and what that means.
    void noticeKeysInFiles();
    // noticeMissingKeys for the keys the catalogue's site passwords name, which are looked at only
    // when the ring lacks a key id that stands somewhere in the folder.
    void noticeMissingCatalogueKeys();

signals:
    // The tree was read anew from the data folder.
    void treeReloaded();

private:
    // A file sealed with a passphrase: the name the user chose and the passphrase given for it.
    struct SealedFile
    {
        QString path;
        QString passphrase;
    };
    // Asks for the name of a new file (suffix added to a bare one) and its passphrase, twice;
    // nothing when the user cancels either.
    std::optional<SealedFile> fileToWrite(const QString &caption, const QString &filter,
                                          const QString &suffix);
    // Asks for a file to open and its passphrase; nothing when the user cancels either.
    std::optional<SealedFile> fileToRead(const QString &caption, const QString &filter);

    AccountStore &m_store;
    WindowServices &m_services;
    EntryEditSession &m_session;
    bool m_missingKeysNoticed = false;
    bool m_keysInFilesNoticed = false;
};

} // namespace vantrel
