// The commands that only read the store: tree, show, check, and the exports to other files.
#pragma once

#include "cli_support.h"

namespace vantrel::cli {

int tree(AccountStore &store, const Invocation &invocation);
int show(AccountStore &store, const Invocation &invocation);
int check(AccountStore &store, const Invocation &invocation);
int exportAccounts(AccountStore &store, const Invocation &invocation);
int exportCsv(AccountStore &store, const Invocation &invocation);

} // namespace vantrel::cli
