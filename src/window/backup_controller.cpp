/*
 * Restores a chosen backup inside changeTree, so pending edits are settled before the list appears
 * and the shown entry is looked up again, by group and name, in the reloaded tree. Signal and
 * status text follow only after that.
 */
#include "backup_controller.h"

#include "account_store.h"
#include "entry_edit_session.h"
#include "prompter.h"
#include "window_services.h"

namespace vantrel {

void BackupController::RestoreBackupClick()
{
    QString restored;
    m_session.changeTree([&] {
        const QList<DailyBackup::Listed> backups = m_store.catalogue().backup().list();
        if (backups.isEmpty()) {
            m_services.Msg(u"还没有备份。"_qs);
            return false;
        }
        QStringList items;
        for (const DailyBackup::Listed &backup : backups) {
            const QString count = backup.entries < 0 ? u"?"_qs : QString::number(backup.entries);
            items << u"%1（%2 个条目）"_qs.arg(backup.name, count);
        }
        Prompter &prompter = m_services.prompter();
        const int chosen = prompter.chooseItem(u"恢复备份"_qs, u"选择要恢复的备份："_qs, items);
        if (chosen < 0)
            return false;
        const QString name = backups[chosen].name;
        if (!prompter.askYesNo(u"确定要恢复 %1 的备份吗？\r\n现在的数据会先另存为一个备份。"_qs.arg(name)))
            return false;
        m_store.catalogue().restoreBackup(name);
        // Must come before the return: changeTree searches the store's tree as soon as this lambda
        // ends.
        m_store.loadTree();
        restored = name;
        return true;
    });
    // Still empty when the guard was cancelled, no backup exists or the user declined.
    if (restored.isEmpty())
        return;
    emit treeReloaded();
    m_services.SetBarText(u"备份 %1 已恢复。"_qs.arg(restored));
}

} // namespace vantrel
