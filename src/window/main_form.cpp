#include "main_form.h"

#include "about_delegate.h"
#include "account_tree_model.h"
#include "atomic_file.h"
#include "entry_content.h"
#include "error_guard.h"
#include "labeled_edit.h"
#include "launcher.h"
#include "main_form_ui.h"
#include "main_form_ui_widgets.h"
#include "program_resources.h"
#include "protected_values.h"
#include "record_table_model.h"
#include "prompter.h"
#include "remote_desktop.h"
#include "store_error.h"
#include "text_file.h"
#include "tree_editor.h"
#include "web_address.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace vantrel {

namespace {

const QString releaseNotesFileName = QStringLiteral("更新日志.txt");

} // namespace

TMainForm::TMainForm(const QString &appFolder, Prompter &prompter, Launcher &launcher, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<MainFormUi>()), ui(*m_ui), m_prompter(prompter), m_launcher(launcher)
{
    setObjectName(QStringLiteral("MainForm"));
    ui.setupUi(this);
    setWindowIcon(resources::programIcon());
    m_status = std::make_unique<StatusMessages>(ui.RzStatusPane2);
    FormCreate(appFolder);
    setupTree();
    setupRecordLists();
    setupTray();
    connectCommands();
}

// The catalogue is released with the window.
TMainForm::~TMainForm() = default;

void TMainForm::FormCreate(const QString &appFolder)
{
    m_catalogue = std::make_unique<Catalogue>(appFolder);
    m_entries = std::make_unique<EntryStore>(*m_catalogue, ProtectedValues::forCurrentUser());
    m_editor = std::make_unique<TreeEditor>(*m_catalogue, m_tree);
    EditIndex = -1;
    PM();
    runGuarded(m_prompter, [this] { writeReleaseNotes(); });
    ui.RzPAbout->setVisible(true);
    ui.RzPAbout->raise();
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

void TMainForm::setupTree()
{
    m_treeModel = new AccountTreeModel(m_tree, &resources::listImage, this);
    m_treeModel->setRenameHandler([this](TreeNode &node, const QString &name) { return TreeV1Edited(node, name); });
    m_treeModel->setDropHandler([this](TreeNode &moved, TreeNode *target) {
        run([&] { TreeV1DragDrop(moved, target); });
    });
    ui.TreeV1->setDragDropMode(QAbstractItemView::InternalMove);
    ui.TreeV1->setDefaultDropAction(Qt::MoveAction);
    ui.TreeV1->setDragDropOverwriteMode(true); // a drop over a row lands on that row
    ui.TreeV1->setModel(m_treeModel);
    ui.TreeV1->setContextMenuPolicy(Qt::CustomContextMenu);
    ui.RzListBox1->setItemDelegate(new AboutDelegate(ui.RzListBox1));
}

void TMainForm::setupRecordLists()
{
    const auto titles = [](const auto &columns) {
        QStringList headers;
        for (const RecordColumn &column : columns)
            headers << column.caption.toString();
        return headers;
    };
    m_generalRecords = new RecordTableModel(titles(generalListColumns), &resources::listImage, this);
    m_bankRecords = new RecordTableModel(titles(bankListColumns), &resources::listImage, this);
    m_tradeRecords = new RecordTableModel(titles(tradeListColumns), &resources::listImage, this);
    ui.ListView1->setModel(m_generalRecords);
    ui.ListView2->setModel(m_bankRecords);
    ui.ListView3->setModel(m_tradeRecords);
}

RecordTableModel &TMainForm::recordModel(int type) const
{
    switch (type) {
    case EntryType::Bank:
        return *m_bankRecords;
    case EntryType::Trade:
        return *m_tradeRecords;
    default:
        return *m_generalRecords;
    }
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

template <typename Signal, typename Sender>
void TMainForm::bind(Sender *sender, Signal signal, void (TMainForm::*handler)())
{
    connect(sender, signal, this, [this, handler] { run([this, handler] { (this->*handler)(); }); });
}

void TMainForm::connectCommands()
{
    bind(ui.N11, &QAction::triggered, &TMainForm::LoadConfig);
    bind(ui.N23, &QAction::triggered, &TMainForm::N13Click);
    bind(ui.N13, &QAction::triggered, &TMainForm::N13Click);
    bind(ui.N20, &QAction::triggered, &TMainForm::N20Click);
    bind(ui.RzStatusPane3, &ClickLabel::clicked, &TMainForm::N20Click);
    bind(ui.RzToolButton1, &QToolButton::clicked, &TMainForm::RzToolButton1Click);
    bind(ui.RzToolButton2, &QToolButton::clicked, &TMainForm::RzToolButton2Click);
    bind(ui.SpeedButton2, &QToolButton::clicked, &TMainForm::SpeedButton2Click);
    bind(ui.SpeedButton3, &QToolButton::clicked, &TMainForm::SpeedButton3Click);
    bind(ui.SpeedButton5, &QToolButton::clicked, &TMainForm::SpeedButton5Click);
    bind(ui.SpeedButton6, &QToolButton::clicked, &TMainForm::SpeedButton6Click);
    bind(ui.TreeV1, &QAbstractItemView::clicked, &TMainForm::TreeV1Click);
    bind(ui.Button1, &QPushButton::clicked, &TMainForm::N4Click);
    bind(ui.N4, &QAction::triggered, &TMainForm::N4Click);
    bind(ui.N3, &QAction::triggered, &TMainForm::N3Click);
    bind(ui.D1, &QAction::triggered, &TMainForm::D1Click);
    connect(ui.TreeV1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { run([&] { PopTreeViewPopup(position); }); });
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
}

void TMainForm::LoadConfig()
{
    if (vantrel::LoadConfig(*m_catalogue, m_tree))
        showLoadedTree();
}

void TMainForm::showLoadedTree()
{
    if (!m_tree.isEmpty()) {
        ui.TreeV1->setFocus();
        ui.TreeV1->setCurrentIndex(m_treeModel->indexOf(m_tree.groups().front().get()));
    }
    ui.TreeV1->expandAll();
}

void TMainForm::TreeV1Click()
{
    // Names change in place only through the rename command, for one edit.
    m_treeModel->setRenameAllowed(false);
    const TreeNode *node = m_treeModel->nodeAt(ui.TreeV1->currentIndex());
    if (!node)
        return;
    if (node->level() == 0) {
        ui.RzPAbout->setVisible(true);
        ui.RzPAbout->raise();
        return;
    }
    showEntry(*node);
}

// Fills the entry's panel from the store and brings it to the front.
void TMainForm::showEntry(const TreeNode &entry)
{
    const int type = entry.image();
    ui.Memo1->clear();
    ui.RzPAbout->setVisible(false);
    QWidget *panel = panelOfType(type);
    if (!panel)
        return;
    showTypeButton(type);
    bringToFront(panel);
    if (type == EntryType::General) {
        ui.ComboBox1->setCurrentIndex(2); // "自定义": the kind is typed into "名称"
        ui.LabeledEdit35->setVisible(true);
    }
    EntryContent content = m_entries->LoadEntry(entry.name(), type);
    if (type == EntryType::Site) {
        const QList<LabeledEdit *> editors{ui.LabeledEdit1,  ui.LabeledEdit2,  ui.LabeledEdit3, ui.LabeledEdit4,
                                           ui.LabeledEdit5,  ui.LabeledEdit9,  ui.LabeledEdit6, ui.LabeledEdit7,
                                           ui.LabeledEdit8,  ui.LabeledEdit10, ui.LabeledEdit11, ui.LabeledEdit12,
                                           ui.LabeledEdit16};
        for (qsizetype i = 0; i < editors.size(); ++i)
            editors[i]->setText(content.siteFields.value(i));
    } else {
        recordModel(type).setRecords(std::move(content.records));
    }
    if (content.memo)
        ui.Memo1->setPlainText(*content.memo);
}

void TMainForm::showTypeButton(int type)
{
    static const QHash<int, QString> names{{EntryType::Site, QStringLiteral("站点类")},
                                           {EntryType::Bank, QStringLiteral("银行类")},
                                           {EntryType::General, QStringLiteral("普通类")},
                                           {EntryType::Trade, QStringLiteral("交易类")}};
    m_typeButtonImage = type;
    ui.RzToolButton1->setIcon(resources::listImage(type));
    ui.RzToolButton1->setText(names.value(type));
}

void TMainForm::N4Click()
{
    const QString name = m_prompter.inputBox(QStringLiteral("新建分组"), QStringLiteral("名称　"), QString());
    TreeNode *added = nullptr;
    const NameCheck check = m_editor->addGroup(name, &added);
    if (check == NameCheck::Accepted)
        ui.TreeV1->setCurrentIndex(m_treeModel->indexOf(added));
    else if (check != NameCheck::Empty)
        Msg(refusalNotice(check));
}

void TMainForm::N3Click()
{
    const QModelIndex current = ui.TreeV1->currentIndex();
    if (!current.isValid())
        return;
    m_treeModel->setRenameAllowed(true);
    ui.TreeV1->edit(current);
}

// The end of an in-place edit: a refused name keeps the old one and the editing starts again.
bool TMainForm::TreeV1Edited(TreeNode &node, const QString &name)
{
    NameCheck check = NameCheck::Accepted;
    const bool done = runGuarded(m_prompter, [&] { check = m_editor->rename(node, name); });
    if (done && check != NameCheck::Accepted) {
        Msg(refusalNotice(check));
        QTimer::singleShot(0, this, [this, target = &node] { WMEditItem(target); });
        return false;
    }
    m_treeModel->setRenameAllowed(false);
    return done;
}

void TMainForm::WMEditItem(const TreeNode *node)
{
    const QModelIndex index = m_treeModel->indexOf(node);
    if (index.isValid() && m_treeModel->isRenameAllowed())
        ui.TreeV1->edit(index);
}

void TMainForm::D1Click()
{
    TreeNode *node = m_treeModel->nodeAt(ui.TreeV1->currentIndex());
    if (!node)
        return;
    const QString question = node->level() == 1
        ? QStringLiteral("确定要删除项目“%1”？").arg(node->name())
        : QStringLiteral("确定要删除分组“%1”，及分组下全部内容？").arg(node->name());
    if (!m_prompter.confirm(question))
        return;
    PM();
    m_editor->deleteNode(*node);
    showLoadedTree();
    SetBarText(QStringLiteral("删除信息完毕~"));
}

void TMainForm::TreeV1DragDrop(TreeNode &moved, TreeNode *target)
{
    PM();
    m_editor->TreeV1DragDrop(moved, target);
    if (moved.level() == 1)
        ui.TreeV1->expand(m_treeModel->indexOf(moved.parent()));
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

void TMainForm::RzToolButton1Click()
{
    bringToFront(panelOfType(m_typeButtonImage));
}

void TMainForm::RzToolButton2Click()
{
    bringToFront(ui.RzPMemo);
}

void TMainForm::PopTreeViewPopup(const QPoint &position)
{
    // A right-clicked node becomes the selection without being shown: the panels keep their entry.
    const QModelIndex clicked = ui.TreeV1->indexAt(position);
    if (clicked.isValid())
        ui.TreeV1->selectionModel()->setCurrentIndex(clicked, QItemSelectionModel::ClearAndSelect);
    const bool hasNode = ui.TreeV1->currentIndex().isValid();
    ui.N2->setEnabled(true);
    ui.N4->setEnabled(true);
    for (QAction *item : {ui.N5, ui.QQ1, ui.N1, ui.N22, ui.D1, ui.N3})
        item->setEnabled(hasNode);
    ui.PopTreeView->popup(ui.TreeV1->viewport()->mapToGlobal(position));
}

void TMainForm::N20Click()
{
    openWebAddress(m_launcher, makerSiteUrl.toString());
}

void TMainForm::SpeedButton2Click()
{
    switch (startRemoteDesktop(m_launcher, ui.LabeledEdit1->text())) {
    case RemoteDesktopResult::Started:
        break;
    case RemoteDesktopResult::NoAddress:
        SetBarText(noRemoteAddressText.toString());
        break;
    case RemoteDesktopResult::NoClient:
        SetBarText(noRemoteClientText.toString());
        break;
    }
}

void TMainForm::openAddress(const QString &text, QStringView emptyText)
{
    switch (openWebAddress(m_launcher, text)) {
    case OpenResult::Opened:
        break;
    case OpenResult::Empty:
        SetBarText(emptyText.toString());
        break;
    case OpenResult::Refused:
        SetBarText(refusedAddressText.toString());
        break;
    }
}

void TMainForm::SpeedButton3Click()
{
    openAddress(ui.LabeledEdit9->text(), noDomainAddressText);
}

void TMainForm::SpeedButton5Click()
{
    openAddress(ui.LabeledEdit22->text(), noWebAddressText);
}

void TMainForm::SpeedButton6Click()
{
    openAddress(ui.LabeledEdit17->text(), noWebAddressText);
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
    event->accept();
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
