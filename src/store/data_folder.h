// Where the program keeps its data (Config.ini, Config/ and the release notes): beside itself for a
// portable copy, in the user's data folder for an installed program.
#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel {

// How a build is installed: a portable copy has its programs at the top of its own folder, an
// installed program (the Debian package, any build with VANTREL_PORTABLE off) shares bin/ with others.
enum class Installation
{
    Portable,
    Installed,
};

// The installation this program was built for.
Installation thisInstallation();

// "vantrel" in the XDG data folder ($XDG_DATA_HOME, by default ~/.local/share): the key folder, and
// the data folder of an installed program.
QString userDataFolder();

// The rule itself, by the kind of build and never by who runs it: a portable copy keeps its data
// beside itself, even where it may not write (its writes then fail with their reasons); an installed
// program keeps it in the user's data folder, even when that user may write the program folder, so
// that root never fills /usr/bin.
QString chooseDataFolder(Installation installation, const QString &programFolder, const QString &userFolder);

// mkdir -p where every folder made is private to the user: the key folder has to be, and XDG asks
// the same of the data folder.
bool makePrivateFolders(const QByteArray &path);

// Whether path is folder itself or anything below it, links in the folders on the way resolved: a
// file written from outside the store (an export) must never land among the store's own files.
bool isInsideFolder(const QString &folder, const QString &path);

// The rule applied to this program; makes the user's data folder (private) when it is chosen.
QString dataFolderFor(const QString &programFolder);

} // namespace vantrel
