/* The real-time guard's allocation counting in a sanitizer build (see RealtimeGuard.h).

   AddressSanitizer serves every allocation of the process from its own allocator, and an
   allocator of the guard's in front of it would hand it memory it never made. So here the guard
   leaves malloc and operator new alone and listens to the sanitizer's allocation hooks, which
   see every allocation and every release the process makes, from malloc to operator new[],
   but not which of them it was, nor a release of a null pointer (that does no work and never
   reaches the sanitizer's allocator). */

#include "RealtimeGuardInternal.h"

#include <sanitizer/allocator_interface.h>

static void noteAllocation (const volatile void* pointer, size_t size)
{
    (void) pointer;
    (void) size;
    rt_guard_note (RT_GUARD_ALLOCATION, RT_GUARD_SANITIZER_ALLOCATION);
}

static void noteRelease (const volatile void* pointer)
{
    (void) pointer;
    rt_guard_note (RT_GUARD_ALLOCATION, RT_GUARD_SANITIZER_RELEASE);
}

void rt_guard_resolve_allocation (void)
{
    static int installed;
    if (! installed)
        installed = __sanitizer_install_malloc_and_free_hooks (noteAllocation, noteRelease) != 0;
}
