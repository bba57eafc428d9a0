// The pictures and texts built into the program: the list images, the tray image, the program
// icon and the release notes.
#pragma once

#include <QByteArray>
#include <QIcon>

namespace vantrel::resources {

// The 20 small pictures shared by the tree, the toolbar, the record lists and the menus,
// by their fixed numbers. A number outside 0 to 19 gives a null icon.
constexpr int listImageCount = 20;
QIcon listImage(int number);

// Img32: the tray icon, drawn for 32 x 32 pixels.
QIcon trayImage();

// The window icon; the desktop entry installs the same picture.
QIcon programIcon();

// The release notes as built in: GBK bytes, lines ended by CR LF, none after the last line.
QByteArray releaseNotes();

} // namespace vantrel::resources
