// The opened store: the program folder, its data folder, the catalogue "Config.ini" and the
// data-file counter; and the loading of the tree from the catalogue.
#pragma once

#include "account_tree.h"
#include "daily_backup.h"
#include "profile_file.h"

namespace vantrel {

class Catalogue
{
public:
    // Opens the store of the program folder: creates the data folder when missing (unless only
    // reading) and reads the counter. A missing catalogue is no error. "Config.ini" and "Config"
    // may be spelt in any letter case, as on Windows.
    enum class Use
    {
        ReadWrite,
        ReadOnly
    };
    explicit Catalogue(const QString &appFolder, Use use = Use::ReadWrite);
    Q_DISABLE_COPY_MOVE(Catalogue)

    // Both end with a separator.
    const QString &appPath() const { return m_appPath; }
    const QString &configPath() const { return m_configPath; }
    QString configFilePath() const { return m_configIni.path(); }

    ProfileFile &configIni() { return m_configIni; }
    const ProfileFile &configIni() const { return m_configIni; }

    int fileSign() const { return m_fileSign; }
    // Whether a stored counter can number data files ("<counter + 1000>.ini") without overflowing;
    // one that cannot is read as 0, as the numbers in use are skipped anyway.
    static bool isFileSignInRange(int sign);

    // The day's backup, made before the first write of the catalogue or of a data file.
    DailyBackup &backup() { return m_backup; }
    // Makes the named backup the store's files (DailyBackup::restore) and reads the counter again.
    // The caller reloads the tree.
    void restoreBackup(const QString &name);

    // Draws the next data-file name (the counter + 1000 after raising it, skipping numbers whose
    // file exists or that the catalogue names), records it under key in the entry's section and
    // the counter under "Global" "sign", both through writes, and returns it. The caller then
    // creates the file.
    QString NewDataFile(ProfileAccess &writes, const QString &entry, const QString &key,
                        const QString &extension);

    // Where the file of a stored "List" or "Memo" path is: the file of the same name in the data
    // folder, whatever folder the stored path names (an old program folder, a Windows path, or
    // one that points anywhere else). Empty when the stored text names no file.
    QString resolveStoredPath(const QString &stored) const;
    // Whether a section other than entry's names the data file at path too: stored paths resolve by
    // file name, so "D:\\a\\Config\\1003.ini" and "E:\\b\\Config\\1003.ini" are one file.
    bool isSharedDataFile(const QString &entry, const QString &path) const;

private:
    QString m_appPath;
    QString m_configPath;
    ProfileFile m_configIni;
    DailyBackup m_backup;
    int m_fileSign = 0;

    void readFileSign();
};

// Rebuilds the tree from the catalogue, in stored order and with names as stored. Leaves the tree
// untouched and returns false when there is no catalogue.
bool LoadConfig(const Catalogue &catalogue, AccountTree &tree);

} // namespace vantrel
