// The rows of the About list RzListBox1: release-notes lines, a line starting with "//" drawn as a
// bold heading on a shaded band.
#pragma once

#include <QStyledItemDelegate>
#include <optional>

namespace vantrel {

// The text a heading row shows, when the line is a heading: its first two characters are "//".
std::optional<QString> headingText(const QString &line);

class AboutDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The text's distance from the row's left edge.
    static constexpr int textIndent = 2;

    using QStyledItemDelegate::QStyledItemDelegate;
    Q_DISABLE_COPY_MOVE(AboutDelegate)

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // One line of the list's font, bold or not, for every row.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace vantrel
