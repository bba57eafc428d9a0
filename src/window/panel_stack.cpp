/*
 * Keeps six panels on one client widget and chooses the visible one by stacking order: raising a
 * panel covers the others, and only the About panel is also hidden and shown. build has to run
 * before the panels are used, since their pointers are null until then. showEntry and showNewEntry
 * fill the panels and enteredContent reads them back, while m_buttonType remembers which type's
 * panel the type button returns to.
 */
#include "panel_stack.h"

#include "about_panel.h"
#include "entry_edit_session.h"
#include "memo_panel.h"
#include "program_resources.h"
#include "record_panel.h"
#include "site_panel.h"
#include "text_file.h"
#include "type_names.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

namespace vantrel {

PanelStack::PanelStack(QWidget *client, QToolButton *typeButton) : m_client(client), m_typeButton(typeButton)
{
}

// The client should already have its design size here, because the panels' anchors are measured
// against it as they are made.
void PanelStack::build(WindowServices &services, EntryEditSession &session)
{
    // Made in this order, the About panel last: it stands in front of the others at start.
    m_site = new SitePanel(m_client, entryPanelPlace, services);
    m_bank = new RecordPanel(m_client, entryPanelPlace, recordPanelKind(EntryType::Bank), services, session);
    m_general =
        new RecordPanel(m_client, entryPanelPlace, recordPanelKind(EntryType::General), services, session);
    m_trade =
        new RecordPanel(m_client, entryPanelPlace, recordPanelKind(EntryType::Trade), services, session);
    m_memo = new MemoPanel(m_client, entryPanelPlace);
    m_about = new AboutPanel(m_client, aboutPanelPlace);
    // The site fields and the memo are the tracked controls.
    QObject::connect(m_site, &SitePanel::edited, &session, &EntryEditSession::controlChanged);
    // Filling the memo from code emits edited as well, so the session also hears of changes made
    // by showEntry, showNewEntry and clearAll.
    QObject::connect(m_memo, &MemoPanel::edited, &session, &EntryEditSession::controlChanged);
    showAbout();
}

RecordPanel &PanelStack::records(EntryType type) const
{
    // Every type but Bank and Trade lands on the general panel, Site included, so the callers here
    // handle Site before they ask.
    switch (type) {
    case EntryType::Bank:
        return *m_bank;
    case EntryType::Trade:
        return *m_trade;
    default:
        return *m_general;
    }
}

QWidget *PanelStack::panelOfType(EntryType type) const
{
    if (type == EntryType::Site)
        return m_site;
    return &records(type);
}

QWidget *PanelStack::panelInFront() const
{
    // The last child in stacking order that covers the panels' place is the one seen.
    const QList<const QWidget *> panels{m_site, m_bank, m_general, m_trade, m_memo, m_about};
    const QObjectList &children = m_client->children();
    // raise moves a widget to the end of its parent's child list, so the walk runs from the back
    // and stops at the first match.
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        auto *widget = qobject_cast<QWidget *>(*child);
        // isHidden looks at the panel's own state, so the About panel is found even before the
        // window is on screen, when isVisible would still be false.
        if (widget && panels.contains(widget) && !widget->isHidden())
            return widget;
    }
    return nullptr;
}

QList<QWidget *> PanelStack::tabOrder() const
{
    QList<QWidget *> order = m_site->tabOrder();
    order << m_memo->memo() << m_about->notes();
    for (const RecordPanel *panel : {m_bank, m_general, m_trade})
        order << panel->tabOrder();
    return order;
}

void PanelStack::RzToolButton1Click()
{
    // The memo button leaves m_buttonType alone, which is what lets this one lead back to the
    // entry's panel.
    bringToFront(m_buttonType);
}

void PanelStack::RzToolButton2Click()
{
    m_memo->raise();
}

void PanelStack::clearAll()
{
    m_site->clear();
    for (RecordPanel *panel : {m_bank, m_general, m_trade})
        panel->showEmpty();
    m_memo->show(std::nullopt);
    showAbout();
}

void PanelStack::showAbout()
{
    // Raising alone would not bring the panel back after showEntry or showNewEntry has hidden it.
    m_about->setVisible(true);
    m_about->raise();
}

void PanelStack::showEntry(std::optional<EntryType> type, const EntryContent &content)
{
    // Emptied before the early return, so that without a type no earlier memo stays; the other
    // panels then keep their contents and order. With a type, the memo is filled at the end.
    m_memo->show(std::nullopt);
    m_about->setVisible(false);
    if (!type)
        return;
    showTypeButton(*type);
    bringToFront(*type);
    if (*type == EntryType::Site)
        m_site->show(content.siteFields, content.undecryptable);
    else
        records(*type).show(QList<EntryRecord>(content.records), content.undecryptable);
    m_memo->show(content.memo);
}

void PanelStack::showNewEntry(EntryType type)
{
    m_about->setVisible(false);
    m_memo->show(std::nullopt);
    if (type == EntryType::Site)
        m_site->clear();
    else
        records(type).showEmpty();
    bringToFront(type);
    showTypeButton(type);
}

EntryContent PanelStack::enteredContent(EntryType type) const
{
    // Only the part that belongs to the type is filled, either the site fields or the records, and
    // the memo in both cases.
    EntryContent content;
    if (type == EntryType::Site)
        content.siteFields = m_site->fields();
    else
        content.records = records(type).records();
    content.memo = memoText(m_memo->text());
    return content;
}

void PanelStack::showTypeButton(EntryType type)
{
    // Stored together with the icon and text, so a click on the button opens the type it shows.
    m_buttonType = type;
    m_typeButton->setIcon(resources::listImage(imageOf(type)));
    m_typeButton->setText(typeName(type));
}

void PanelStack::bringToFront(EntryType type)
{
    panelOfType(type)->raise();
}

} // namespace vantrel
