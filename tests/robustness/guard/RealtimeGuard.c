/* The C library side of the real-time guard (see RealtimeGuard.h).

   Every function here has the C library's own name and signature, so the executable's
   definition is the one the whole process calls (the test binary exports its symbols). Each
   one notes the call when the calling thread is armed and forwards it to the next definition
   in the search order (the C library's), looked up once with dlsym (RTLD_NEXT).

   dlsym may itself allocate while the lookups are made; those few early allocations come from
   a small static arena that is never given back, so no lookup ever needs a lookup. */

#ifndef _GNU_SOURCE
    #define _GNU_SOURCE
#endif
#undef _FORTIFY_SOURCE

#include "RealtimeGuard.h"

#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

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
   returns whether it entered, so that the matching leave() can end the hook. */
static inline int enter (enum RtGuardKind kind, const char* function)
{
    if (armedDepth <= 0 || insideHook > 0)
        return 0;

    ++insideHook;
    record (kind, function);
    return 1;
}

static inline void leave (int entered)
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
/* The real functions */

#define RT_REAL(name) static __typeof__ (&name) real_##name

RT_REAL (malloc);
RT_REAL (calloc);
RT_REAL (realloc);
RT_REAL (free);
RT_REAL (aligned_alloc);
RT_REAL (posix_memalign);
RT_REAL (memalign);
RT_REAL (pthread_mutex_lock);
RT_REAL (pthread_mutex_timedlock);
RT_REAL (pthread_rwlock_rdlock);
RT_REAL (pthread_rwlock_wrlock);
RT_REAL (pthread_spin_lock);
RT_REAL (pthread_cond_wait);
RT_REAL (pthread_cond_timedwait);
RT_REAL (sem_wait);
RT_REAL (sem_timedwait);
RT_REAL (nanosleep);
RT_REAL (clock_nanosleep);
RT_REAL (usleep);
RT_REAL (sleep);
RT_REAL (open);
RT_REAL (open64);
RT_REAL (openat);
RT_REAL (creat);
RT_REAL (fopen);
RT_REAL (fopen64);
RT_REAL (freopen);
RT_REAL (read);
RT_REAL (write);
RT_REAL (pread);
RT_REAL (pwrite);
RT_REAL (close);
RT_REAL (fsync);
RT_REAL (fclose);
RT_REAL (fread);
RT_REAL (fwrite);
RT_REAL (fputs);
RT_REAL (puts);
RT_REAL (fputc);
RT_REAL (fflush);
RT_REAL (vfprintf);

static atomic_int resolveState; /* 0 not yet, 1 resolving, 2 done */

static void* lookUp (const char* name) { return dlsym (RTLD_NEXT, name); }

#define RT_RESOLVE(name) real_##name = (__typeof__ (real_##name)) lookUp (#name)

static void resolveAll (void)
{
    int expected = 0;
    if (! atomic_compare_exchange_strong (&resolveState, &expected, 1))
        return; /* done, or in progress on this (the only) thread during start-up */

    RT_RESOLVE (malloc);
    RT_RESOLVE (calloc);
    RT_RESOLVE (realloc);
    RT_RESOLVE (free);
    RT_RESOLVE (aligned_alloc);
    RT_RESOLVE (posix_memalign);
    RT_RESOLVE (memalign);
    RT_RESOLVE (pthread_mutex_lock);
    RT_RESOLVE (pthread_mutex_timedlock);
    RT_RESOLVE (pthread_rwlock_rdlock);
    RT_RESOLVE (pthread_rwlock_wrlock);
    RT_RESOLVE (pthread_spin_lock);
    RT_RESOLVE (pthread_cond_wait);
    RT_RESOLVE (pthread_cond_timedwait);
    RT_RESOLVE (sem_wait);
    RT_RESOLVE (sem_timedwait);
    RT_RESOLVE (nanosleep);
    RT_RESOLVE (clock_nanosleep);
    RT_RESOLVE (usleep);
    RT_RESOLVE (sleep);
    RT_RESOLVE (open);
    RT_RESOLVE (open64);
    RT_RESOLVE (openat);
    RT_RESOLVE (creat);
    RT_RESOLVE (fopen);
    RT_RESOLVE (fopen64);
    RT_RESOLVE (freopen);
    RT_RESOLVE (read);
    RT_RESOLVE (write);
    RT_RESOLVE (pread);
    RT_RESOLVE (pwrite);
    RT_RESOLVE (close);
    RT_RESOLVE (fsync);
    RT_RESOLVE (fclose);
    RT_RESOLVE (fread);
    RT_RESOLVE (fwrite);
    RT_RESOLVE (fputs);
    RT_RESOLVE (puts);
    RT_RESOLVE (fputc);
    RT_RESOLVE (fflush);
    RT_RESOLVE (vfprintf);

    atomic_store (&resolveState, 2);
}

#define RT_ENSURE(name)        \
    do                         \
    {                          \
        if (real_##name == 0)  \
            resolveAll();      \
    } while (0)

/* Resolves everything before main and loads the unwinder that backtrace() needs, so that the
   first recorded event does not load a library on an armed thread. */
__attribute__ ((constructor (101))) static void rtGuardStartUp (void)
{
    resolveAll();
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
static _Alignas (16) unsigned char arena[arenaSize];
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

    const int entered = enter (RT_GUARD_ALLOCATION, "malloc");
    void* result = real_malloc (size);
    leave (entered);
    return result;
}

void* calloc (size_t count, size_t size)
{
    RT_ENSURE (calloc);
    if (real_calloc == 0)
        return count != 0 && size > (size_t) -1 / count ? NULL : arenaAllocate (count * size, 16);

    const int entered = enter (RT_GUARD_ALLOCATION, "calloc");
    void* result = real_calloc (count, size);
    leave (entered);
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

    const int entered = enter (RT_GUARD_ALLOCATION, "realloc");
    void* result = real_realloc (pointer, size);
    leave (entered);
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
    const int entered = enter (RT_GUARD_ALLOCATION, "free");
    real_free (pointer);
    leave (entered);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    RT_ENSURE (aligned_alloc);
    if (real_aligned_alloc == 0)
        return arenaAllocate (size, alignment);

    const int entered = enter (RT_GUARD_ALLOCATION, "aligned_alloc");
    void* result = real_aligned_alloc (alignment, size);
    leave (entered);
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

    const int entered = enter (RT_GUARD_ALLOCATION, "posix_memalign");
    const int result = real_posix_memalign (pointer, alignment, size);
    leave (entered);
    return result;
}

void* memalign (size_t alignment, size_t size)
{
    RT_ENSURE (memalign);
    if (real_memalign == 0)
        return arenaAllocate (size, alignment);

    const int entered = enter (RT_GUARD_ALLOCATION, "memalign");
    void* result = real_memalign (alignment, size);
    leave (entered);
    return result;
}

/* ------------------------------------------------------------------------------------------ */
/* Everything else follows one pattern: note, forward, return. Before the lookups are done
   (only ever during start-up, on one thread) a lock succeeds at once and the rest fail. */

#define RT_FORWARD(kind, name, fallback, call) \
    RT_ENSURE (name);                          \
    if (real_##name == 0)                      \
        return fallback;                       \
    const int entered = enter (kind, #name);   \
    __typeof__ (call) result = call;           \
    leave (entered);                           \
    return result

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    RT_FORWARD (RT_GUARD_LOCK, pthread_mutex_lock, 0, real_pthread_mutex_lock (mutex));
}

int pthread_mutex_timedlock (pthread_mutex_t* restrict mutex, const struct timespec* restrict timeout)
{
    RT_FORWARD (RT_GUARD_LOCK, pthread_mutex_timedlock, 0, real_pthread_mutex_timedlock (mutex, timeout));
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    RT_FORWARD (RT_GUARD_LOCK, pthread_rwlock_rdlock, 0, real_pthread_rwlock_rdlock (lock));
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    RT_FORWARD (RT_GUARD_LOCK, pthread_rwlock_wrlock, 0, real_pthread_rwlock_wrlock (lock));
}

int pthread_spin_lock (pthread_spinlock_t* lock)
{
    RT_FORWARD (RT_GUARD_LOCK, pthread_spin_lock, 0, real_pthread_spin_lock (lock));
}

int pthread_cond_wait (pthread_cond_t* restrict condition, pthread_mutex_t* restrict mutex)
{
    RT_FORWARD (RT_GUARD_WAIT, pthread_cond_wait, EINVAL, real_pthread_cond_wait (condition, mutex));
}

int pthread_cond_timedwait (pthread_cond_t* restrict condition, pthread_mutex_t* restrict mutex, const struct timespec* restrict timeout)
{
    RT_FORWARD (RT_GUARD_WAIT, pthread_cond_timedwait, EINVAL, real_pthread_cond_timedwait (condition, mutex, timeout));
}

int sem_wait (sem_t* semaphore)
{
    RT_FORWARD (RT_GUARD_WAIT, sem_wait, -1, real_sem_wait (semaphore));
}

int sem_timedwait (sem_t* restrict semaphore, const struct timespec* restrict timeout)
{
    RT_FORWARD (RT_GUARD_WAIT, sem_timedwait, -1, real_sem_timedwait (semaphore, timeout));
}

int nanosleep (const struct timespec* duration, struct timespec* remaining)
{
    RT_FORWARD (RT_GUARD_SLEEP, nanosleep, -1, real_nanosleep (duration, remaining));
}

int clock_nanosleep (clockid_t clock, int flags, const struct timespec* duration, struct timespec* remaining)
{
    RT_FORWARD (RT_GUARD_SLEEP, clock_nanosleep, EINVAL, real_clock_nanosleep (clock, flags, duration, remaining));
}

int usleep (useconds_t microseconds)
{
    RT_FORWARD (RT_GUARD_SLEEP, usleep, -1, real_usleep (microseconds));
}

unsigned int sleep (unsigned int seconds)
{
    RT_FORWARD (RT_GUARD_SLEEP, sleep, seconds, real_sleep (seconds));
}

/* open and its relatives take a mode only when they create a file. */
static mode_t modeArgument (int flags, va_list arguments)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t) va_arg (arguments, int) : 0;
}

int open (const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const mode_t mode = modeArgument (flags, arguments);
    va_end (arguments);
    RT_FORWARD (RT_GUARD_FILE_IO, open, -1, real_open (path, flags, mode));
}

int open64 (const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const mode_t mode = modeArgument (flags, arguments);
    va_end (arguments);
    RT_FORWARD (RT_GUARD_FILE_IO, open64, -1, real_open64 (path, flags, mode));
}

int openat (int directory, const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const mode_t mode = modeArgument (flags, arguments);
    va_end (arguments);
    RT_FORWARD (RT_GUARD_FILE_IO, openat, -1, real_openat (directory, path, flags, mode));
}

int creat (const char* path, mode_t mode)
{
    RT_FORWARD (RT_GUARD_FILE_IO, creat, -1, real_creat (path, mode));
}

FILE* fopen (const char* restrict path, const char* restrict mode)
{
    RT_FORWARD (RT_GUARD_FILE_IO, fopen, NULL, real_fopen (path, mode));
}

FILE* fopen64 (const char* restrict path, const char* restrict mode)
{
    RT_FORWARD (RT_GUARD_FILE_IO, fopen64, NULL, real_fopen64 (path, mode));
}

FILE* freopen (const char* restrict path, const char* restrict mode, FILE* restrict stream)
{
    RT_FORWARD (RT_GUARD_FILE_IO, freopen, NULL, real_freopen (path, mode, stream));
}

ssize_t read (int descriptor, void* buffer, size_t count)
{
    RT_FORWARD (RT_GUARD_FILE_IO, read, -1, real_read (descriptor, buffer, count));
}

ssize_t write (int descriptor, const void* buffer, size_t count)
{
    RT_FORWARD (RT_GUARD_FILE_IO, write, -1, real_write (descriptor, buffer, count));
}

ssize_t pread (int descriptor, void* buffer, size_t count, off_t offset)
{
    RT_FORWARD (RT_GUARD_FILE_IO, pread, -1, real_pread (descriptor, buffer, count, offset));
}

ssize_t pwrite (int descriptor, const void* buffer, size_t count, off_t offset)
{
    RT_FORWARD (RT_GUARD_FILE_IO, pwrite, -1, real_pwrite (descriptor, buffer, count, offset));
}

int close (int descriptor)
{
    RT_FORWARD (RT_GUARD_FILE_IO, close, -1, real_close (descriptor));
}

int fsync (int descriptor)
{
    RT_FORWARD (RT_GUARD_FILE_IO, fsync, -1, real_fsync (descriptor));
}

int fclose (FILE* stream)
{
    RT_FORWARD (RT_GUARD_FILE_IO, fclose, EOF, real_fclose (stream));
}

size_t fread (void* restrict buffer, size_t size, size_t count, FILE* restrict stream)
{
    RT_FORWARD (RT_GUARD_FILE_IO, fread, 0, real_fread (buffer, size, count, stream));
}

size_t fwrite (const void* restrict buffer, size_t size, size_t count, FILE* restrict stream)
{
    RT_FORWARD (RT_GUARD_FILE_IO, fwrite, 0, real_fwrite (buffer, size, count, stream));
}

int fputs (const char* restrict text, FILE* restrict stream)
{
    RT_FORWARD (RT_GUARD_FILE_IO, fputs, EOF, real_fputs (text, stream));
}

int puts (const char* text)
{
    RT_FORWARD (RT_GUARD_FILE_IO, puts, EOF, real_puts (text));
}

int fputc (int character, FILE* stream)
{
    RT_FORWARD (RT_GUARD_FILE_IO, fputc, EOF, real_fputc (character, stream));
}

int fflush (FILE* stream)
{
    RT_FORWARD (RT_GUARD_FILE_IO, fflush, EOF, real_fflush (stream));
}

int vfprintf (FILE* restrict stream, const char* restrict format, va_list arguments)
{
    RT_FORWARD (RT_GUARD_FILE_IO, vfprintf, -1, real_vfprintf (stream, format, arguments));
}

int fprintf (FILE* restrict stream, const char* restrict format, ...)
{
    va_list arguments;
    va_start (arguments, format);
    const int result = vfprintf (stream, format, arguments);
    va_end (arguments);
    return result;
}

int printf (const char* restrict format, ...)
{
    va_list arguments;
    va_start (arguments, format);
    const int result = vfprintf (stdout, format, arguments);
    va_end (arguments);
    return result;
}
