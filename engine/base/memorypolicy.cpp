#include "engine/base/memorypolicy.h"

#include <cstdlib>  // defines __GLIBC__ with the C library's other macros
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void IEReturnLargeBlocksToSystem() {
#if defined(__GLIBC__)
    // A fixed threshold also turns off the C library's raising of it.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}
