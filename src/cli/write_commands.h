// The commands that change the store, each through the store operations the window uses and each
// as one write of the catalogue.
#pragma once

#include "cli_support.h"

namespace vantrel::cli {

int addGroup(AccountStore &store, const Invocation &invocation);
int addEntry(AccountStore &store, const Invocation &invocation);
int setSiteField(AccountStore &store, const Invocation &invocation);
int addRecord(AccountStore &store, const Invocation &invocation);
int removeRecord(AccountStore &store, const Invocation &invocation);
int setMemo(AccountStore &store, const Invocation &invocation);
int rename(AccountStore &store, const Invocation &invocation);
int remove(AccountStore &store, const Invocation &invocation);
int move(AccountStore &store, const Invocation &invocation);
int importAccounts(AccountStore &store, const Invocation &invocation);
int importCsv(AccountStore &store, const Invocation &invocation);

} // namespace vantrel::cli
