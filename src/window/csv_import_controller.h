// 导入其他密码管理器的CSV…, from the main menu: another manager's CSV export as new groups.
#pragma once

#include <QObject>

namespace vantrel {

class AccountStore;
class EntryEditSession;
class WindowServices;
struct CsvImportPlan;

// The notice after an import: how many rows of which program, the new groups, and each row that
// was left out with its number.
QString csvImportSummary(const CsvImportPlan &plan);

class CsvImportController final : public QObject
{
    Q_OBJECT

public:
    CsvImportController(AccountStore &store, WindowServices &services, EntryEditSession &session,
                        QObject *parent)
        : QObject(parent), m_store(store), m_services(services), m_session(session)
    {
    }
    Q_DISABLE_COPY_MOVE(CsvImportController)

    // Asks about unsaved changes first, then for the file. Its rows are added as new groups in one
    // change, and the tree is read again; a file that cannot be read changes nothing.
    void CsvImportClick();

signals:
    // The tree was read anew from the data folder.
    void treeReloaded();

private:
    AccountStore &m_store;
    WindowServices &m_services;
    EntryEditSession &m_session;
};

} // namespace vantrel
