/* The heart of the real-time guard (see RealtimeGuard.h): the thread state, the counters and
   the recorded events, which every part reports to. RealtimeGuardAllocator.c (or, in a
   sanitizer build, RealtimeGuardSanitizerHooks.c), RealtimeGuardSync.c and RealtimeGuardFiles.c
   watch the calls themselves. */

#undef _FORTIFY_SOURCE
#include "RealtimeGuardInternal.h"

#include <errno.h>
#include <execinfo.h>
#include <stdatomic.h>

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
