// Which code page stands for the system's ANSI code page.
#pragma once

namespace vantrel {

// A converter name that QStringDecoder and QStringEncoder accept.
const char *ansiCodePageName();

} // namespace vantrel
