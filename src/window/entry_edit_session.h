// The edit state of the entry the window shows: which entry that is, whether it is new or changed
// since it was loaded or saved, whether changes of the panels count, and the unsaved-change guard
// that decides what becomes of pending edits. Tree and store calls only, no widgets: the window's
// handlers read and fill the controls and tell the session what happened.
#pragma once

#include "name_rules.h"

#include <QStringList>
#include <functional>

namespace vantrel {

class AccountTree;
struct EntryContent;
class EntryStore;
class Prompter;
class TreeEditor;
class TreeNode;

class EntryEditSession final
{
public:
    // The guard's answer when nothing was pending; otherwise it answers with Prompter's numbers.
    static constexpr int NothingPending = -1;

    EntryEditSession(AccountTree &tree, TreeEditor &editor, EntryStore &store)
        : m_tree(tree), m_editor(editor), m_store(store)
    {
    }
    Q_DISABLE_COPY_MOVE(EntryEditSession)

    // The entry being created or last changed, which Save writes, and the type it is written as.
    TreeNode *editedEntry() const { return m_curNode; }
    int editedType() const { return m_curType; }
    // The entry whose content the panels show; none while a group, or nothing, is shown.
    const TreeNode *shownEntry() const { return m_shown; }
    bool isNew() const { return m_isNew; }
    bool isChanged() const { return m_isChanged; }
    bool isTracking() const { return m_canTrack; }
    bool hasPending() const { return m_curNode && (m_isNew || m_isChanged); }

    // A selection: before the panels are filled nothing counts as shown, so a load that fails
    // leaves tracking off; once the entry's content is in the panels, its changes count.
    void beginShowing();
    void entryShown(TreeNode &entry);

    // A pending new entry of type, last in selected's group (selected itself when it is a group).
    // It is shown and counts as new until it is saved or the guard discards it.
    NameCheck createEntry(TreeNode &selected, const QString &name, int type);

    // A tracked control changed: the shown entry counts as changed while tracking is on.
    void controlChanged();
    // The change mark of the record commands: tracking on, then a change.
    void markChanged();

    // While a Filling lives, the window itself is filling the tracked controls: no change counts.
    class Filling final
    {
    public:
        explicit Filling(EntryEditSession &session) : m_session(session), m_was(session.m_filling)
        {
            m_session.m_filling = true;
        }
        ~Filling() { m_session.m_filling = m_was; }
        Q_DISABLE_COPY_MOVE(Filling)

    private:
        EntryEditSession &m_session;
        bool m_was;
    };

    // Save: writes content as the edited entry's content. The saved entry, or none when nothing
    // was pending. Tracking stays on, so what is typed after a save is asked about in turn.
    const TreeNode *save(const EntryContent &content);

    // The guard, CheckFileSave: asks about the pending new entry, then about changed content; only
    // the last answer counts, and Cancel ends the asking. Yes runs save, No discards the pending
    // edits (a new entry leaves the tree). Returns the answer, or NothingPending.
    int CheckFileSave(Prompter &prompter, const std::function<void()> &save);

    // Called whenever the shown entry leaves the tree, so the panels stop showing it.
    void setShownEntryGoneHandler(std::function<void()> handler) { m_shownEntryGone = std::move(handler); }
    // Runs an operation that may remove nodes or rebuild the tree. The edited and the shown entry
    // are found again afterwards by group and name; one that is gone leaves the edit state clean.
    void changeTree(const std::function<void()> &operation);

private:
    void forgetShownEntry();
    void discardNewEntry();
    void findAgain(const QStringList &edited, const QStringList &shown);

    AccountTree &m_tree;
    TreeEditor &m_editor;
    EntryStore &m_store;
    std::function<void()> m_shownEntryGone;
    TreeNode *m_curNode = nullptr;
    TreeNode *m_shown = nullptr;
    int m_curType = 0;
    bool m_isNew = false;
    bool m_isChanged = false;
    bool m_canTrack = false;
    bool m_filling = false;
};

} // namespace vantrel
