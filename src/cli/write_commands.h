// The commands that change the store, each through the store operations the window uses and each
// as one write of the catalogue.
#pragma once

#include "cli_support.h"

namespace vantrel::cli {

int addGroup(Store &store, const Invocation &invocation);
int addEntry(Store &store, const Invocation &invocation);
int setSiteField(Store &store, const Invocation &invocation);
int addRecord(Store &store, const Invocation &invocation);
int removeRecord(Store &store, const Invocation &invocation);
int setMemo(Store &store, const Invocation &invocation);
int rename(Store &store, const Invocation &invocation);
int remove(Store &store, const Invocation &invocation);
int move(Store &store, const Invocation &invocation);
int importAccounts(Store &store, const Invocation &invocation);

} // namespace vantrel::cli
