/*
 * Checks the stored passwords on request and lists the findings in a dialog that is built at first
 * use and then refilled. A run fills the tree rows and m_places in the same order, so the index of
 * an activated row finds the place that placeChosen sends. The list and the label belong to the
 * dialog, and their plain pointers are valid only while it exists.
 */
#include "password_health_controller.h"

#include "account_store.h"
#include "password_health.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vantrel {

// A finding can have several problems at once: weak and reused gives 弱、重复使用, and none gives an
// empty text.
QString findingProblems(const PasswordFinding &finding)
{
    QStringList problems;
    if (finding.weak)
        problems << u"弱"_qs;
    if (finding.reused)
        problems << u"重复使用"_qs;
    if (finding.empty)
        problems << u"空"_qs;
    return problems.join(u"、");
}

PasswordHealthController::PasswordHealthController(QWidget &window, AccountStore &store)
    : QObject(&window), m_window(window), m_store(store)
{
}

void PasswordHealthController::makeDialog()
{
    m_dialog = new QDialog(&m_window);
    m_dialog->setObjectName(u"PasswordHealthDialog"_qs);
    m_dialog->setWindowTitle(u"密码体检"_qs);
    // Not modal, so the main window can show a chosen entry while the list stays open.
    m_dialog->setModal(false);
    m_dialog->resize(600, 360);
    m_summary = new QLabel(m_dialog);
    m_summary->setObjectName(u"HealthSummary"_qs);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_list = new QTreeWidget(m_dialog);
    m_list->setObjectName(u"HealthList"_qs);
    m_list->setHeaderLabels({u"问题"_qs, u"分组"_qs, u"项目"_qs, u"位置"_qs, u"字段"_qs});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    auto *layout = new QVBoxLayout(m_dialog);
    layout->addWidget(m_summary);
    layout->addWidget(m_list);
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        const qsizetype row = m_list->indexOfTopLevelItem(item);
        // The tree is not sorted, so a row's index is still its index in m_places; sorting it
        // would break that match.
        if (row >= 0 && row < m_places.size())
            emit placeChosen(m_places[row]);
    });
}

void PasswordHealthController::forget()
{
    // Deleting the dialog also deletes its list and label, and sets the QPointer to null, so the
    // next check builds a new one. Without a dialog the delete does nothing.
    delete m_dialog;
    m_list = nullptr;
    m_summary = nullptr;
    m_places.clear();
}

void PasswordHealthController::PasswordHealthClick()
{
    if (!m_dialog)
        makeDialog();
    const PasswordHealth health = checkPasswords(m_store);
    // Rows and places are emptied together, or old places would answer for new rows.
    m_list->clear();
    m_places.clear();
    QList<QTreeWidgetItem *> rows;
    for (const PasswordFinding &finding : health.findings) {
        rows << new QTreeWidgetItem(QStringList{findingProblems(finding), finding.group, finding.entry,
                                                finding.caption, finding.field});
        m_places.append(
            {finding.group, finding.entry, std::nullopt, HitField::EntryName, {}, {}, finding.recordRow});
    }
    // The tree takes ownership of the rows here.
    m_list->addTopLevelItems(rows);
    QString summary =
        health.findings.isEmpty()
            ? u"检查了 %1 个已保存的密码，没有发现问题。"_qs.arg(health.checked)
            : u"检查了 %1 个已保存的密码，发现 %2 处问题。双击一行可显示该项目。"_qs.arg(health.checked)
                  .arg(health.findings.size());
    if (health.undecryptable > 0)
        summary += u"\n另有 %1 个密码无法用本用户的密钥解密，没有检查。"_qs.arg(health.undecryptable);
    m_summary->setText(summary);
    m_dialog->show();
    // The dialog may already be open behind another window, where show() alone would leave it.
    m_dialog->raise();
    m_dialog->activateWindow();
}

} // namespace vantrel
