// Copies of the catalogue and the data folder in "Backup/" of the program folder: one before the
// first write of each day, kept for the newest days, and the restore of one of them.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace vantrel {

class DailyBackup final
{
public:
    // How many days of backups stay; the days made longest ago are deleted after each new backup.
    static constexpr int keptDays = 10;

    struct Listed
    {
        QString name;     // "YYYY-MM-DD", or "YYYY-MM-DD-HHMMSS" for the state saved before a restore
        int entries = -1; // entries its catalogue lists; -1 when it cannot be read
        bool operator==(const Listed &) const = default;
    };

    // appPath ends with a separator; configFile and configFolder are the store's spellings of
    // "Config.ini" and "Config/".
    DailyBackup(QString appPath, QString configFile, QString configFolder);
    Q_DISABLE_COPY_MOVE(DailyBackup)

    // Local time by default; tests set the day.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // Called before every write of the store: the first call of a day copies the catalogue and the
    // data folder into today's folder, unless one is there already. Throws StoreError when the
    // copy cannot be made, so that no write goes ahead without it.
    void beforeWrite();

    // The backups, newest first.
    QList<Listed> list() const;

    // Makes the named backup the store's files, and the present ones a backup named by the date and
    // time, in one change with one commit point (an interruption is finished at the next start).
    // Throws StoreError; on failure the present files stay as they were.
    void restore(const QString &name);

    // Names in the data folder that the last backup left out: links, FIFOs and folders are no
    // data files of the store.
    const QStringList &skipped() const { return m_skipped; }

    QString backupFolder() const { return m_appPath + QStringLiteral("Backup/"); }

private:
    // Copies the present state into backupFolder() + name; false when there is nothing to copy.
    bool copyInto(const QString &name);
    // Deletes all but the backups of the keptDays days made last; keep (the backup just made) and
    // today's stay whatever their times.
    void prune(const QString &keep) const;
    // Whether there is a catalogue or a file in the data folder: an empty store is not kept.
    bool holdsData() const;
    // The name, numbered when a backup of that name exists already.
    QString unusedName(const QString &name) const;
    // Where a backup of that name is made before it is renamed into place.
    QString stagingFolder(const QString &name) const;

    QString m_appPath;
    QString m_configFile;
    QString m_configFolder;
    std::function<QDateTime()> m_now = &QDateTime::currentDateTime;
    QDate m_doneDay; // the day whose backup is known to exist
    QStringList m_skipped;
};

} // namespace vantrel
