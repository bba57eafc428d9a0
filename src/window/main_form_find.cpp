// Find: the dialog, the index behind it, built on a worker thread at the first use, and showing a
// match the way a click on its tree node does.
#include "account_tree_model.h"
#include "entry_edit_session.h"
#include "find_dialog.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "search_index.h"

#include <QAction>
#include <QScreen>
#include <QThread>
#include <QTreeView>

namespace vantrel {

namespace {

// More rows than anyone reads; the cap keeps a keystroke quick whatever the query.
constexpr qsizetype maxFindResults = 500;
// Progress is reported every so many entries, not to flood the window's thread with events.
constexpr qsizetype progressStep = 250;

QString buildProgress(qsizetype done, qsizetype total)
{
    return QStringLiteral("正在建立索引… %1 / %2").arg(done).arg(total);
}

// Beside the window where the screen has room, so that a match shown in the window is not hidden
// behind the dialog; over it otherwise.
void placeBeside(QWidget &dialog, const QWidget &window)
{
    const QScreen *screen = window.screen();
    const QRect beside(window.frameGeometry().topRight() + QPoint(1, 0), dialog.size());
    if (screen && screen->availableGeometry().contains(beside))
        dialog.move(beside.topLeft());
}

TreeNode *nodeOf(const AccountTree &tree, const SearchHit &hit)
{
    for (const auto &group : tree.groups()) {
        if (group->name() != hit.group)
            continue;
        if (hit.entry.isEmpty())
            return group.get();
        for (const auto &entry : group->children()) {
            if (entry->name() == hit.entry)
                return entry.get();
        }
    }
    return nullptr;
}

} // namespace

void TMainForm::connectFindCommands()
{
    bind(ui.N25, &QAction::triggered, &TMainForm::N25Click);
}

void TMainForm::N25Click()
{
    if (!m_findDialog) {
        m_findDialog = new FindDialog(this);
        connect(m_findDialog, &FindDialog::queryChanged, this,
                [this](const QString &query) { run([&] { findEntries(query); }); });
        connect(m_findDialog, &FindDialog::hitChosen, this,
                [this](const SearchHit &hit) { run([&] { showFound(hit); }); });
        bind(m_findDialog.data(), &FindDialog::becameActive, &TMainForm::refreshFound);
        placeBeside(*m_findDialog, *this);
    }
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
    m_findDialog->focusQuery();
    if (!m_searchIndex && !m_indexThread)
        startIndexBuild();
}

void TMainForm::startIndexBuild()
{
    m_indexBuilding = std::make_unique<SearchIndex>(m_catalogue->appPath());
    m_stopIndexBuild = false;
    m_findDialog->showProgress(buildProgress(0, m_tree.nodeCount()));
    // The worker gets its own copy of the nodes; the tree may change meanwhile, and the refresh
    // at the end of the build takes the changes over.
    m_indexThread = QThread::create([this, index = m_indexBuilding.get(), nodes = listNodes(m_tree),
                                     dialog = m_findDialog.data()] {
        index->build(nodes, [&](qsizetype done, qsizetype total) {
            if (done % progressStep == 0)
                QMetaObject::invokeMethod(dialog, [=] { dialog->showProgress(buildProgress(done, total)); });
            return !m_stopIndexBuild;
        });
    });
    m_indexThread->setParent(this);
    connect(m_indexThread, &QThread::finished, this, [this] {
        m_indexThread->deleteLater();
        m_indexThread = nullptr;
        m_searchIndex = std::move(m_indexBuilding);
        if (m_findDialog) {
            m_findDialog->showProgress(QString());
            // The tree or the files may have changed while it was built.
            run([this] { refreshFound(); });
        }
    });
    m_indexThread->start();
}

void TMainForm::stopIndexBuild()
{
    if (!m_indexThread)
        return;
    m_stopIndexBuild = true;
    m_indexThread->wait();
}

// Looking at every file takes longer than a query over 100,000 records, too long for each
// keystroke; nothing changes files while the user types in the dialog, so the index is brought up
// to date whenever the dialog becomes active again.
void TMainForm::refreshFound()
{
    if (!m_searchIndex || !m_findDialog)
        return;
    m_searchIndex->refresh(listNodes(m_tree));
    findEntries(m_findDialog->query());
}

void TMainForm::findEntries(const QString &query)
{
    // Before the index is built, its end shows the matches of the query as it is then.
    if (!m_searchIndex || !m_findDialog)
        return;
    m_findDialog->showResults(m_searchIndex->search(query, maxFindResults));
}

void TMainForm::showFound(const SearchHit &hit)
{
    TreeNode *node = nodeOf(m_tree, hit);
    if (!node)
        return;
    const QModelIndex index = m_treeModel->indexOf(node);
    ui.TreeV1->setCurrentIndex(index);
    ui.TreeV1->scrollTo(index);
    TreeV1Click();
    // Unless the guard kept the entry that was shown.
    if (hit.recordRow < 0 || m_session->shownEntry() != node)
        return;
    QTreeView &list = listOfType(node->image());
    const QModelIndex row = list.model()->index(hit.recordRow, 0);
    list.setCurrentIndex(row);
    list.scrollTo(row);
}

} // namespace vantrel
