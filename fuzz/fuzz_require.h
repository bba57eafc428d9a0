// The one way a fuzz target reports a broken property: a trap libFuzzer records as a crash.
#pragma once

inline void require(bool property)
{
    if (!property)
        __builtin_trap();
}
