// The find dialog: a query line, a progress line and the matches.
#include "find_dialog.h"

#include "field_keys.h"
#include "record_panel_kinds.h"
#include "site_panel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Takes the first place whose name matches, and gives an empty string when none does. qstrcmp
// copes with null pointers, so neither name needs a check first.
QString captionOf(std::span<const ControlPlace> places, const char *name)
{
    for (const ControlPlace &place : places) {
        if (qstrcmp(place.name, name) == 0)
            return place.caption.toString();
    }
    return {};
}

// The editor of a site key is the site panel's edit at the key's position among the keys.
QString siteLabel(const QString &key)
{
    // Ends as the index of the key, or as the number of keys when the key is not among them.
    qsizetype position = 0;
    while (position < siteFieldKeys().size() && siteFieldKeys()[position].key != key)
        ++position;
    // Only edits and password edits count, so their order in places() has to follow the order of
    // siteFieldKeys(); adding or moving one edit shifts the label of those after it.
    for (const ControlPlace &place : SitePanel::places()) {
        if (place.kind != ControlKind::Edit && place.kind != ControlKind::PasswordEdit)
            continue;
        // The test sees the value before the decrement. For the key at index 2 the first edit
        // takes position from 2 to 1, the second from 1 to 0, and the third matches and gives its
        // caption.
        if (position-- == 0)
            return place.caption.toString();
    }
    return key;
}

// The editor of a record key: the name editor for the first, the field editors in key order after.
QString recordLabel(EntryType type, const QString &key)
{
    const RecordPanelKind &kind = recordPanelKind(type);
    const QList<FieldKey> &keys = recordKeys(type);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].key != key)
            continue;
        // Key 0 is the entry's name and has no slot in fieldEditors, hence the shift by one: key 1
        // uses fieldEditors[0], key 3 uses fieldEditors[2]. A kind needs an editor there for each
        // key after the first.
        const char *editor = i == 0 ? kind.nameEditor : kind.fieldEditors[size_t(i - 1)];
        return captionOf(kind.places, editor);
    }
    return key;
}

} // namespace

QString hitLabel(const SearchHit &hit)
{
    switch (hit.field) {
    case HitField::GroupName:
        return QStringLiteral("分组");
    case HitField::EntryName:
        return QStringLiteral("项目");
    case HitField::SiteField:
        return siteLabel(hit.key);
    case HitField::RecordField:
        // The type is read only when the hit carries one; without it the raw key serves as the
        // label.
        return hit.type ? recordLabel(*hit.type, hit.key) : hit.key;
    case HitField::MemoLine:
        return QStringLiteral("备注");
    }
    return {};
}

FindDialog::FindDialog(QWidget *parent)
    : QDialog(parent), m_query(new QLineEdit(this)), m_progress(new QLabel(this)),
      m_results(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("查找"));
    setModal(false);
    resize(560, 380);

    m_query->setObjectName(QStringLiteral("FindEdit"));
    m_query->setClearButtonEnabled(true);
    m_progress->setObjectName(QStringLiteral("FindProgress"));
    // Plain text keeps characters such as < in the message from being read as markup.
    m_progress->setTextFormat(Qt::PlainText);
    m_progress->hide();
    m_results->setObjectName(QStringLiteral("FindResults"));
    m_results->setHeaderLabels({QStringLiteral("项目"), QStringLiteral("分组"), QStringLiteral("内容")});
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    m_results->setAllColumnsShowFocus(true);
    m_results->header()->resizeSection(0, 130);
    m_results->header()->resizeSection(1, 110);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_query);
    layout->addWidget(m_progress);
    layout->addWidget(m_results);

    // The filter gets the key presses of the query line before the line itself does, which is what
    // lets eventFilter() turn some of them over to the list.
    m_query->installEventFilter(this);
    connect(m_query, &QLineEdit::textChanged, this, &FindDialog::queryChanged);
    connect(m_query, &QLineEdit::returnPressed, this, &FindDialog::chooseSelected);
    connect(m_results, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { choose(m_results->indexOfTopLevelItem(item)); });
}

QString FindDialog::query() const
{
    return m_query->text();
}

void FindDialog::showResults(const SearchResults &results)
{
    // Row i of the list stands for m_hits[i], so the hits are kept in the order in which the rows
    // are built, and the notes may come only after them.
    m_hits = results.hits;
    QList<QTreeWidgetItem *> rows;
    rows.reserve(m_hits.size() + 1);
    for (const SearchHit &hit : std::as_const(m_hits))
        rows.append(
            new QTreeWidgetItem(QStringList{hit.entry, hit.group, hitLabel(hit) + u": "_qs + hit.text}));
    const auto note = [&](const QString &text) {
        auto *row = new QTreeWidgetItem(QStringList{text});
        // Without flags the row can be neither selected nor activated, so a note is not taken for
        // a match.
        row->setFlags(Qt::NoItemFlags);
        rows.append(row);
    };
    // An empty query leaves the list blank, since nothing was looked for.
    if (m_hits.isEmpty() && !query().isEmpty())
        note(QStringLiteral("没有找到"));
    if (results.more)
        note(QStringLiteral("仅显示前%1条").arg(m_hits.size()));
    // clear() deletes the old items; the new ones belong to the tree once they are added.
    m_results->clear();
    m_results->addTopLevelItems(rows);
    // With the first match current, Enter in the query line works at once and the arrow keys start
    // from there.
    if (!m_hits.isEmpty())
        m_results->setCurrentItem(rows.front());
}

void FindDialog::showProgress(const QString &text)
{
    m_progress->setText(text);
    m_progress->setVisible(!text.isEmpty());
}

void FindDialog::focusQuery()
{
    m_query->setFocus();
    m_query->selectAll();
}

void FindDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The event comes on losing activation as well as on gaining it; only the gain is reported.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit becameActive();
}

bool FindDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_query || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The list handles the key while the focus stays in the query line, so typing can go on.
        // Returning true keeps the line from acting on the same key.
        QCoreApplication::sendEvent(m_results, event);
        return true;
    default:
        return false;
    }
}

void FindDialog::chooseSelected()
{
    // With no current item the index is -1 and row 0 is tried; choose() ignores that when there
    // are no matches.
    const int row = m_results->indexOfTopLevelItem(m_results->currentItem());
    choose(row < 0 ? 0 : row);
}

void FindDialog::choose(int row)
{
    // Turns away -1 and the note rows: with 3 hits and a note below them, the note is row 3 and 3
    // < 3 fails.
    if (row >= 0 && row < m_hits.size())
        emit hitChosen(m_hits[row]);
}

} // namespace vantrel
