/* The real-time guard's locks, waits and sleeps (see RealtimeGuard.h). */

#undef _FORTIFY_SOURCE
#include "RealtimeGuardInternal.h"

#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdatomic.h>
#include <time.h>
#include <unistd.h>

/* Each listed call gets a slot for the C library's own version, named real_ plus the call's name;
   the wrappers below forward to those slots. */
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

/* Set once, by the first call of rt_guard_resolve_sync from any thread; never cleared. */
static atomic_int resolved;

void rt_guard_resolve_sync (void)
{
    int expected = 0;
    /* Only the caller that turns 0 into 1 fills the slots; every later call, on any thread,
       returns here at once. */
    if (! atomic_compare_exchange_strong (&resolved, &expected, 1))
        return;
    /* Every wrapper below hands this function to RT_FORWARD along with its real_ call, so
       resolving is reachable from each wrapper. */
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
}

/* Each wrapper defines the same symbol as the C library, sorted into one of three guard
   categories: locks here, then waits, then sleeps. */
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_LOCK, pthread_mutex_lock, 0, real_pthread_mutex_lock (mutex));
}

int pthread_mutex_timedlock (pthread_mutex_t* restrict mutex, const struct timespec* restrict timeout)
{
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_LOCK, pthread_mutex_timedlock, 0, real_pthread_mutex_timedlock (mutex, timeout));
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_LOCK, pthread_rwlock_rdlock, 0, real_pthread_rwlock_rdlock (lock));
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_LOCK, pthread_rwlock_wrlock, 0, real_pthread_rwlock_wrlock (lock));
}

int pthread_spin_lock (pthread_spinlock_t* lock)
{
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_LOCK, pthread_spin_lock, 0, real_pthread_spin_lock (lock));
}

int pthread_cond_wait (pthread_cond_t* restrict condition, pthread_mutex_t* restrict mutex)
{
    /* The fourth argument follows each call's own POSIX return convention: the pthread_cond calls
       and clock_nanosleep return an error number such as EINVAL, while sem_wait, sem_timedwait,
       nanosleep and usleep return -1 and set errno. */
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_WAIT, pthread_cond_wait, EINVAL, real_pthread_cond_wait (condition, mutex));
}

int pthread_cond_timedwait (pthread_cond_t* restrict condition, pthread_mutex_t* restrict mutex, const struct timespec* restrict timeout)
{
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_WAIT, pthread_cond_timedwait, EINVAL, real_pthread_cond_timedwait (condition, mutex, timeout));
}

int sem_wait (sem_t* semaphore)
{
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_WAIT, sem_wait, -1, real_sem_wait (semaphore));
}

int sem_timedwait (sem_t* restrict semaphore, const struct timespec* restrict timeout)
{
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_WAIT, sem_timedwait, -1, real_sem_timedwait (semaphore, timeout));
}

/* Sleeps get their own category, apart from locks and waits, though they block the thread too. */
int nanosleep (const struct timespec* duration, struct timespec* remaining)
{
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_SLEEP, nanosleep, -1, real_nanosleep (duration, remaining));
}

int clock_nanosleep (clockid_t clock, int flags, const struct timespec* duration, struct timespec* remaining)
{
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_SLEEP, clock_nanosleep, EINVAL, real_clock_nanosleep (clock, flags, duration, remaining));
}

int usleep (useconds_t microseconds)
{
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_SLEEP, usleep, -1, real_usleep (microseconds));
}

unsigned int sleep (unsigned int seconds)
{
    /* sleep returns the seconds left unslept rather than an error code, so the value passed here
       is the full request, for example 3 for sleep (3). */
    RT_FORWARD (rt_guard_resolve_sync, RT_GUARD_SLEEP, sleep, seconds, real_sleep (seconds));
}
