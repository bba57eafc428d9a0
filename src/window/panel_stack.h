// The right side of the window: the panels that share one place, which of them is in front, and
// the toolbar's type and memo buttons that bring them forward. It fills the panels for the edit
// session and reads them back.
#pragma once

#include "entry_view.h"

#include <QRect>

class QToolButton;
class QWidget;

namespace vantrel {

class AboutPanel;
class EntryEditSession;
class MemoPanel;
class RecordPanel;
class SitePanel;
class WindowServices;

class PanelStack final : public EntryView
{
public:
    // The place every entry panel shares: right of the tree, below the toolbar.
    static constexpr QRect entryPanelPlace{160, 34, 428, 372};
    // The About panel covers the toolbar too.
    static constexpr QRect aboutPanelPlace{160, 2, 428, 404};

    PanelStack(QWidget *client, QToolButton *typeButton);
    Q_DISABLE_COPY_MOVE(PanelStack)

    // Makes the panels, the About panel in front.
    void build(WindowServices &services, EntryEditSession &session);

    SitePanel &site() const { return *m_site; }
    RecordPanel &records(EntryType type) const;
    MemoPanel &memo() const { return *m_memo; }
    AboutPanel &about() const { return *m_about; }

    // The panel of an entry type, and the right-hand panel that is seen.
    QWidget *panelOfType(EntryType type) const;
    QWidget *panelInFront() const;
    // The panels' controls that take the focus, in the window's tab order.
    QList<QWidget *> tabOrder() const;

    // The type button: the panel of the type it shows comes to the front, back from the memo.
    void RzToolButton1Click();
    // The memo button: the memo panel to the front.
    void RzToolButton2Click();

    // Every panel emptied, its editors too, and the About panel in front: nothing an entry showed stays.
    void clearAll();

    void showAbout() override;
    void showEntry(std::optional<EntryType> type, const EntryContent &content) override;
    void showNewEntry(EntryType type) override;
    EntryContent enteredContent(EntryType type) const override;

private:
    void showTypeButton(EntryType type);
    void bringToFront(EntryType type);

    QWidget *m_client;
    QToolButton *m_typeButton;
    EntryType m_buttonType = EntryType::Site; // the type the type button shows
    SitePanel *m_site = nullptr;
    RecordPanel *m_bank = nullptr;
    RecordPanel *m_general = nullptr;
    RecordPanel *m_trade = nullptr;
    MemoPanel *m_memo = nullptr;
    AboutPanel *m_about = nullptr;
};

} // namespace vantrel
