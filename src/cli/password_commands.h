// Passwords from the command line: new ones, and the health of those stored.
#pragma once

#include "cli_support.h"

namespace vantrel::cli {

// Prints a new password, or a passphrase with --words; needs no data folder.
int generate(const Invocation &invocation);
// check --passwords: each weak, reused or empty password by where it is; exit code 1 when any.
int passwordHealth(AccountStore &store, const Invocation &invocation);

} // namespace vantrel::cli
