// vantrel-cli's commands for the key ring and for moving the data: key list|export|import,
// backup and restore.
#pragma once

#include "cli_support.h"

namespace vantrel::cli {

int key(const Invocation &invocation);
int backupData(const Invocation &invocation);
int restoreData(const Invocation &invocation);

} // namespace vantrel::cli
