// The one window: its making, the panels in front, the tray and the end of the program.
#include "main_form.h"

#include "account_tree_model.h"
#include "atomic_file.h"
#include "entry_content.h"
#include "entry_edit_session.h"
#include "error_guard.h"
#include "find_dialog.h"
#include "interrupted_change.h"
#include "main_form_ui.h"
#include "program_resources.h"
#include "prompter.h"
#include "protected_values.h"
#include "search_index.h"
#include "secret_clipboard.h"
#include "store_error.h"
#include "text_file.h"
#include "tree_editor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

namespace vantrel {

namespace {

const QString releaseNotesFileName = QStringLiteral("更新日志.txt");

} // namespace

TMainForm::TMainForm(const QString &appFolder, Prompter &prompter, Launcher &launcher, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<MainFormUi>()), ui(*m_ui), m_prompter(prompter),
      m_launcher(launcher)
{
    setObjectName(QStringLiteral("MainForm"));
    ui.setupUi(this);
    setWindowIcon(resources::programIcon());
    m_status = std::make_unique<StatusMessages>(ui.RzStatusPane2);
    m_clipboard = new SecretClipboard(QGuiApplication::clipboard(), SecretClipboard::defaultClearDelay, this);
    FormCreate(appFolder);
    setupTree();
    setupRecordLists();
    setupTray();
    connectCommands();
}

// The catalogue is released with the window. The tree model listens to m_tree, which is gone by the
// time Qt deletes the window's children: the model goes first.
TMainForm::~TMainForm()
{
    stopIndexBuild();
    delete m_treeModel;
}

void TMainForm::FormCreate(const QString &appFolder)
{
    runGuarded(m_prompter, [&] { resolveInterruptedChange(appFolder); });
    m_catalogue = std::make_unique<Catalogue>(appFolder);
    m_entries = std::make_unique<EntryStore>(*m_catalogue, m_protection);
    m_editor = std::make_unique<TreeEditor>(*m_catalogue, m_tree);
    m_session = std::make_unique<EntryEditSession>(m_tree, *m_editor, *m_entries);
    m_session->setShownEntryGoneHandler([this] { showAbout(); });
    EditIndex = -1;
    PM();
    runGuarded(m_prompter, [this] { writeReleaseNotes(); });
    showAbout();
}

// The notes are written out at every start and shown from the file just written.
void TMainForm::writeReleaseNotes()
{
    ui.RzListBox1->clear();
    const QString path = m_catalogue->appPath() + releaseNotesFileName;
    if (const std::optional<QString> failure = replaceFileAtomically(path, resources::releaseNotes()))
        throw StoreError::cannotCreate(path, *failure);
    LineList notes;
    notes.LoadFromFile(path);
    ui.RzListBox1->addItems(notes.lines());
}

void TMainForm::setupTray()
{
    RzTrayIcon1 = new QSystemTrayIcon(resources::trayImage(), this);
    RzTrayIcon1->setObjectName(QStringLiteral("RzTrayIcon1"));
    RzTrayIcon1->setToolTip(QStringLiteral("Vantrel\r\n版本: 1.1\r\n日期: 2012.03.20"));
    RzTrayIcon1->setContextMenu(ui.PopupExit);
    connect(RzTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            restoreFromTray();
    });
    RzTrayIcon1->show();
}

void TMainForm::connectCommands()
{
    bind(ui.N23, &QAction::triggered, &TMainForm::N13Click);
    bind(ui.N13, &QAction::triggered, &TMainForm::N13Click);
    bind(ui.RzToolButton1, &QToolButton::clicked, &TMainForm::RzToolButton1Click);
    bind(ui.RzToolButton2, &QToolButton::clicked, &TMainForm::RzToolButton2Click);
    connectTreeCommands();
    connectEntryCommands();
    connectRecordCommands();
    connectServiceCommands();
    connectCopyCommands();
    connectBackupCommands();
    connectFindCommands();
}

void TMainForm::run(const std::function<void()> &handler)
{
    // PM lets waiting input run inside a handler; a second command must not start meanwhile.
    if (m_busy.isBusy())
        return;
    const WindowBusy::Scope busy(m_busy);
    runGuarded(m_prompter, handler);
}

void TMainForm::PM()
{
    QCoreApplication::processEvents();
}

void TMainForm::Msg(const QString &text)
{
    m_prompter.notice(text);
}

void TMainForm::SetBarText(const QString &text)
{
    m_status->setBarText(text);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The tree loads when the window is first shown, not when it comes back from the tray.
    if (!m_shown) {
        m_shown = true;
        run([this] { FormShow(); });
    }
}

void TMainForm::FormShow()
{
    PM();
    LoadConfig();
    noticeMissingKeys(catalogueKeyIds());
}

QWidget *TMainForm::panelOfType(int type) const
{
    switch (type) {
    case EntryType::Site:
        return ui.RzPServer;
    case EntryType::Bank:
        return ui.RzPWeb;
    case EntryType::General:
        return ui.RzQQ;
    case EntryType::Trade:
        return ui.RzPTB;
    default:
        return nullptr;
    }
}

QWidget *TMainForm::panelInFront() const
{
    // The last child in stacking order that covers the panels' place is the one seen.
    const QList<QWidget *> panels{ui.RzPServer, ui.RzPWeb, ui.RzQQ, ui.RzPTB, ui.RzPMemo, ui.RzPAbout};
    const QObjectList &children = ui.RzPAbout->parentWidget()->children();
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        auto *widget = qobject_cast<QWidget *>(*child);
        if (widget && panels.contains(widget) && !widget->isHidden())
            return widget;
    }
    return nullptr;
}

void TMainForm::bringToFront(QWidget *panel)
{
    if (panel)
        panel->raise();
}

// The About panel covers the others and the toolbar: what is shown when no entry is.
void TMainForm::showAbout()
{
    ui.RzPAbout->setVisible(true);
    ui.RzPAbout->raise();
}

void TMainForm::RzToolButton1Click()
{
    bringToFront(panelOfType(m_typeButtonImage));
}

void TMainForm::RzToolButton2Click()
{
    bringToFront(ui.RzPMemo);
}

bool TMainForm::hidesInTray() const
{
    return RzTrayIcon1 && QSystemTrayIcon::isSystemTrayAvailable();
}

void TMainForm::N13Click()
{
    m_exiting = true;
    const bool closed = close();
    m_exiting = false;
    if (closed)
        QCoreApplication::quit();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The caption's close button only hides the window; without a tray it exits instead.
    if (!m_exiting && hidesInTray()) {
        event->ignore();
        hide();
        return;
    }
    // FormCloseQuery: the guard decides whether the program ends.
    if (CheckFileSave() == Prompter::Cancel) {
        event->ignore();
        return;
    }
    event->accept();
    // A password copied from here does not outlive the program.
    m_clipboard->clearIfOurs();
    if (!m_exiting)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && hidesInTray())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void TMainForm::restoreFromTray()
{
    showNormal();
    raise();
    activateWindow();
}

} // namespace vantrel
