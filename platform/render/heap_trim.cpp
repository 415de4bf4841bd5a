/*
 * With glibc, trims the heap and keeps no slack at its top.
 */
#include "platform/render/heap_trim.h"

#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pw {

void releaseFreeHeapPages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace pw
