// Makers of the window's menus and their items, each named and styled alike.
#pragma once

#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace vantrel::menus {

inline constexpr int noImage = -1;

// A popup menu of the owner, in the owner's font, with light colours.
QMenu *popup(QWidget *owner, const char *name);
// An item of owner (a menu or a menu bar) with an image of the list images.
QAction *item(QWidget *owner, const char *name, const QString &caption, int image);
QAction *separator(QMenu *menu, const char *name);
// A submenu is reached through its menu action, which carries the item's name, caption and image.
QAction *submenu(QWidget *owner, const QWidget *window, const char *name, const QString &caption, int image);

} // namespace vantrel::menus
