/*
 * Plans an import from the chosen file, adds the planned groups to the store inside changeTree,
 * then reports from the same plan. The plan is moved out of the operation so that the summary can
 * be built after the session has found its entry again.
 */
#include "csv_import_controller.h"

#include "account_store.h"
#include "csv_import.h"
#include "entry_edit_session.h"
#include "prompter.h"
#include "window_services.h"

namespace vantrel {

QString csvImportSummary(const CsvImportPlan &plan)
{
    QStringList groups;
    for (const NewGroup &group : plan.groups)
        groups << u"“%1”"_qs.arg(group.name);
    QString text = u"已导入 %1 导出的 %2 行。"_qs.arg(sourceName(plan.source)).arg(plan.rowCount);
    if (!groups.isEmpty())
        text += u"\r\n新分组：%1"_qs.arg(groups.join(u"、"));
    if (!plan.leftOut.isEmpty())
        text +=
            u"\r\n\r\n以下 %1 行没有导入：\r\n%2"_qs.arg(plan.leftOut.size()).arg(plan.leftOut.join(u"\r\n"));
    return text;
}

void CsvImportController::CsvImportClick()
{
    // Stays empty when the guard refuses or no file is picked; a plan with zero rows still counts
    // as an import and is reported.
    std::optional<CsvImportPlan> imported;
    m_session.changeTree([&] {
        const QString path = m_services.prompter().openFileName(u"导入其他密码管理器的CSV"_qs,
                                                                u"CSV 文件 (*.csv);;所有文件 (*)"_qs);
        if (path.isEmpty())
            return false;
        CsvImportPlan plan =
            planCsvImportFile(path, m_store.tree(), m_store.catalogue().configIni().document(), u"导入"_qs);
        // An exception here or in planning leaves through changeTree, so neither signal nor
        // summary follows.
        addNewGroups(m_store, plan.groups);
        imported = std::move(plan);
        return true;
    });
    if (!imported)
        return;
    emit treeReloaded();
    m_services.SetBarText(u"已导入 %1 行。"_qs.arg(imported->rowCount));
    m_services.Msg(csvImportSummary(*imported));
}

} // namespace vantrel
