// Where the program keeps its data (Config.ini, Config/ and the release notes): beside itself for a
// portable copy, in the user's data folder for an installed program that may not write its own.
#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel {

// "vantrel" in the XDG data folder ($XDG_DATA_HOME, by default ~/.local/share): the key folder, and
// the data folder of an installed program. Empty when there is no home.
QString userDataFolder();

// The rule itself: the program folder while the program may write there; else the user's data
// folder, when that can be written; else the program folder still, whose writes then fail with
// their reasons.
QString chooseDataFolder(const QString &programFolder, bool programFolderWritable, const QString &userFolder,
                         bool userFolderWritable);

// mkdir -p where every folder made is private to the user: the key folder has to be, and XDG asks
// the same of the data folder.
bool makePrivateFolders(const QByteArray &path);

// The rule applied on this machine; makes the user's data folder (private) when it is chosen.
QString dataFolderFor(const QString &programFolder);

} // namespace vantrel
