// The main menu's restore of a daily backup.
#include "main_form.h"
#include "main_form_ui.h"
#include "prompter.h"

#include <QAction>

namespace vantrel {

void TMainForm::connectBackupCommands()
{
    bind(ui.RestoreBackup, &QAction::triggered, &TMainForm::RestoreBackupClick);
}

// Lists the backups with their dates and entry counts; the one chosen, once confirmed, replaces
// the store's files (the present state is kept as a backup first) and the tree is read again.
void TMainForm::RestoreBackupClick()
{
    const QList<DailyBackup::Listed> backups = m_catalogue->backup().list();
    if (backups.isEmpty()) {
        Msg(QStringLiteral("还没有备份。"));
        return;
    }
    QStringList items;
    for (const DailyBackup::Listed &backup : backups) {
        const QString count = backup.entries < 0 ? QStringLiteral("?") : QString::number(backup.entries);
        items << QStringLiteral("%1（%2 个条目）").arg(backup.name, count);
    }
    const int chosen =
        m_prompter.chooseItem(QStringLiteral("恢复备份"), QStringLiteral("选择要恢复的备份："), items);
    if (chosen < 0)
        return;
    const QString name = backups[chosen].name;
    if (!m_prompter.confirm(
            QStringLiteral("确定要恢复 %1 的备份吗？现在的数据会先另存为一个备份。").arg(name)))
        return;
    // Pending edits belong to the data being replaced: the guard asks about them first.
    if (CheckFileSave() == Prompter::Cancel)
        return;
    m_catalogue->restoreBackup(name);
    LoadConfig();
    SetBarText(QStringLiteral("备份 %1 已恢复。").arg(name));
}

} // namespace vantrel
