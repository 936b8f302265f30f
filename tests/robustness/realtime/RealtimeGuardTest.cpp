// The guard itself: it must catch every kind of call it claims to catch, count nothing for work
// that makes no such call, and watch only the thread that armed it.

#include "RealtimeChecks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

using namespace veltrane::test;

namespace
{
// Stores through a volatile pointer keep the compiler from pairing up and removing the
// allocations below.
void* volatile sink = nullptr;

// The 64-byte alignment is above the default alignment of operator new on common platforms. So
// `new CacheLine()` goes through the aligned form of operator new, which the over-aligned canary
// expects to see as the first recorded call.
struct alignas (64) CacheLine
{
    float values[16];
};

#if RT_GUARD_SANITIZER_HOOKS
// Under AddressSanitizer the guard sees allocations through the sanitizer's hook, which does not
// tell malloc from operator new, and never sees a release of a null pointer.
const char* allocationName (const char*)
{
    // Every allocation canary expects the same sanitizer-reported name, whatever function it
    // actually calls.
    return RT_GUARD_SANITIZER_ALLOCATION;
}
// The sanitizer hook never reports a release of a null pointer, so the plain-work test expects a
// count of zero here.
constexpr unsigned long nullReleasesSeen = 0;
#else
const char* allocationName (const char* function)
{
    return function;
}
// Without the sanitizer, the one `free (nothing)` in the plain-work test must show up as exactly
// one null release.
constexpr unsigned long nullReleasesSeen = 1;
#endif

// Each canary pairs one call with the kind it must be counted under. A null firstFunction skips
// the first-event name check, as for juce::String and sleep_for, where the library chooses the
// underlying call.
struct Canary
{
    const char* name;
    RtGuardKind kind;
    const char* firstFunction; // the call the guard must record first
    std::function<void()> call;
};

// The lambdas capture mutex, section and semaphore by reference, so those objects must outlive the
// returned vector; the calling test keeps them on its stack for the whole loop. In the realloc
// canary the malloc (8) comes first, so "malloc" is the expected first event. Both semaphore
// canaries post before waiting, so the wait returns at once instead of blocking.
std::vector<Canary> makeCanaries (std::mutex& mutex, juce::CriticalSection& section, sem_t& semaphore, int readDescriptor, int writeDescriptor, std::FILE* stream)
{
    return {
        { "malloc and free", RT_GUARD_ALLOCATION, "malloc", []
          { sink = std::malloc (64); std::free (sink); } },
        { "calloc", RT_GUARD_ALLOCATION, "calloc", []
          { sink = std::calloc (4, 16); std::free (sink); } },
        { "realloc", RT_GUARD_ALLOCATION, "malloc", []
          { sink = std::malloc (8); sink = std::realloc (sink, 4096); std::free (sink); } },
        { "aligned_alloc", RT_GUARD_ALLOCATION, "aligned_alloc", []
          { sink = aligned_alloc (64, 128); std::free (sink); } },
        { "posix_memalign", RT_GUARD_ALLOCATION, "posix_memalign", []
          { void* p = nullptr; if (posix_memalign (&p, 64, 128) == 0) sink = p; std::free (sink); } },
        { "memalign", RT_GUARD_ALLOCATION, "memalign", []
          { sink = memalign (64, 128); std::free (sink); } },
        { "new and delete", RT_GUARD_ALLOCATION, "operator new", []
          { sink = new int (7); delete static_cast<int*> (sink); } },
        { "new[] and delete[]", RT_GUARD_ALLOCATION, "operator new[]", []
          { sink = new float[32]; delete[] static_cast<float*> (sink); } },
        { "over-aligned new", RT_GUARD_ALLOCATION, "operator new (aligned)", []
          { sink = new CacheLine(); delete static_cast<CacheLine*> (sink); } },
        { "std::vector growth", RT_GUARD_ALLOCATION, "operator new", []
          { std::vector<int> v; v.push_back (1); sink = v.data(); } },
        { "juce::String building", RT_GUARD_ALLOCATION, nullptr, []
          { const auto s = juce::String ("level ") + juce::String (0.5f); sink = const_cast<char*> (s.toRawUTF8()); } },
        { "std::mutex", RT_GUARD_LOCK, "pthread_mutex_lock", [&mutex]
          { const std::lock_guard<std::mutex> lock (mutex); } },
        { "juce::CriticalSection", RT_GUARD_LOCK, "pthread_mutex_lock", [&section]
          { const juce::ScopedLock lock (section); } },
        { "sem_wait", RT_GUARD_WAIT, "sem_wait", [&semaphore]
          { sem_post (&semaphore); sem_wait (&semaphore); } },
        { "sem_timedwait", RT_GUARD_WAIT, "sem_timedwait", [&semaphore]
          { sem_post (&semaphore); timespec t {}; clock_gettime (CLOCK_REALTIME, &t); t.tv_sec += 1; sem_timedwait (&semaphore, &t); } },
        { "nanosleep", RT_GUARD_SLEEP, "nanosleep", []
          { const timespec t { 0, 1000 }; nanosleep (&t, nullptr); } },
        { "clock_nanosleep", RT_GUARD_SLEEP, "clock_nanosleep", []
          { const timespec t { 0, 1000 }; clock_nanosleep (CLOCK_MONOTONIC, 0, &t, nullptr); } },
        { "usleep", RT_GUARD_SLEEP, "usleep", []
          { usleep (1); } },
        { "sleep", RT_GUARD_SLEEP, "sleep", []
          { sleep (0); } },
        { "std::this_thread::sleep_for", RT_GUARD_SLEEP, nullptr, []
          { std::this_thread::sleep_for (std::chrono::microseconds (1)); } },
        { "open and close", RT_GUARD_FILE_IO, "open", []
          { const auto d = open ("/dev/null", O_RDONLY); if (d >= 0) close (d); } },
        { "fopen and fclose", RT_GUARD_FILE_IO, "fopen", []
          { if (auto* f = std::fopen ("/dev/null", "r")) std::fclose (f); } },
        { "read", RT_GUARD_FILE_IO, "read", [readDescriptor]
          { char c[4]; sink = reinterpret_cast<void*> (read (readDescriptor, c, sizeof (c))); } },
        { "write", RT_GUARD_FILE_IO, "write", [writeDescriptor]
          { sink = reinterpret_cast<void*> (write (writeDescriptor, "x", 1)); } },
        { "fprintf", RT_GUARD_FILE_IO, "vfprintf", [stream]
          { std::fprintf (stream, "%d", static_cast<int> (reinterpret_cast<std::uintptr_t> (sink) & 7)); } },
        // Two bytes: clang turns a one-byte fwrite into fputc.
        { "fwrite", RT_GUARD_FILE_IO, "fwrite", [stream]
          { const char bytes[2] { 'x', 'y' }; std::fwrite (bytes, 1, sizeof (bytes), stream); } },
    };
}
} // namespace

TEST (RealtimeGuard, CatchesEveryKindOfCallInAnArmedRegion)
{
    std::mutex mutex;
    juce::CriticalSection section;
    sem_t semaphore;
    // The semaphore starts at zero and is shared only between threads, not processes (pshared 0).
    ASSERT_EQ (sem_init (&semaphore, 0, 0), 0);
    // Reading /dev/zero always returns bytes and writing /dev/null always succeeds, so the read
    // and write canaries never block.
    const auto readDescriptor = open ("/dev/zero", O_RDONLY);
    const auto writeDescriptor = open ("/dev/null", O_WRONLY);
    ASSERT_GE (readDescriptor, 0);
    ASSERT_GE (writeDescriptor, 0);
    auto* stream = std::fopen ("/dev/null", "w");
    ASSERT_NE (stream, nullptr);

    // The range-for keeps the temporary vector alive until the loop ends.
    for (const auto& canary : makeCanaries (mutex, section, semaphore, readDescriptor, writeDescriptor, stream))
    {
        // Resetting before each canary makes event 0 this canary's first call rather than one left
        // over from the previous canary.
        rt_guard_reset();
        {
            // The region closes at the end of this scope, before the counts are read. Building the
            // `first` string allocates, so it has to happen unarmed.
            const GuardedRegion region;
            canary.call();
        }
        const auto counted = rt_guard_count (canary.kind);
        const std::string first = rt_guard_event_count() > 0 ? rt_guard_event_function (0) : "";

        EXPECT_GE (counted, 1u) << canary.name << " went unnoticed";
        if (canary.firstFunction != nullptr)
        {
            // Expected allocation names go through allocationName, so under the sanitizer every
            // one of them becomes the hook's single name.
            EXPECT_EQ (first, canary.kind == RT_GUARD_ALLOCATION ? allocationName (canary.firstFunction) : canary.firstFunction) << canary.name;
        }
        // The first event's kind must also match. An unrelated call of another kind recorded
        // before the canary's own call would fail here.
        EXPECT_EQ (rt_guard_event_kind (0), canary.kind) << canary.name;
    }

    std::fclose (stream);
    close (readDescriptor);
    close (writeDescriptor);
    sem_destroy (&semaphore);
}

// Only the new[] falls inside the armed region; the delete[] comes after the region closes. So the
// report holds just that allocation and the stack that led to it.
TEST (RealtimeGuard, RecordsWhereTheCallCameFrom)
{
    rt_guard_reset();
    {
        const GuardedRegion region;
        sink = new double[4];
    }
    delete[] static_cast<double*> (sink);

    const auto report = describeGuardEvents();
    EXPECT_NE (report.find (allocationName ("operator new[]")), std::string::npos) << report;
    // The stack names this very test body.
    EXPECT_NE (report.find ("RecordsWhereTheCallCameFrom"), std::string::npos) << report;
}

// Everything inside the region works on memory allocated before arming: arithmetic,
// FloatVectorOperations, memcpy and atomics.
TEST (RealtimeGuard, CountsNothingForPlainWorkOnPreparedMemory)
{
    std::vector<float> samples (4096, 0.25f), other (4096, 0.5f);
    std::atomic<float> level { 0.0f };
    std::atomic<int> counter { 0 };
    // The volatile pointer keeps the compiler from dropping the `free` of a known null pointer.
    void* volatile nothing = nullptr;

    rt_guard_reset();
    {
        const GuardedRegion region;
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin (samples[i] * static_cast<float> (i)) * std::tanh (other[i]);
        juce::FloatVectorOperations::multiply (samples.data(), other.data(), static_cast<int> (samples.size()));
        std::memcpy (other.data(), samples.data(), samples.size() * sizeof (float));
        level.store (samples[17]);
        counter.fetch_add (1);
        std::free (nothing); // does no work: counted apart, never as an allocation
    }

    EXPECT_EQ (readGuardCounts().total(), 0u) << describeGuardEvents();
    // The expected count is 1 in a normal build and 0 under the sanitizer, whose hook does not
    // report null releases.
    EXPECT_EQ (rt_guard_null_releases(), nullReleasesSeen);
    EXPECT_EQ (rt_guard_event_count(), 0);
}

TEST (RealtimeGuard, WatchesOnlyTheThreadThatArmedIt)
{
    // The two flags form a handshake. The other thread starts only once this one is armed, and
    // this one stays armed until the other finishes, so all 100 of its iterations overlap the
    // armed region.
    std::atomic<bool> otherMayStart { false }, otherDone { false };
    std::mutex mutex;

    // The other thread allocates and locks while this one is armed, and is not counted...
    std::thread other ([&]
                       {
                           while (! otherMayStart.load())
                               std::this_thread::yield();
                           for (int i = 0; i < 100; ++i)
                           {
                               sink = std::malloc (32);
                               std::free (sink);
                               const std::lock_guard<std::mutex> lock (mutex);
                           }
                           otherDone.store (true); });

    rt_guard_reset();
    {
        const GuardedRegion region;
        otherMayStart.store (true);
        // The loop spins with an empty body, because a sleep or a blocking wait here would itself
        // be recorded against this armed thread.
        while (! otherDone.load())
        {
        }
    }
    // The join happens after disarming, so any waiting it does is not counted.
    other.join();
    EXPECT_EQ (readGuardCounts().total(), 0u) << describeGuardEvents();

    // ...and is counted as soon as it arms itself.
    std::thread armed ([]
                       {
                           const GuardedRegion region;
                           sink = std::malloc (32);
                           std::free (sink); });
    armed.join();
    // The counts were not reset after the first part, which left them at zero. This total of 2 is
    // the malloc plus the free of a non-null pointer; a free counts under the allocation kind too.
    EXPECT_EQ (rt_guard_count (RT_GUARD_ALLOCATION), 2u);
}

TEST (RealtimeGuard, ArmingNestsAndDisarmingStops)
{
    // Arming nests: two arms followed by one disarm leave the thread still armed, so the malloc is
    // counted. The free after the final disarm is not, which gives 1.
    rt_guard_reset();
    rt_guard_arm();
    rt_guard_arm();
    rt_guard_disarm();
    EXPECT_TRUE (rt_guard_is_armed());
    sink = std::malloc (16);
    rt_guard_disarm();
    EXPECT_FALSE (rt_guard_is_armed());
    std::free (sink);

    EXPECT_EQ (rt_guard_count (RT_GUARD_ALLOCATION), 1u);
}

TEST (RealtimeGuard, ForwardedCallsWorkLikeTheRealOnes)
{
    // The counts are never checked in this test. Only the results of the forwarded calls are.
    const GuardedRegion region; // armed or not, the memory must be right

    auto* bytes = static_cast<unsigned char*> (std::malloc (16));
    ASSERT_NE (bytes, nullptr);
    for (unsigned char i = 0; i < 16; ++i)
        bytes[i] = i;
    // Growing from 16 bytes to 1 << 20 = 1,048,576 bytes, the first 16 bytes written above must
    // survive, wherever the block ends up.
    bytes = static_cast<unsigned char*> (std::realloc (bytes, 1 << 20));
    ASSERT_NE (bytes, nullptr);
    for (unsigned char i = 0; i < 16; ++i)
        EXPECT_EQ (bytes[i], i);
    std::free (bytes);

    auto* zeros = static_cast<int*> (std::calloc (256, sizeof (int)));
    ASSERT_NE (zeros, nullptr);
    EXPECT_EQ (*std::max_element (zeros, zeros + 256), 0);
    std::free (zeros);

    void* aligned = nullptr;
    // An alignment of 256 is tested as well as the 64 of CacheLine below, so posix_memalign must
    // honour an alignment larger than any type here.
    ASSERT_EQ (posix_memalign (&aligned, 256, 1000), 0);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (aligned) % 256, 0u);
    std::free (aligned);

    auto* line = new CacheLine();
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (line) % alignof (CacheLine), 0u);
    delete line;
}
