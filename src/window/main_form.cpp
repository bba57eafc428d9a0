#include "main_form.h"

#include "about_delegate.h"
#include "account_tree_model.h"
#include "atomic_file.h"
#include "entry_content.h"
#include "error_guard.h"
#include "labeled_edit.h"
#include "launcher.h"
#include "main_form_ui.h"
#include "my_http.h"
#include "main_form_ui_widgets.h"
#include "program_resources.h"
#include "protected_values.h"
#include "record_table_model.h"
#include "prompter.h"
#include "remote_desktop.h"
#include "store_error.h"
#include "text_file.h"
#include "tree_editor.h"
#include "update_check.h"
#include "web_address.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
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

// The site editors in the order of the site keys.
QList<LabeledEdit *> siteEditors(const MainFormUi &ui)
{
    return {ui.LabeledEdit1, ui.LabeledEdit2, ui.LabeledEdit3,  ui.LabeledEdit4,  ui.LabeledEdit5,
            ui.LabeledEdit9, ui.LabeledEdit6, ui.LabeledEdit7,  ui.LabeledEdit8,  ui.LabeledEdit10,
            ui.LabeledEdit11, ui.LabeledEdit12, ui.LabeledEdit16};
}

QString typeName(int type)
{
    switch (type) {
    case EntryType::Site:
        return QStringLiteral("站点类");
    case EntryType::Bank:
        return QStringLiteral("银行类");
    case EntryType::General:
        return QStringLiteral("普通类");
    case EntryType::Trade:
        return QStringLiteral("交易类");
    default:
        return {};
    }
}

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
    bind(ui.N11, &QAction::triggered, &TMainForm::N11Click);
    bind(ui.N5, &QAction::triggered, &TMainForm::N5Click);
    bind(ui.QQ1, &QAction::triggered, &TMainForm::QQ1Click);
    bind(ui.N1, &QAction::triggered, &TMainForm::N1Click);
    bind(ui.N22, &QAction::triggered, &TMainForm::N22Click);
    bind(ui.Button3, &QPushButton::clicked, &TMainForm::Button3Click);
    for (LabeledEdit *editor : siteEditors(ui))
        connect(editor, &QLineEdit::textChanged, this, &TMainForm::LabeledEdit1Change);
    connect(ui.Memo1, &QPlainTextEdit::textChanged, this, &TMainForm::LabeledEdit1Change);
    connect(m_treeModel, &QAbstractItemModel::modelAboutToBeReset, this, &TMainForm::rememberEditedNodes);
    connect(m_treeModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TMainForm::rememberEditedNodes);
    bind(ui.N23, &QAction::triggered, &TMainForm::N13Click);
    bind(ui.N13, &QAction::triggered, &TMainForm::N13Click);
    bind(ui.N20, &QAction::triggered, &TMainForm::N20Click);
    bind(ui.N24, &QAction::triggered, &TMainForm::N24Click);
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
    connectRecordCommands();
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

void TMainForm::N11Click()
{
    // A rebuild must not drop edits: the guard asks first.
    if (CheckFileSave() == Prompter::Cancel)
        return;
    LoadConfig();
    findEditedNodes();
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
    if (CheckFileSave() == Prompter::Cancel)
        return;
    const TreeNode *node = m_treeModel->nodeAt(ui.TreeV1->currentIndex());
    if (!node)
        return;
    CanTrack = false;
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
    const QScopedValueRollback filling(m_filling, true);
    ui.Memo1->clear();
    ui.RzPAbout->setVisible(false);
    QWidget *panel = panelOfType(type);
    if (!panel)
        return;
    showTypeButton(type);
    bringToFront(panel);
    if (type == EntryType::General) {
        ui.ComboBox1->setCurrentIndex(int(NameChoice::Custom));
        ComboBox1Select();
    }
    if (isListType(type))
        clearRecordEditors(type);
    EntryContent content = m_entries->LoadEntry(entry.name(), type);
    if (type == EntryType::Site) {
        const QList<LabeledEdit *> editors = siteEditors(ui);
        for (qsizetype i = 0; i < editors.size(); ++i)
            editors[i]->setText(content.siteFields.value(i));
    } else {
        recordModel(type).setRecords(std::move(content.records));
    }
    if (content.memo)
        ui.Memo1->setPlainText(*content.memo);
    m_shownEntry = m_treeModel->indexOf(&entry);
    CanTrack = true;
}

void TMainForm::showTypeButton(int type)
{
    m_typeButtonImage = type;
    ui.RzToolButton1->setIcon(resources::listImage(type));
    ui.RzToolButton1->setText(typeName(type));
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
    findEditedNodes();
    SetBarText(QStringLiteral("删除信息完毕~"));
}

void TMainForm::TreeV1DragDrop(TreeNode &moved, TreeNode *target)
{
    PM();
    m_editor->TreeV1DragDrop(moved, target);
    findEditedNodes();
    if (moved.level() == 1)
        ui.TreeV1->expand(m_treeModel->indexOf(moved.parent()));
}

// The request runs on the event loop: the window stays responsive, and the command waits for its
// answer before it can be given again.
void TMainForm::N24Click()
{
    ui.N24->setEnabled(false);
    PM();
    auto *http = new TMyHttp(this);
    http->HttpGetS(versionFileUrl(), [this, http](bool ok, const QString &body) {
        http->deleteLater();
        ui.N24->setEnabled(true);
        const UpdateOutcome outcome = judgeVersionReply(ok, body);
        runGuarded(m_prompter, [&] {
            if (outcome.kind == UpdateOutcome::NewVersion)
                Msg(outcome.text);
            else
                SetBarText(outcome.text);
        });
    });
}

void TMainForm::N5Click()
{
    CreateType(EntryType::Site);
}

void TMainForm::QQ1Click()
{
    CreateType(EntryType::General);
}

void TMainForm::N1Click()
{
    CreateType(EntryType::Bank);
}

void TMainForm::N22Click()
{
    CreateType(EntryType::Trade);
}

// A new entry of the type stands in the tree, pending, until it is saved or discarded.
void TMainForm::CreateType(int type)
{
    if (CheckFileSave() == Prompter::Cancel)
        return;
    CurType = type;
    TypeName = typeName(type);
    PM();
    // Taken as typed: no trimming, so that what is refused is what the user sees.
    const QString name = m_prompter.inputBox(QStringLiteral("新建") + TypeName, QStringLiteral("名称　"), QString());
    if (name.isEmpty())
        return;
    const NameCheck check = checkName(m_tree, name);
    if (check != NameCheck::Accepted) {
        Msg(refusalNotice(check));
        return;
    }
    ui.RzPAbout->setVisible(false);
    {
        const QScopedValueRollback filling(m_filling, true);
        ui.Memo1->clear();
        clearPanel(CurType);
    }
    bringToFront(panelOfType(CurType));
    showTypeButton(CurType);
    TreeNode *selected = m_treeModel->nodeAt(ui.TreeV1->currentIndex());
    if (!selected) {
        Msg(QStringLiteral("没有发现组，请先新建组"));
        return;
    }
    TreeNode &group = selected->level() == 0 ? *selected : *selected->parent();
    TreeNode *entry = m_tree.appendEntry(group, name, CurType, false);
    ui.TreeV1->expand(m_treeModel->indexOf(&group));
    ui.TreeV1->setCurrentIndex(m_treeModel->indexOf(entry));
    CurNode = m_treeModel->indexOf(entry);
    m_shownEntry = CurNode;
    IsNew = true;
    NewName = name;
}

// Empties the editors of a type's panel (ClearWeb, Clear1, Clear2, Clear3) and its rows.
void TMainForm::clearPanel(int type)
{
    if (type == EntryType::Site) {
        for (LabeledEdit *editor : siteEditors(ui))
            editor->clear();
        return;
    }
    clearRecordEditors(type);
    recordModel(type).clear();
}

void TMainForm::LabeledEdit1Change()
{
    if (CanTrack && !m_filling)
        InfoChange();
}

// The changed entry is the one the panels show, whatever the tree's selection is now.
void TMainForm::InfoChange()
{
    const TreeNode *shown = nodeOf(m_shownEntry);
    if (!shown)
        return;
    IsChanged = true;
    CurNode = m_shownEntry;
    CurType = shown->image();
}

EntryContent TMainForm::contentOfPanels() const
{
    EntryContent content;
    if (CurType == EntryType::Site) {
        for (const LabeledEdit *editor : siteEditors(ui))
            content.siteFields << editor->text();
    } else if (isListType(CurType)) {
        content.records = recordModel(CurType).records();
    }
    content.memo = memoText(ui.Memo1->toPlainText());
    return content;
}

void TMainForm::Button3Click()
{
    TreeNode *node = nodeOf(CurNode);
    if ((!IsNew && !IsChanged) || !node)
        return;
    m_entries->SaveEntry(m_tree, *node, CurType, contentOfPanels());
    IsNew = false;
    IsChanged = false;
    CanTrack = false;
    SetBarText(u'[' + node->name() + QStringLiteral("]信息保存完毕！"));
}

int TMainForm::CheckFileSave()
{
    const TreeNode *node = nodeOf(CurNode);
    if (!node)
        return -1;
    const auto ask = [this](const QString &name, const QString &what) {
        return m_prompter.askYesNoCancel(u"项目“"_qs + name + what + u"\r\n是否保存配置？"_qs);
    };
    int answer = -1;
    if (IsNew) {
        answer = ask(NewName, u"”的内容未保存，"_qs);
        if (answer == Prompter::Cancel)
            return answer; // Cancel means cancel, even with a second question to come
    }
    if (IsChanged)
        answer = ask(node->name(), u"”的内容更改后未保存，"_qs);
    if (answer == Prompter::Yes) {
        Button3Click();
    } else if (answer == Prompter::No) {
        if (IsNew) {
            m_tree.remove(*const_cast<TreeNode *>(node)); // nothing of it was ever written
            IsNew = false;
        }
        IsChanged = false;
    }
    return answer;
}

TreeNode *TMainForm::nodeOf(const QPersistentModelIndex &index) const
{
    return index.isValid() ? m_treeModel->nodeAt(index) : nullptr;
}

namespace {

QStringList pathOf(const TreeNode *node)
{
    return node && node->parent() ? QStringList{node->parent()->name(), node->name()} : QStringList{};
}

} // namespace

// Before a rebuild or a removal: the edited and the shown entry by group and name.
void TMainForm::rememberEditedNodes()
{
    // A node already gone keeps the path it had when it was still there.
    if (const TreeNode *node = nodeOf(CurNode))
        m_curNodePath = pathOf(node);
    if (const TreeNode *node = nodeOf(m_shownEntry))
        m_shownEntryPath = pathOf(node);
}

// After a rebuild or a removal: the same entries again, or a clean state when they are gone.
void TMainForm::findEditedNodes()
{
    const auto find = [this](const QStringList &path) -> QPersistentModelIndex {
        if (path.isEmpty())
            return {};
        for (const auto &group : m_tree.groups()) {
            if (group->name() != path[0])
                continue;
            for (const auto &entry : group->children()) {
                if (entry->name() == path[1])
                    return m_treeModel->indexOf(entry.get());
            }
        }
        return {};
    };
    if (!CurNode.isValid())
        CurNode = find(m_curNodePath);
    if (!m_shownEntry.isValid() && !m_shownEntryPath.isEmpty()) {
        m_shownEntry = find(m_shownEntryPath);
        if (!m_shownEntry.isValid()) {
            CanTrack = false;
            ui.RzPAbout->setVisible(true);
            ui.RzPAbout->raise();
        }
    }
    if (!CurNode.isValid())
        resetEditState();
    m_curNodePath.clear();
    m_shownEntryPath.clear();
}

void TMainForm::resetEditState()
{
    IsNew = false;
    IsChanged = false;
    CurNode = QPersistentModelIndex();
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
    // FormCloseQuery: the guard decides whether the program ends.
    if (CheckFileSave() == Prompter::Cancel) {
        event->ignore();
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
