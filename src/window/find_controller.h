// 查找: the dialog, the index behind it, built on a worker thread at the first use and brought up to
// date whenever the dialog becomes active, and where the dialog stands beside the window.
#pragma once

#include "find_dialog.h"
#include "search_index.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <atomic>
#include <memory>

class QThread;

namespace vantrel {

class AccountStore;
class WindowServices;

// Where the dialog goes: beside the window, on its right or else its left, where the screen has
// room; otherwise clear of keepVisible (the panel that shows what the user chose), on the side with
// the most room, narrower or lower down to its minimum size if need be; over it only when no side
// has room even for that.
QRect findDialogPlace(const QRect &screen, const QRect &window, const QRect &keepVisible, QSize size,
                      QSize minimum);

class FindController final : public QObject
{
    Q_OBJECT

public:
    // window is the main window; panels the part of it that shows the entry a hit is shown in.
    FindController(QWidget &window, const QWidget &panels, AccountStore &store, WindowServices &services);
    ~FindController() override;
    Q_DISABLE_COPY_MOVE(FindController)

    // Opens the dialog, and starts building the index the first time.
    void N25Click();
    FindDialog *dialog() const { return m_dialog; }
    // Closes the dialog and drops the index, a build in progress too, for a lock.
    void forget();

signals:
    // The user chose a hit.
    void hitChosen(const vantrel::SearchHit &hit);

protected:
    // The dialog hides and shows again with the window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeDialog();
    void startIndexBuild();
    // Waits for a build that is running, telling it to stop first.
    void stopIndexBuild();
    void refreshFound();
    void findEntries(const QString &query);

    QWidget &m_window;
    const QWidget &m_panels;
    AccountStore &m_store;
    WindowServices &m_services;
    QPointer<FindDialog> m_dialog;
    bool m_hiddenWithWindow = false;
    std::unique_ptr<SearchIndex> m_searchIndex;   // built, kept current at each query
    std::unique_ptr<SearchIndex> m_indexBuilding; // on the worker thread until it is done
    QThread *m_indexThread = nullptr;
    std::atomic<bool> m_stopIndexBuild = false;
    int m_indexGeneration = 0; // a build's end from before a forget() is dropped
};

} // namespace vantrel
