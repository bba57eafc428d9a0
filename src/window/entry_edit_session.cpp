#include "entry_edit_session.h"

#include "account_store.h"
#include "entry_view.h"
#include "prompter.h"
#include "record_rules.h"
#include "type_names.h"

#include <QDir>
#include <utility>

namespace vantrel {

namespace {

// An entry by group and name, the way it is found again after the tree is read anew.
QStringList pathOf(const TreeNode *entry)
{
    return entry ? QStringList{entry->parent()->name(), entry->name()} : QStringList{};
}

TreeNode *findEntry(const AccountTree &tree, const QStringList &path)
{
    return path.isEmpty() ? nullptr : tree.find(path[0], path[1]);
}

} // namespace

EntryEditSession::EntryEditSession(AccountStore &store, Prompter &prompter, EntryView &view, QObject *parent)
    : QObject(parent), m_store(store), m_prompter(prompter), m_view(view)
{
}

bool EntryEditSession::mayLeaveShownEntry()
{
    if (isModifyingRow()) {
        emit barText(QStringLiteral("请先点“确定修改”或“取消编辑”。"));
        return false;
    }
    return CheckFileSave() != Prompter::Cancel;
}

bool EntryEditSession::show(const NodeChoice &chosen)
{
    if (!mayLeaveShownEntry())
        return false;
    TreeNode *node = chosen();
    if (!node)
        return true;
    if (node->level() == 0)
        showNothing();
    else
        load(*node);
    return true;
}

void EntryEditSession::forgetStoredForms()
{
    m_undecryptable.clear();
    m_storedForms = {};
    m_writtenRows = {};
}

void EntryEditSession::showNothing()
{
    m_shown = nullptr;
    m_canTrack = false;
    forgetStoredForms();
    m_view.showAbout();
}

// Nothing counts as shown until the content is in the panels, so a read that fails leaves tracking
// off and the About panel in front.
void EntryEditSession::load(TreeNode &entry)
{
    m_shown = nullptr;
    m_canTrack = false;
    forgetStoredForms();
    const std::optional<EntryType> type = entry.entryType();
    EntryContent content;
    if (type) {
        try {
            content = m_store.entries().LoadEntry(entry.name(), *type);
        } catch (...) {
            m_view.showAbout();
            throw;
        }
    }
    fill([&] { m_view.showEntry(type, content); });
    if (!type)
        return;
    m_undecryptable = std::move(content.undecryptable);
    m_storedForms = std::move(content.storedForms);
    m_shown = &entry;
    m_canTrack = true;
    emit entryShown();
}

bool EntryEditSession::changeTree(const std::function<bool()> &operation)
{
    if (!mayLeaveShownEntry())
        return false;
    // The nodes may not outlive the operation; until it ends the session holds none.
    const QStringList edited = pathOf(m_curNode);
    const QStringList shown = pathOf(m_shown);
    m_curNode = nullptr;
    m_shown = nullptr;
    const auto findAgain = [&](bool changed) {
        m_curNode = findEntry(m_store.tree(), edited);
        TreeNode *entry = findEntry(m_store.tree(), shown);
        if (!changed && entry)
            m_shown = entry;
        else if (entry)
            load(*entry);
        else if (!shown.isEmpty())
            showNothing();
    };
    bool changed = false;
    try {
        changed = operation();
    } catch (...) {
        findAgain(true);
        throw;
    }
    findAgain(changed);
    return true;
}

TreeNode *EntryEditSession::createEntry(const NodeChoice &chosen, EntryType type)
{
    if (!mayLeaveShownEntry())
        return nullptr;
    TreeNode *selected = chosen();
    // Taken as typed: no trimming, so that what is refused is what the user sees.
    const QString name = m_prompter.inputBox(u"新建"_qs + typeName(type), u"名称　"_qs, QString());
    if (name.isEmpty())
        return nullptr;
    // A refused name changes nothing, so it is refused before the panels are set up.
    TreeNode *added = nullptr;
    const NameCheck check =
        selected ? m_store.editor().addPendingEntry(selected->level() == 0 ? *selected : *selected->parent(),
                                                    name, type, &added)
                 : checkName(m_store.tree(), m_store.catalogue().configIni().document(), name);
    if (check != NameCheck::Accepted) {
        m_prompter.notice(refusalNotice(check));
        return nullptr;
    }
    forgetStoredForms();
    fill([&] { m_view.showNewEntry(type); });
    if (!added) {
        m_shown = nullptr; // the emptied panel shows no entry
        m_prompter.notice(u"没有发现组，请先新建组"_qs);
        return nullptr;
    }
    m_curNode = added;
    m_shown = added;
    m_curType = type;
    m_isNew = true;
    return added;
}

void EntryEditSession::controlChanged()
{
    // What changed is the entry the panels show, whatever the tree's selection has moved to.
    if (!m_canTrack || m_filling || !m_shown)
        return;
    m_isChanged = true;
    m_curNode = m_shown;
    m_curType = m_shown->entryType();
}

void EntryEditSession::markChanged()
{
    m_canTrack = true;
    controlChanged();
}

void EntryEditSession::fill(const std::function<void()> &filling)
{
    const bool was = std::exchange(m_filling, true);
    try {
        filling();
    } catch (...) {
        m_filling = was;
        throw;
    }
    m_filling = was;
}

bool EntryEditSession::save()
{
    if (!hasPending() || !m_curType || !mayProtectPasswords())
        return false;
    EntryContent content = m_view.enteredContent(*m_curType);
    const bool savesShownEntry = m_curNode == m_shown;
    if (savesShownEntry) {
        content.undecryptable = m_undecryptable;
        content.storedForms = m_storedForms;
    }
    const QStringList notes = m_store.entries().SaveEntry(m_store.tree(), *m_curNode, *m_curType, content,
                                                          savesShownEntry ? &m_writtenRows : nullptr);
    m_isNew = false;
    m_isChanged = false;
    // Tracking stays on for the shown entry, so what is typed after a save is asked about in turn.
    if (m_shown == m_curNode)
        m_canTrack = true;
    emit barText((QStringList{u'[' + m_curNode->name() + u"]信息保存完毕！"_qs} + notes).join(u' '));
    return true;
}

// A save makes the first key of an empty ring by itself only when no password waits for another
// key; otherwise a new key would split the folder between two keys, and the user decides.
bool EntryEditSession::mayProtectPasswords()
{
    switch (m_store.keyReadiness()) {
    case KeyReadiness::Ready:
        return true;
    case KeyReadiness::MayCreate:
        break;
    case KeyReadiness::Missing:
        if (!m_prompter.askYesNo(
                u"找不到保护本资料密码的密钥（%1），密钥文件应在：\r\n%2\r\n\r\n"
                u"若现在新建密钥：此后保存的密码只能用新密钥读取；旧密钥保护的密码在旧密钥恢复之前"
                u"一直无法读取。要恢复旧密钥，请选“否”，再用 主菜单 > “恢复密钥…”。\r\n\r\n"
                u"是否新建密钥并保存？"_qs.arg(
                    m_store.missingKeys().join(u", "),
                    QDir::toNativeSeparators(m_store.protection().userKey().folder()))))
            return false;
        break;
    }
    m_store.protection().userKey().allowNewKey();
    return true;
}

int EntryEditSession::CheckFileSave()
{
    if (!hasPending())
        return NothingPending;
    const auto ask = [&](const QString &what) {
        return m_prompter.askYesNoCancel(u"项目“"_qs + m_curNode->name() + what + u"\r\n是否保存配置？"_qs);
    };
    int answer = NothingPending;
    if (m_isNew) {
        answer = ask(u"”的内容未保存，"_qs);
        if (answer == Prompter::Cancel)
            return answer; // Cancel means cancel, even with a second question to come
    }
    if (m_isChanged)
        answer = ask(u"”的内容更改后未保存，"_qs);
    if (answer == Prompter::Yes) {
        // Edits the user wanted kept are not dropped because the save did not happen.
        if (!save())
            return Prompter::Cancel;
    } else if (answer == Prompter::No) {
        if (m_isNew)
            discardNewEntry();
        m_isChanged = false;
    }
    return answer;
}

void EntryEditSession::forget()
{
    endRowModification();
    m_curNode = nullptr;
    m_curType.reset();
    m_isNew = false;
    m_isChanged = false;
    showNothing();
}

// Nothing of a new entry was ever written, so dropping it is taking it out of the tree.
void EntryEditSession::discardNewEntry()
{
    TreeNode *entry = std::exchange(m_curNode, nullptr);
    m_isNew = false;
    if (m_shown == entry)
        showNothing();
    m_store.editor().discardPendingEntry(*entry);
}

void EntryEditSession::beginRowModification(int row)
{
    const bool was = isModifyingRow();
    m_modifiedRow = row;
    if (!was)
        emit rowModificationChanged(true);
}

void EntryEditSession::endRowModification()
{
    if (!isModifyingRow())
        return;
    m_modifiedRow = -1;
    emit rowModificationChanged(false);
}

void EntryEditSession::rowsRemoved(const QList<int> &rows)
{
    if (!isModifyingRow())
        return;
    const int row = rowAfterRemoval(m_modifiedRow, rows);
    if (row < 0)
        endRowModification();
    else
        m_modifiedRow = row;
}

} // namespace vantrel
