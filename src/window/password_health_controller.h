// 密码体检…, from the main menu: the stored passwords that are weak, reused or empty, listed by where
// they are in a dialog beside the window; a double click shows the entry, as a find hit does.
#pragma once

#include "search_index.h"

#include <QObject>
#include <QPointer>

class QDialog;
class QLabel;
class QTreeWidget;
class QWidget;

namespace vantrel {

class AccountStore;
struct PasswordFinding;

// The problems of a finding in words: "弱、重复使用".
QString findingProblems(const PasswordFinding &finding);

class PasswordHealthController final : public QObject
{
    Q_OBJECT

public:
    PasswordHealthController(QWidget &window, AccountStore &store);
    Q_DISABLE_COPY_MOVE(PasswordHealthController)

    // Checks the stored passwords (what is saved, not what is being edited) and shows the list.
    void PasswordHealthClick();
    QDialog *dialog() const { return m_dialog; }
    // Closes the list and forgets it, for a lock.
    void forget();

signals:
    // The user chose a finding: its group, entry and record row.
    void placeChosen(const vantrel::SearchHit &place);

private:
    void makeDialog();

    QWidget &m_window;
    AccountStore &m_store;
    QPointer<QDialog> m_dialog;
    QTreeWidget *m_list = nullptr;
    QLabel *m_summary = nullptr;
    QList<SearchHit> m_places; // a row's place, by row
};

} // namespace vantrel
