#pragma once

/* What the parts of the real-time guard share (RealtimeGuard.c, RealtimeGuardSync.c,
   RealtimeGuardFiles.c): the thread's arming, the lookups of the real functions and the one
   pattern every replacement follows. */

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include "RealtimeGuard.h"

#include <dlfcn.h>

/* Counts the call when the calling thread is armed and the call is not made by a forwarded
   call; returns whether it entered, for the matching rt_guard_leave. */
int rt_guard_enter (enum RtGuardKind kind, const char* function);
void rt_guard_leave (int entered);

/* Look up the real functions of each part (once; every later call returns at once). */
void rt_guard_resolve_allocation (void);
void rt_guard_resolve_sync (void);
void rt_guard_resolve_files (void);

#define RT_REAL(name) static __typeof__ (&name) real_##name
#define RT_RESOLVE(name) real_##name = (__typeof__ (real_##name)) dlsym (RTLD_NEXT, #name)

/* Note, forward, return. Before the lookups are done (only ever during start-up, on one
   thread) a lock succeeds at once and everything else fails. */
#define RT_FORWARD(resolve, kind, name, fallback, call) \
    if (real_##name == 0)                               \
        resolve();                                      \
    if (real_##name == 0)                               \
        return fallback;                                \
    const int entered = rt_guard_enter (kind, #name);   \
    __typeof__ (call) result = call;                    \
    rt_guard_leave (entered);                           \
    return result
