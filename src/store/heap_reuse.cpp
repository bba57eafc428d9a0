#include "heap_reuse.h"

#include <malloc.h>

namespace vantrel {

void keepFreedHeapForReuse()
{
    // Blocks up to 32 MiB come from the heap, not from maps of their own that are unmapped when
    // freed; up to 64 MiB of free heap stays with the program.
    constexpr int mebibyte = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, 32 * mebibyte);
    mallopt(M_TRIM_THRESHOLD, 64 * mebibyte);
}

} // namespace vantrel
