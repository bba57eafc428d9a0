// The memo panel, RzPMemo: the memo of the entry shown, whatever its type.
#pragma once

#include "panel_layout.h"

#include <QFrame>
#include <optional>
#include <span>

class QPlainTextEdit;

namespace vantrel {

class MemoPanel final : public QFrame
{
    Q_OBJECT

public:
    MemoPanel(QWidget *parent, QRect place);
    Q_DISABLE_COPY_MOVE(MemoPanel)

    static std::span<const ControlPlace> places();

    // Empty for an entry without a memo file.
    void show(const std::optional<QString> &memo);
    QString text() const;
    QPlainTextEdit *memo() const { return m_memo; }

signals:
    // The memo changed; it is one of the tracked controls.
    void edited();

private:
    PanelControls m_controls;
    QPlainTextEdit *m_memo;
};

} // namespace vantrel
