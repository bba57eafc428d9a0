// The edit state of the window, in one place: the entry shown and the entry edited, whether that
// is new or changed, whether changes count, the record row being modified, the passwords this user
// cannot decrypt, and the unsaved-change guard. Every way of showing another node or of reading
// the tree again goes through it, so each runs the guard first and then fills the panels from the
// store. No widgets: the panels are reached through EntryView.
#pragma once

#include "account_tree.h"
#include "entry_content.h"
#include "protected_values.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

namespace vantrel {

class AccountStore;
class EntryView;
class Prompter;

class EntryEditSession final : public QObject
{
    Q_OBJECT

public:
    // The guard's answer when nothing was pending; otherwise it answers with Prompter's numbers.
    static constexpr int NothingPending = -1;

    EntryEditSession(AccountStore &store, Prompter &prompter, EntryView &view, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(EntryEditSession)

    // The entry being created or last changed, which Save writes, and the type it is written as.
    TreeNode *editedEntry() const { return m_curNode; }
    std::optional<EntryType> editedType() const { return m_curType; }
    // The entry whose content the panels show; none while a group, or nothing, is shown.
    const TreeNode *shownEntry() const { return m_shown; }
    bool isNew() const { return m_isNew; }
    bool isChanged() const { return m_isChanged; }
    bool isTracking() const { return m_canTrack; }
    bool hasPending() const { return m_curNode && (m_isNew || m_isChanged); }

    // A node, asked for after the guard: its No may have taken a pending new entry out of the tree.
    using NodeChoice = std::function<TreeNode *()>;

    // Shows the chosen node (none, a group or an entry) after the guard, read afresh from the
    // store. False when nothing changed: the guard was cancelled, or a record row is being modified.
    bool show(const NodeChoice &chosen);
    // Runs an operation that may change the tree or the store's files, after the guard; the shown
    // entry is then read again from the store, or the About panel shown when it is gone. The
    // operation says whether it changed anything. False when it did not run.
    bool changeTree(const std::function<bool()> &operation);
    // CreateType: after the guard, asks for the name of a new entry of type, in the selected node's
    // group (the node itself when it is a group), and shows its emptied panel. The new entry,
    // pending until saved, or none.
    TreeNode *createEntry(const NodeChoice &selected, EntryType type);

    // A tracked control changed: the shown entry counts as changed while tracking is on.
    void controlChanged();
    // The change mark of the record commands: tracking on, then a change.
    void markChanged();

    // Save: writes the panels' content as the edited entry's. False when nothing was written:
    // nothing was pending, or the user kept a new key from being made.
    bool save();
    // The guard, CheckFileSave: asks about the pending new entry, then about changed content; only
    // the last answer counts, and Cancel ends the asking. Yes saves (a save that does not happen
    // counts as Cancel), No discards the pending edits (a new entry leaves the tree). Returns the
    // answer, or NothingPending.
    int CheckFileSave();

    // Before a lock, once the guard has let the pending edits go: no entry shown or edited, no row
    // being modified, the About panel in front.
    void forget();

    // EditIndex: the row of the shown list that the record editors modify, -1 while they add. While
    // a row is modified the shown entry cannot change.
    int modifiedRow() const { return m_modifiedRow; }
    bool isModifyingRow() const { return m_modifiedRow >= 0; }
    void beginRowModification(int row);
    void endRowModification();
    // The modification follows its row when these rows are removed, and ends when it is one of them.
    void rowsRemoved(const QList<int> &rows);

    // Whether stored is a password of the shown entry that this user cannot decrypt.
    bool isUndecryptable(const QString &stored) const { return m_undecryptable.contains(stored); }

signals:
    // A short outcome for the status bar.
    void barText(const QString &text);
    // An entry's content was read from the store into the panels.
    void entryShown();
    // A record row began or stopped being modified.
    void rowModificationChanged(bool modifying);

private:
    // The guard, and no row left half modified; false when the shown entry must stay.
    bool mayLeaveShownEntry();
    void load(TreeNode &entry);
    void showNothing();
    // What was read or saved of the shown entry's passwords and rows: another entry has none of it.
    void forgetStoredForms();
    void discardNewEntry();
    bool mayProtectPasswords();
    // While it runs the window fills the tracked controls itself: no change counts.
    void fill(const std::function<void()> &filling);

    AccountStore &m_store;
    Prompter &m_prompter;
    EntryView &m_view;
    TreeNode *m_curNode = nullptr;
    TreeNode *m_shown = nullptr;
    std::optional<EntryType> m_curType;
    bool m_isNew = false;
    bool m_isChanged = false;
    bool m_canTrack = false;
    bool m_filling = false;
    int m_modifiedRow = -1;
    QSet<QString> m_undecryptable;
    StoredForms m_storedForms; // of the shown entry's passwords, as read
    WrittenRows m_writtenRows; // of the shown entry's list, as its last save wrote them
};

} // namespace vantrel
