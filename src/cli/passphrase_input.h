// Passphrases for vantrel-cli: asked on the terminal without echo, or read a line at a time from
// standard input when that is not a terminal; never from the command line, where others can see
// them.
#pragma once

#include "user_key.h"

#include <QString>

namespace vantrel::cli {

// A passphrase for a key backup or a data archive, asked twice on the terminal when it protects a
// new file. Throws CliError when it is empty or the two differ.
QString passphrase(bool newFile);
// A new master passphrase, asked twice: on the terminal, or as the next two lines of standard
// input. Throws CliError when it is empty or the two differ.
QString newMasterPassphrase();
// Opens a ring sealed with the master passphrase (nothing to do for one that is not sealed or is
// open), asking for it with prompt. Throws CliError when it does not open the ring: nothing was
// changed.
void unlockRing(UserKey &ring, const QString &prompt);
// "Master passphrase: ", for a command that uses the keys.
QString masterPassphrasePrompt();

} // namespace vantrel::cli
