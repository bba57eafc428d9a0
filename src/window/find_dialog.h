// The find dialog: a query line and the matches as the user types. Not modal, so the window stays
// in use while it is open; the window does the finding and shows a chosen match.
#pragma once

#include "search_index.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace vantrel {

// What a match is called in its row: the label the panel gives the field ("支付帐号", "密保邮箱"),
// "备注" for a memo line, "分组" or "项目" for a name.
QString hitLabel(const SearchHit &hit);

class FindDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit FindDialog(QWidget *parent);
    Q_DISABLE_COPY_MOVE(FindDialog)

    QString query() const;
    // Replaces the rows by the matches, "label: value" each; a row says when there are none, and a
    // last row when some were left out.
    void showResults(const SearchResults &results);
    // A line under the query, while the index is being built; empty hides it.
    void showProgress(const QString &text);
    // Puts the cursor in the query line, its text selected, so typing starts a new query.
    void focusQuery();

signals:
    void queryChanged(const QString &query);
    void hitChosen(const vantrel::SearchHit &hit);
    // The dialog became the active window: whatever the user did elsewhere may have changed files.
    void becameActive();

protected:
    void changeEvent(QEvent *event) override;
    // Up, Down, Page Up and Page Down in the query line move through the rows.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Enter in the query line chooses the selected row, or the first.
    void chooseSelected();
    void choose(int row);

    QLineEdit *m_query = nullptr;
    QLabel *m_progress = nullptr;
    QTreeWidget *m_results = nullptr;
    QList<SearchHit> m_hits;
};

} // namespace vantrel
