// Keeps a program's memory, which holds decrypted passwords, out of core dumps.
#pragma once

namespace vantrel {

// Turns off core dumps for this process for good (soft and hard limit 0) and marks it not
// dumpable, which also keeps other processes of the same user from reading its memory through
// /proc or a debugger. True when both took effect.
bool forbidCoreDumps();

} // namespace vantrel
