/*
 * Builds a frame around one plain-text editor from a one-row table and reports each change of its
 * text as edited, including the changes that show itself makes.
 */
#include "memo_panel.h"

#include <QPlainTextEdit>

namespace vantrel {

namespace {

constexpr ControlPlace memoPlaces[] = {
    {ControlKind::Memo, "Memo1", {}, {4, 4, 417, 362}},
};

} // namespace

std::span<const ControlPlace> MemoPanel::places()
{
    return memoPlaces;
}

// m_memo is looked up in m_controls, so m_controls must stay declared before it.
MemoPanel::MemoPanel(QWidget *parent, QRect place)
    : QFrame(parent), m_controls(this, "RzPMemo", place, memoPlaces),
      m_memo(m_controls.get<QPlainTextEdit>("Memo1"))
{
    connect(m_memo, &QPlainTextEdit::textChanged, this, &MemoPanel::edited);
}

void MemoPanel::show(const std::optional<QString> &memo)
{
    if (memo)
        m_memo->setPlainText(*memo);
    else
        m_memo->clear();
}

QString MemoPanel::text() const
{
    return m_memo->toPlainText();
}

} // namespace vantrel
