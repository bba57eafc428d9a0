// The commands that only read the store: tree, show, check, and the exports to other files.
#pragma once

#include "cli_support.h"

namespace vantrel::cli {

int tree(Store &store, const Invocation &invocation);
int show(Store &store, const Invocation &invocation);
int check(Store &store, const Invocation &invocation);
int exportAccounts(Store &store, const Invocation &invocation);
int exportCsv(Store &store, const Invocation &invocation);

} // namespace vantrel::cli
