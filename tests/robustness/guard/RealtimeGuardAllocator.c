/* The real-time guard's allocator (see RealtimeGuard.h): the malloc family, each function
   with the C library's own name and signature, so that the executable's definition is the one
   the whole process calls (the test binary exports its symbols). Each one notes the call when the
   calling thread is armed and forwards it to the next definition in the search order (the C
   library's), looked up once with dlsym (RTLD_NEXT).

   dlsym may itself allocate while the lookups are made; those few early allocations come from
   a small static arena that is never given back, so no lookup ever needs a lookup. */

#undef _FORTIFY_SOURCE
#include "RealtimeGuardInternal.h"

#include <errno.h>
#include <malloc.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>

/* ------------------------------------------------------------------------------------------ */
/* The real allocator */

RT_REAL (malloc);
RT_REAL (calloc);
RT_REAL (realloc);
RT_REAL (free);
RT_REAL (aligned_alloc);
RT_REAL (posix_memalign);
RT_REAL (memalign);

static atomic_int allocationResolveState; /* 0 not yet, 1 resolving, 2 done */

void rt_guard_resolve_allocation (void)
{
    int expected = 0;
    if (! atomic_compare_exchange_strong (&allocationResolveState, &expected, 1))
        return; /* done, or in progress on this (the only) thread during start-up */
    RT_RESOLVE (malloc);
    RT_RESOLVE (calloc);
    RT_RESOLVE (realloc);
    RT_RESOLVE (free);
    RT_RESOLVE (aligned_alloc);
    RT_RESOLVE (posix_memalign);
    RT_RESOLVE (memalign);
    atomic_store (&allocationResolveState, 2);
}

#define RT_ENSURE(name)                    \
    do                                     \
    {                                      \
        if (real_##name == 0)              \
            rt_guard_resolve_allocation(); \
    } while (0)

/* ------------------------------------------------------------------------------------------ */
/* Start-up arena */

enum
{
    arenaSize = 256 * 1024,
    arenaHeader = 16
};
static _Alignas(16) unsigned char arena[arenaSize];
static atomic_size_t arenaUsed;

static int inArena (const void* pointer)
{
    return (const unsigned char*) pointer >= arena && (const unsigned char*) pointer < arena + arenaSize;
}

static void* arenaAllocate (size_t size, size_t alignment)
{
    if (alignment < arenaHeader)
        alignment = arenaHeader;

    size_t used = atomic_load (&arenaUsed);
    for (;;)
    {
        const size_t start = (used + arenaHeader + alignment - 1) & ~(alignment - 1);
        if (start + size > arenaSize)
            return NULL;
        if (atomic_compare_exchange_weak (&arenaUsed, &used, start + size))
        {
            memcpy (arena + start - sizeof (size_t), &size, sizeof (size_t));
            return arena + start; /* zeroed: the arena is static and never reused */
        }
    }
}

static size_t arenaBlockSize (const void* pointer)
{
    size_t size;
    memcpy (&size, (const unsigned char*) pointer - sizeof (size_t), sizeof (size_t));
    return size;
}

/* ------------------------------------------------------------------------------------------ */
/* Allocation */

void* rt_guard_real_malloc (size_t size)
{
    RT_ENSURE (malloc);
    return real_malloc != 0 ? real_malloc (size) : arenaAllocate (size, 16);
}

void* rt_guard_real_aligned (size_t alignment, size_t size)
{
    RT_ENSURE (posix_memalign);
    if (real_posix_memalign == 0)
        return arenaAllocate (size, alignment);

    void* pointer = NULL;
    if (alignment < sizeof (void*))
        alignment = sizeof (void*);
    return real_posix_memalign (&pointer, alignment, size) == 0 ? pointer : NULL;
}

void rt_guard_real_free (void* pointer)
{
    if (pointer == NULL || inArena (pointer))
        return;
    RT_ENSURE (free);
    real_free (pointer);
}

void* malloc (size_t size)
{
    RT_ENSURE (malloc);
    if (real_malloc == 0)
        return arenaAllocate (size, 16);

    const int entered = rt_guard_enter (RT_GUARD_ALLOCATION, "malloc");
    void* result = real_malloc (size);
    rt_guard_leave (entered);
    return result;
}

void* calloc (size_t count, size_t size)
{
    RT_ENSURE (calloc);
    if (real_calloc == 0)
        return count != 0 && size > (size_t) -1 / count ? NULL : arenaAllocate (count * size, 16);

    const int entered = rt_guard_enter (RT_GUARD_ALLOCATION, "calloc");
    void* result = real_calloc (count, size);
    rt_guard_leave (entered);
    return result;
}

void* realloc (void* pointer, size_t size)
{
    RT_ENSURE (realloc);
    if (pointer != NULL && inArena (pointer))
    {
        /* A start-up block moves to the real heap. */
        void* moved = malloc (size);
        if (moved != NULL)
        {
            const size_t old = arenaBlockSize (pointer);
            memcpy (moved, pointer, old < size ? old : size);
        }
        return moved;
    }
    if (real_realloc == 0)
        return arenaAllocate (size, 16);

    const int entered = rt_guard_enter (RT_GUARD_ALLOCATION, "realloc");
    void* result = real_realloc (pointer, size);
    rt_guard_leave (entered);
    return result;
}

void free (void* pointer)
{
    if (pointer == NULL)
    {
        rt_guard_note_null_release();
        return;
    }
    if (inArena (pointer))
        return;

    RT_ENSURE (free);
    const int entered = rt_guard_enter (RT_GUARD_ALLOCATION, "free");
    real_free (pointer);
    rt_guard_leave (entered);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    RT_ENSURE (aligned_alloc);
    if (real_aligned_alloc == 0)
        return arenaAllocate (size, alignment);

    const int entered = rt_guard_enter (RT_GUARD_ALLOCATION, "aligned_alloc");
    void* result = real_aligned_alloc (alignment, size);
    rt_guard_leave (entered);
    return result;
}

int posix_memalign (void** pointer, size_t alignment, size_t size)
{
    RT_ENSURE (posix_memalign);
    if (real_posix_memalign == 0)
    {
        *pointer = arenaAllocate (size, alignment);
        return *pointer != NULL ? 0 : ENOMEM;
    }

    const int entered = rt_guard_enter (RT_GUARD_ALLOCATION, "posix_memalign");
    const int result = real_posix_memalign (pointer, alignment, size);
    rt_guard_leave (entered);
    return result;
}

void* memalign (size_t alignment, size_t size)
{
    RT_ENSURE (memalign);
    if (real_memalign == 0)
        return arenaAllocate (size, alignment);

    const int entered = rt_guard_enter (RT_GUARD_ALLOCATION, "memalign");
    void* result = real_memalign (alignment, size);
    rt_guard_leave (entered);
    return result;
}
