// The edit state of the shown entry and the unsaved-change guard.
#include "entry_edit_session.h"

#include "entry_content.h"
#include "prompter.h"
#include "tree_editor.h"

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
    if (path.isEmpty())
        return nullptr;
    for (const auto &group : tree.groups()) {
        if (group->name() != path[0])
            continue;
        for (const auto &entry : group->children()) {
            if (entry->name() == path[1])
                return entry.get();
        }
    }
    return nullptr;
}

} // namespace

void EntryEditSession::beginShowing()
{
    m_canTrack = false;
    m_shown = nullptr;
}

void EntryEditSession::entryShown(TreeNode &entry)
{
    m_shown = &entry;
    m_canTrack = true;
}

NameCheck EntryEditSession::createEntry(TreeNode &selected, const QString &name, int type)
{
    TreeNode &group = selected.level() == 0 ? selected : *selected.parent();
    TreeNode *added = nullptr;
    const NameCheck check = m_editor.addPendingEntry(group, name, type, &added);
    if (check != NameCheck::Accepted)
        return check;
    m_curNode = added;
    m_shown = added;
    m_curType = type;
    m_isNew = true;
    return check;
}

void EntryEditSession::controlChanged()
{
    // What changed is the entry the panels show, whatever the tree's selection has moved to.
    if (!m_canTrack || m_filling || !m_shown)
        return;
    m_isChanged = true;
    m_curNode = m_shown;
    m_curType = m_shown->image();
}

void EntryEditSession::markChanged()
{
    m_canTrack = true;
    controlChanged();
}

const TreeNode *EntryEditSession::save(const EntryContent &content)
{
    if (!hasPending())
        return nullptr;
    m_store.SaveEntry(m_tree, *m_curNode, m_curType, content);
    m_isNew = false;
    m_isChanged = false;
    if (m_shown == m_curNode)
        m_canTrack = true;
    return m_curNode;
}

int EntryEditSession::CheckFileSave(Prompter &prompter, const std::function<void()> &save)
{
    if (!hasPending())
        return NothingPending;
    const auto ask = [&](const QString &what) {
        return prompter.askYesNoCancel(u"项目“"_qs + m_curNode->name() + what + u"\r\n是否保存配置？"_qs);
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
        save();
    } else if (answer == Prompter::No) {
        if (m_isNew)
            discardNewEntry();
        m_isChanged = false;
    }
    return answer;
}

// Nothing of a new entry was ever written, so dropping it is taking it out of the tree.
void EntryEditSession::discardNewEntry()
{
    TreeNode *entry = std::exchange(m_curNode, nullptr);
    m_isNew = false;
    if (m_shown == entry)
        forgetShownEntry();
    m_editor.discardPendingEntry(*entry);
}

void EntryEditSession::forgetShownEntry()
{
    m_shown = nullptr;
    m_canTrack = false;
    if (m_shownEntryGone)
        m_shownEntryGone();
}

void EntryEditSession::changeTree(const std::function<void()> &operation)
{
    // The nodes may not outlive the operation; until it ends the session holds none.
    const QStringList edited = pathOf(m_curNode);
    const QStringList shown = pathOf(m_shown);
    m_curNode = nullptr;
    m_shown = nullptr;
    try {
        operation();
    } catch (...) {
        findAgain(edited, shown);
        throw;
    }
    findAgain(edited, shown);
}

void EntryEditSession::findAgain(const QStringList &edited, const QStringList &shown)
{
    m_curNode = findEntry(m_tree, edited);
    if (!m_curNode) {
        m_isNew = false;
        m_isChanged = false;
    }
    m_shown = findEntry(m_tree, shown);
    if (!shown.isEmpty() && !m_shown)
        forgetShownEntry();
}

} // namespace vantrel
