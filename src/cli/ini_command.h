// ini FILE ...: the profile engine on any file, for repairs and scripts.
#pragma once

#include "cli_support.h"

namespace vantrel::cli {

int ini(const Invocation &invocation);

} // namespace vantrel::cli
