/* The C library side of the real-time guard (see RealtimeGuard.h): the thread state, the
   counters and the allocator; RealtimeGuardSync.c and RealtimeGuardFiles.c add the rest.

   Every function here has the C library's own name and signature, so the executable's
   definition is the one the whole process calls (the test binary exports its symbols). Each
   one notes the call when the calling thread is armed and forwards it to the next definition
   in the search order (the C library's), looked up once with dlsym (RTLD_NEXT).

   dlsym may itself allocate while the lookups are made; those few early allocations come from
   a small static arena that is never given back, so no lookup ever needs a lookup. */

#undef _FORTIFY_SOURCE
#include "RealtimeGuardInternal.h"

#include <errno.h>
#include <execinfo.h>
#include <malloc.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>

/* ------------------------------------------------------------------------------------------ */
/* Thread state and counters */

#define RT_THREAD_LOCAL __thread __attribute__ ((tls_model ("initial-exec")))

static RT_THREAD_LOCAL int armedDepth;
static RT_THREAD_LOCAL int insideHook; /* calls made by a forwarded call are not counted again */

static atomic_ulong counts[RT_GUARD_KIND_COUNT];
static atomic_ulong nullReleases;

struct RtEvent
{
    enum RtGuardKind kind;
    const char* function;
    int numFrames;
    void* frames[RT_GUARD_MAX_FRAMES];
};

static struct RtEvent events[RT_GUARD_MAX_EVENTS];
static atomic_int eventSlots; /* slots handed out since the last reset (may exceed the array) */

void rt_guard_arm (void) { ++armedDepth; }

void rt_guard_disarm (void)
{
    if (armedDepth > 0)
        --armedDepth;
}

int rt_guard_is_armed (void) { return armedDepth > 0; }

unsigned long rt_guard_count (enum RtGuardKind kind)
{
    return (unsigned) kind < RT_GUARD_KIND_COUNT ? atomic_load (&counts[kind]) : 0UL;
}

unsigned long rt_guard_null_releases (void) { return atomic_load (&nullReleases); }

void rt_guard_reset (void)
{
    for (int kind = 0; kind < RT_GUARD_KIND_COUNT; ++kind)
        atomic_store (&counts[kind], 0UL);
    atomic_store (&nullReleases, 0UL);
    atomic_store (&eventSlots, 0);
}

int rt_guard_event_count (void)
{
    const int slots = atomic_load (&eventSlots);
    return slots < RT_GUARD_MAX_EVENTS ? slots : RT_GUARD_MAX_EVENTS;
}

const char* rt_guard_event_function (int event)
{
    return event >= 0 && event < rt_guard_event_count() ? events[event].function : "";
}

enum RtGuardKind rt_guard_event_kind (int event)
{
    return event >= 0 && event < rt_guard_event_count() ? events[event].kind : RT_GUARD_KIND_COUNT;
}

int rt_guard_event_frames (int event, void** frames, int maxFrames)
{
    if (event < 0 || event >= rt_guard_event_count() || frames == NULL)
        return 0;

    const int n = events[event].numFrames < maxFrames ? events[event].numFrames : maxFrames;
    for (int i = 0; i < n; ++i)
        frames[i] = events[event].frames[i];
    return n > 0 ? n : 0;
}

static void record (enum RtGuardKind kind, const char* function)
{
    atomic_fetch_add_explicit (&counts[kind], 1UL, memory_order_relaxed);

    const int slot = atomic_fetch_add (&eventSlots, 1);
    if (slot >= RT_GUARD_MAX_EVENTS)
        return;

    const int savedErrno = errno;
    events[slot].kind = kind;
    events[slot].function = function;
    events[slot].numFrames = backtrace (events[slot].frames, RT_GUARD_MAX_FRAMES);
    errno = savedErrno;
}

/* Counts the call when the thread is armed and this is not a call made by a forwarded call;
   returns whether it entered, so that the matching rt_guard_leave can end the hook. */
int rt_guard_enter (enum RtGuardKind kind, const char* function)
{
    if (armedDepth <= 0 || insideHook > 0)
        return 0;

    ++insideHook;
    record (kind, function);
    return 1;
}

void rt_guard_leave (int entered)
{
    if (entered)
        --insideHook;
}

void rt_guard_note (enum RtGuardKind kind, const char* function)
{
    if (armedDepth > 0 && insideHook == 0 && (unsigned) kind < RT_GUARD_KIND_COUNT)
    {
        ++insideHook;
        record (kind, function);
        --insideHook;
    }
}

void rt_guard_note_null_release (void)
{
    if (armedDepth > 0 && insideHook == 0)
        atomic_fetch_add_explicit (&nullReleases, 1UL, memory_order_relaxed);
}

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

/* Resolves everything before main and loads the unwinder that backtrace() needs, so that the
   first recorded event does not load a library on an armed thread. */
__attribute__ ((constructor (101))) static void rtGuardStartUp (void)
{
    rt_guard_resolve_allocation();
    rt_guard_resolve_sync();
    rt_guard_resolve_files();
    void* frames[4];
    (void) backtrace (frames, 4);
}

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
