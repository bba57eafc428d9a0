#include "find_controller.h"

#include "account_store.h"
#include "find_dialog.h"
#include "window_services.h"

#include <QEvent>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <array>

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

// The dialog's top, as near the window's as the screen allows.
int topFor(const QRect &screen, const QRect &window, int height)
{
    return std::clamp(window.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - height));
}

} // namespace

QRect findDialogPlace(const QRect &screen, const QRect &window, const QRect &keepVisible, QSize size,
                      QSize minimum)
{
    const int top = topFor(screen, window, size.height());
    for (const QRect beside : {QRect(QPoint(window.right() + 1, top), size),
                               QRect(QPoint(window.left() - size.width(), top), size)}) {
        if (screen.contains(beside))
            return beside;
    }
    // The room on each side of what must stay visible, within the screen.
    const std::array<QRect, 4> sides{
        QRect(QPoint(keepVisible.right() + 1, screen.top()), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(keepVisible.left() - 1, screen.bottom())),
        QRect(QPoint(screen.left(), keepVisible.bottom() + 1), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(screen.right(), keepVisible.top() - 1)),
    };
    QRect best;
    for (const QRect &side : sides) {
        const QSize fitted = size.boundedTo(side.size());
        if (fitted.width() < minimum.width() || fitted.height() < minimum.height())
            continue;
        const QRect place(
            QPoint(side.left(), std::clamp(window.top(), side.top(), side.bottom() + 1 - fitted.height())),
            fitted);
        if (place.width() * place.height() > best.width() * best.height())
            best = place;
    }
    if (!best.isEmpty())
        return best;
    return QRect(QPoint(screen.right() + 1 - size.width(), screen.bottom() + 1 - size.height()), size);
}

FindController::FindController(QWidget &window, const QWidget &panels, AccountStore &store,
                               WindowServices &services)
    : QObject(&window), m_window(window), m_panels(panels), m_store(store), m_services(services)
{
    m_window.installEventFilter(this);
}

FindController::~FindController()
{
    stopIndexBuild();
}

void FindController::N25Click()
{
    if (!m_dialog) {
        m_dialog = new FindDialog(&m_window);
        connect(m_dialog, &FindDialog::queryChanged, this,
                [this](const QString &query) { m_services.run([&] { findEntries(query); }); });
        connect(m_dialog, &FindDialog::hitChosen, this, &FindController::hitChosen);
        m_services.bind(m_dialog.data(), &FindDialog::becameActive, this, [this] { refreshFound(); });
        placeDialog();
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
    m_dialog->focusQuery();
    if (!m_searchIndex && !m_indexThread)
        startIndexBuild();
}

void FindController::placeDialog()
{
    const QScreen *screen = m_window.screen();
    if (!screen)
        return;
    const QRect panels(m_panels.mapToGlobal(QPoint(0, 0)), m_panels.size());
    m_dialog->setGeometry(findDialogPlace(screen->availableGeometry(), m_window.frameGeometry(), panels,
                                          m_dialog->size(), m_dialog->minimumSizeHint()));
}

bool FindController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && m_dialog) {
        if (event->type() == QEvent::Hide && m_dialog->isVisible()) {
            m_dialog->hide();
            m_hiddenWithWindow = true;
        } else if (event->type() == QEvent::Show && m_hiddenWithWindow) {
            m_hiddenWithWindow = false;
            m_dialog->show();
        }
    }
    return QObject::eventFilter(watched, event);
}

void FindController::startIndexBuild()
{
    m_indexBuilding = std::make_unique<SearchIndex>(m_store.catalogue().appPath());
    m_stopIndexBuild = false;
    m_dialog->showProgress(buildProgress(0, m_store.tree().nodeCount()));
    // The worker gets its own copy of the nodes; the tree may change meanwhile, and the refresh
    // at the end of the build takes the changes over.
    m_indexThread = QThread::create([this, index = m_indexBuilding.get(), nodes = listNodes(m_store.tree()),
                                     dialog = m_dialog.data()] {
        index->build(nodes, [&](qsizetype done, qsizetype total) {
            if (done % progressStep == 0)
                QMetaObject::invokeMethod(dialog, [=] { dialog->showProgress(buildProgress(done, total)); });
            return !m_stopIndexBuild;
        });
    });
    m_indexThread->setParent(this);
    connect(m_indexThread, &QThread::finished, this,
            [this, thread = m_indexThread, generation = m_indexGeneration] {
                thread->deleteLater();
                if (generation != m_indexGeneration)
                    return;
                m_indexThread = nullptr;
                m_searchIndex = std::move(m_indexBuilding);
                if (m_dialog) {
                    m_dialog->showProgress(QString());
                    // The tree or the files may have changed while it was built.
                    m_services.run([this] { refreshFound(); });
                }
            });
    m_indexThread->start();
}

void FindController::forget()
{
    stopIndexBuild();
    ++m_indexGeneration;
    m_indexThread = nullptr; // deletes itself at its end
    m_indexBuilding.reset();
    m_searchIndex.reset();
    delete m_dialog;
    m_hiddenWithWindow = false;
}

void FindController::stopIndexBuild()
{
    if (!m_indexThread)
        return;
    m_stopIndexBuild = true;
    m_indexThread->wait();
}

// Looking at every file takes longer than a query over 100,000 records, too long for each
// keystroke; nothing changes files while the user types in the dialog, so the index is brought up
// to date whenever the dialog becomes active again.
void FindController::refreshFound()
{
    if (!m_searchIndex || !m_dialog)
        return;
    m_searchIndex->refresh(listNodes(m_store.tree()));
    findEntries(m_dialog->query());
}

void FindController::findEntries(const QString &query)
{
    // Before the index is built, its end shows the matches of the query as it is then.
    if (!m_searchIndex || !m_dialog)
        return;
    m_dialog->showResults(m_searchIndex->search(query, maxFindResults));
}

} // namespace vantrel
