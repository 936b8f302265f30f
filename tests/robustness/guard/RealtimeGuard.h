#pragma once

/* The real-time guard of the robustness tests.

   The test binary defines the C library's allocation, locking, waiting, sleeping and file
   functions (and every form of operator new and delete) itself, so every call made anywhere in
   the process reaches the guard first. A thread that arms the guard has each such call counted
   by kind (the first few with a backtrace); every call is then forwarded to the real function,
   found with dlsym (RTLD_NEXT). Other threads and unarmed stretches pass straight through.

   In a build with AddressSanitizer (RT_GUARD_SANITIZER_HOOKS) the sanitizer keeps its own
   allocator, and the guard counts allocations through the sanitizer's hooks instead; those
   cannot tell one allocating function from another, so every allocation and release is
   recorded under the two names below, and null releases are not seen. */

#include <stddef.h>

#ifdef __cplusplus
extern "C"
{
#endif

    enum RtGuardKind
    {
        RT_GUARD_ALLOCATION, /* malloc family, operator new and delete */
        RT_GUARD_LOCK, /* mutex and read-write lock acquisition */
        RT_GUARD_WAIT, /* semaphore and condition waits */
        RT_GUARD_SLEEP, /* every sleep */
        RT_GUARD_FILE_IO, /* opening, reading, writing, flushing and closing files and streams */
        RT_GUARD_KIND_COUNT
    };

#define RT_GUARD_SANITIZER_ALLOCATION "allocation (sanitizer hook)"
#define RT_GUARD_SANITIZER_RELEASE "release (sanitizer hook)"

    /* Arms or disarms the calling thread; arming nests. */
    void rt_guard_arm (void);
    void rt_guard_disarm (void);
    int rt_guard_is_armed (void);

    /* Calls counted on armed threads since the last reset. */
    unsigned long rt_guard_count (enum RtGuardKind kind);
    /* free (NULL) and delete of a null pointer do no work; they are counted apart. */
    unsigned long rt_guard_null_releases (void);
    void rt_guard_reset (void);

    /* The first recorded calls since the last reset: the function's name and its call stack. */
    enum
    {
        RT_GUARD_MAX_EVENTS = 8,
        RT_GUARD_MAX_FRAMES = 24
    };
    int rt_guard_event_count (void);
    const char* rt_guard_event_function (int event);
    enum RtGuardKind rt_guard_event_kind (int event);
    int rt_guard_event_frames (int event, void** frames, int maxFrames);

    /* For the operator new and delete replacements: note a call, and reach the real allocator. */
    void rt_guard_note (enum RtGuardKind kind, const char* function);
    void rt_guard_note_null_release (void);
    void* rt_guard_real_malloc (size_t size);
    void* rt_guard_real_aligned (size_t alignment, size_t size);
    void rt_guard_real_free (void* pointer);

#ifdef __cplusplus
}
#endif
