#include "FreedMemory.h"

// Included first where it exists: __GLIBC__, tested below, is defined only by the C library's own headers.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include <algorithm>

namespace FreedMemory {

void giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void limitHeaps(int count)
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, std::max(1, count));
#else
    (void)count;
#endif
}

} // namespace FreedMemory
