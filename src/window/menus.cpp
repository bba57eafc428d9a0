#include "menus.h"

#include "program_resources.h"

#include <QMenu>

namespace vantrel::menus {

namespace {

// Light menus: a pale grey face and a white selection with dark text.
void style(QMenu *menu, const QWidget *window)
{
    // A popup is a window of its own and does not inherit the window's font.
    menu->setFont(window->font());
    QPalette palette = menu->palette();
    palette.setColor(QPalette::Window, QColor(239, 239, 239));
    palette.setColor(QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    menu->setPalette(palette);
}

} // namespace

QMenu *popup(QWidget *owner, const char *name)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QLatin1StringView(name));
    style(menu, owner->window());
    return menu;
}

QAction *item(QWidget *owner, const char *name, const QString &caption, int image)
{
    auto *action = new QAction(resources::listImage(image), caption, owner);
    action->setObjectName(QLatin1StringView(name));
    owner->addAction(action);
    return action;
}

QAction *separator(QMenu *menu, const char *name)
{
    QAction *action = menu->addSeparator();
    action->setObjectName(QLatin1StringView(name));
    return action;
}

QAction *submenu(QWidget *owner, const QWidget *window, const char *name, const QString &caption, int image)
{
    auto *menu = new QMenu(caption, owner);
    style(menu, window);
    QAction *action = menu->menuAction();
    action->setObjectName(QLatin1StringView(name));
    action->setIcon(resources::listImage(image));
    owner->addAction(action);
    return action;
}

} // namespace vantrel::menus
