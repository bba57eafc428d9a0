// The one window: its making, the tray, the window services, the update check and the end of the
// program.
#include "main_form.h"

#include "about_panel.h"
#include "account_tree_model.h"
#include "atomic_file.h"
#include "backup_controller.h"
#include "csv_import_controller.h"
#include "entry_edit_session.h"
#include "error_guard.h"
#include "find_controller.h"
#include "key_controller.h"
#include "lock_controller.h"
#include "main_form_ui.h"
#include "main_form_ui_widgets.h"
#include "my_http.h"
#include "panel_stack.h"
#include "password_health_controller.h"
#include "program_resources.h"
#include "prompter.h"
#include "secret_clipboard.h"
#include "start_loading.h"
#include "store_error.h"
#include "text_file.h"
#include "web_address.h"
#include "window_services.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace vantrel {

namespace {

const QString releaseNotesFileName = QStringLiteral("更新日志.txt");

// The notes are written out at every start and shown from the file just written.
QStringList writeReleaseNotes(const QString &appPath)
{
    const QString path = appPath + releaseNotesFileName;
    if (const std::optional<QString> failure = replaceFileAtomically(path, resources::releaseNotes()))
        throw StoreError::cannotCreate(path, *failure);
    LineList notes;
    notes.LoadFromFile(path);
    return notes.lines();
}

} // namespace

TMainForm::TMainForm(const QString &appFolder, Prompter &prompter, Launcher &launcher, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<MainFormUi>()), ui(*m_ui),
      m_store(appFolder, Catalogue::Use::ReadWrite, UserKey::defaultFolder())
{
    // A keyring that stays locked costs the window its passwords, shown as such, not its tree.
    m_store.protection().userKey().readWithoutFailedKeyring();
    ui.setupUi(this);
    setWindowIcon(resources::programIcon());
    m_status = std::make_unique<StatusMessages>(ui.RzStatusPane2);
    m_clipboard = new SecretClipboard(QGuiApplication::clipboard(), SecretClipboard::defaultClearDelay, this);
    m_services = std::make_unique<WindowServices>(prompter, launcher, *m_status, *m_clipboard);
    m_panels = std::make_unique<PanelStack>(ui.client, ui.RzToolButton1);
    m_session = new EntryEditSession(m_store, prompter, *m_panels, this);
    m_panels->build(*m_services, *m_session);
    ui.setupTabOrder(m_panels->tabOrder());
    FormCreate();
    setupTree();
    setupTray();
    connectControllers();
    connectCommands();
}

// The panels, the models and the controllers use the store and the services, which go before Qt
// deletes the window's children: those go first.
TMainForm::~TMainForm()
{
    m_loading.reset();
    delete m_lock;
    delete m_find;
    delete m_treeModel;
    delete ui.client;
}

void TMainForm::FormCreate()
{
    PM();
    runGuarded(m_services->prompter(),
               [this] { m_panels->about().showNotes(writeReleaseNotes(m_store.catalogue().appPath())); });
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

void TMainForm::connectControllers()
{
    m_find = new FindController(*this, m_panels->about(), m_store, *m_services);
    m_keys = new KeyController(m_store, *m_services, *m_session, this);
    m_backups = new BackupController(m_store, *m_services, *m_session, this);
    m_csvImport = new CsvImportController(m_store, *m_services, *m_session, this);
    m_health = new PasswordHealthController(*this, m_store);
    QList<QAction *> lockedOut = ui.N7->menu()->actions();
    lockedOut.removeIf([this](const QAction *action) {
        return action->isSeparator() || action == ui.N23 || action == ui.LockItem;
    });
    m_lock = new LockController({*this, *m_session, *m_panels, *m_find, *m_health, ui.LockItem, lockedOut},
                                m_store, *m_services, LockSettings(LockSettings::defaultPath()), this);
    // Emitted inside the unlock command, which guards it.
    connect(m_lock, &LockController::unlocked, this, &TMainForm::showUnlocked);
    const auto showHit = [this](const SearchHit &hit) {
        m_services->run([&] { showNode(m_store.tree().find(hit.group, hit.entry), hit.recordRow); });
    };
    connect(m_find, &FindController::hitChosen, this, showHit);
    connect(m_health, &PasswordHealthController::placeChosen, this, showHit);
    connect(m_keys, &KeyController::treeReloaded, this, &TMainForm::showLoadedTree);
    connect(m_backups, &BackupController::treeReloaded, this, &TMainForm::showLoadedTree);
    connect(m_csvImport, &CsvImportController::treeReloaded, this, &TMainForm::showLoadedTree);
    connect(m_session, &EntryEditSession::barText, this, &TMainForm::SetBarText);
    // The list a row is being modified in must stay the one shown.
    connect(m_session, &EntryEditSession::rowModificationChanged, ui.TreeV1,
            [this](bool modifying) { ui.TreeV1->setEnabled(!modifying); });
}

void TMainForm::connectCommands()
{
    const auto bind = [this](auto *sender, auto signal, auto handler) {
        m_services->bind(sender, signal, this, [this, handler] { std::invoke(handler, this); });
    };
    bind(ui.N23, &QAction::triggered, &TMainForm::N13Click);
    bind(ui.N13, &QAction::triggered, &TMainForm::N13Click);
    bind(ui.N20, &QAction::triggered, &TMainForm::N20Click);
    bind(ui.RzStatusPane3, &ClickLabel::clicked, &TMainForm::N20Click);
    bind(ui.N24, &QAction::triggered, &TMainForm::N24Click);
    bind(ui.RzToolButton1, &QToolButton::clicked,
         [](TMainForm *form) { form->m_panels->RzToolButton1Click(); });
    bind(ui.RzToolButton2, &QToolButton::clicked,
         [](TMainForm *form) { form->m_panels->RzToolButton2Click(); });
    bind(ui.N11, &QAction::triggered, &TMainForm::LoadConfig);
    bind(ui.Button1, &QPushButton::clicked, &TMainForm::N4Click);
    bind(ui.N4, &QAction::triggered, &TMainForm::N4Click);
    bind(ui.N3, &QAction::triggered, &TMainForm::N3Click);
    bind(ui.D1, &QAction::triggered, &TMainForm::D1Click);
    bind(ui.TreeV1, &QAbstractItemView::clicked, &TMainForm::TreeV1Click);
    bind(ui.N5, &QAction::triggered, &TMainForm::N5Click);
    bind(ui.QQ1, &QAction::triggered, &TMainForm::QQ1Click);
    bind(ui.N1, &QAction::triggered, &TMainForm::N1Click);
    bind(ui.N22, &QAction::triggered, &TMainForm::N22Click);
    bind(ui.Button3, &QPushButton::clicked, &TMainForm::Button3Click);
    bind(ui.N25, &QAction::triggered, [](TMainForm *form) { form->m_find->N25Click(); });
    bind(ui.RestoreBackup, &QAction::triggered,
         [](TMainForm *form) { form->m_backups->RestoreBackupClick(); });
    bind(ui.KeyBackupItem, &QAction::triggered, [](TMainForm *form) { form->m_keys->KeyBackupClick(); });
    bind(ui.KeyRestoreItem, &QAction::triggered, [](TMainForm *form) { form->m_keys->KeyRestoreClick(); });
    bind(ui.DataExportItem, &QAction::triggered, [](TMainForm *form) { form->m_keys->DataExportClick(); });
    bind(ui.DataImportItem, &QAction::triggered, [](TMainForm *form) { form->m_keys->DataImportClick(); });
    bind(ui.CsvImportItem, &QAction::triggered, [](TMainForm *form) { form->m_csvImport->CsvImportClick(); });
    bind(ui.PasswordHealthItem, &QAction::triggered,
         [](TMainForm *form) { form->m_health->PasswordHealthClick(); });
    connect(ui.LockItem, &QAction::triggered, m_lock, &LockController::LockClick);
    bind(ui.MasterPassphraseItem, &QAction::triggered,
         [](TMainForm *form) { form->m_lock->MasterPassphraseClick(); });
    bind(ui.IdleLockItem, &QAction::triggered, [](TMainForm *form) { form->m_lock->IdleLockClick(); });
    connect(ui.TreeV1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { m_services->run([&] { PopTreeViewPopup(position); }); });
}

void TMainForm::PM()
{
    m_services->PM();
}

void TMainForm::Msg(const QString &text)
{
    m_services->Msg(text);
}

void TMainForm::SetBarText(const QString &text)
{
    m_services->SetBarText(text);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The tree loads when the window is first shown, not when it comes back from the tray.
    if (!m_shown) {
        m_shown = true;
        m_services->run([this] { FormShow(); });
    }
}

void TMainForm::FormShow()
{
    PM();
    // A master passphrase keeps the tree unread until it is given.
    if (m_lock->lockAtStart())
        return;
    // A large catalogue takes a while to read: the window shows first, the tree when it is read.
    m_loading = std::make_unique<StartLoading>(m_services->busy(), *this,
                                               QList<QWidget *>{ui.MainMenu1, ui.RzPBottom});
    ui.TreeV1->viewport()->installEventFilter(this);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (m_loading && watched == ui.TreeV1->viewport() && event->type() == QEvent::Paint)
        loadAtStartSoon();
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // Hidden before its first paint (minimised into the tray): the tree is read all the same.
    if (m_loading)
        loadAtStartSoon();
}

// Queued, so that the paint reaches the screen first.
void TMainForm::loadAtStartSoon()
{
    ui.TreeV1->viewport()->removeEventFilter(this);
    QMetaObject::invokeMethod(this, &TMainForm::loadAtStart, Qt::QueuedConnection);
}

// The start's busy mark keeps every command out while the tree is read; the notices are a command.
void TMainForm::loadAtStart()
{
    if (!m_loading)
        return; // asked for twice
    const bool read = runGuarded(m_services->prompter(), [this] { LoadConfig(); });
    // Clicks and keys given while the tree was read reach the window now, and are refused with the
    // rest: the controls they were aimed at were off.
    PM();
    m_loading.reset();
    if (read)
        m_services->run([this] { noticeAfterLoad(); });
    emit loaded();
}

void TMainForm::noticeAfterLoad()
{
    m_keys->noticeMissingCatalogueKeys();
    m_keys->noticeKeysInFiles();
}

void TMainForm::showUnlocked(const QString &group, const QString &entry)
{
    LoadConfig();
    noticeAfterLoad();
    if (!entry.isEmpty())
        showNode(m_store.tree().find(group, entry), -1);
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
    // The guard decides whether the program ends.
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

void TMainForm::N20Click()
{
    openWebAddress(m_services->launcher(), makerSiteUrl.toString());
}

// The request runs on the event loop: the window stays responsive, and the command waits for its
// answer before it can be given again.
void TMainForm::N24Click()
{
    ui.N24->setEnabled(false);
    m_status->setLastingText(checkingText.toString());
    PM();
    auto *http = new TMyHttp(this, m_updateSource.deadline);
    http->HttpGetS(m_updateSource.url, [this, http](const HttpReply &reply) {
        http->deleteLater();
        ui.N24->setEnabled(true);
        const UpdateOutcome outcome = judgeVersionReply(reply);
        runGuarded(m_services->prompter(), [&] {
            if (outcome.kind == UpdateOutcome::NewVersion) {
                SetBarText(QString()); // the check is over; the notice tells the rest
                Msg(outcome.text);
            } else {
                SetBarText(outcome.text);
            }
        });
    });
}

} // namespace vantrel
