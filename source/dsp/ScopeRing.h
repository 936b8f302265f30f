#pragma once

#include "SimdFloat4.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

/** Hands the output's mid signal from the audio thread to the editor's scope without a lock.

    One producer (the audio thread: prepare, push) and one consumer (the editor: readNew). The
    producer never waits: it overwrites the oldest samples, and a consumer that falls more than
    the capacity behind simply skips ahead. The samples are decimated (averaged) so that a
    512-point scope spans about 40 ms at any sample rate. */
class ScopeRing
{
public:
    static constexpr int capacity = 4096; // a power of two
    static constexpr double scopeSpanSeconds = 0.04;
    static constexpr int scopePoints = 512;

    /** Audio thread: sets the decimation for the sample rate and drops a partial average. */
    void prepare (double sampleRate) noexcept
    {
        decimation = std::max (1, static_cast<int> (std::lround (sampleRate * scopeSpanSeconds / scopePoints)));
        partialSum = 0.0f;
        partialCount = 0;
    }

    /** Audio thread: appends the mid signal (left + right) / 2 of a block; `right` may equal `left`. */
    void push (const float* left, const float* right, int numSamples) noexcept
    {
        auto written = writeCount.load (std::memory_order_relaxed);
        const auto start = written;

        for (int i = 0; i < numSamples;)
        {
            // A slot's worth of samples at a time, four by four where they can be.
            const auto take = std::min (numSamples - i, decimation - partialCount);
            auto sum = 0.0f;
            int k = 0;
            if (take >= 4)
            {
                using veltrane::simd::Float4;
                auto lanes = Float4::zero();
                for (; k + 4 <= take; k += 4)
                    lanes = lanes + (Float4::load (left + i + k) + Float4::load (right + i + k));
                const auto pairs = lanes + veltrane::simd::upperPair (lanes);
                sum = veltrane::simd::lane0 (pairs) + veltrane::simd::lane1 (pairs);
            }
            for (; k < take; ++k)
                sum += left[i + k] + right[i + k];
            partialSum += 0.5f * sum;
            partialCount += take;
            i += take;
            if (partialCount < decimation)
                continue;

            // Announce the slot before overwriting it, so a reader copying it can tell.
            claimCount.store (written + 1, std::memory_order_relaxed);
            std::atomic_thread_fence (std::memory_order_release);
            samples[slot (written)].store (partialSum / static_cast<float> (decimation), std::memory_order_relaxed);
            ++written;
            partialSum = 0.0f;
            partialCount = 0;
        }

        if (written != start)
            writeCount.store (written, std::memory_order_release);
    }

    /** Editor thread: copies the samples written since the last call (oldest first) into
        `destination`, at most maxSamples of the newest ones; returns how many were copied. */
    int readNew (float* destination, int maxSamples) noexcept
    {
        const auto end = writeCount.load (std::memory_order_acquire);
        const auto limit = static_cast<std::uint64_t> (std::clamp (maxSamples, 0, capacity));
        auto begin = std::max (readCount, end - std::min (end, limit));

        const auto available = static_cast<int> (end - begin);
        for (int i = 0; i < available; ++i)
            destination[i] = samples[slot (begin + static_cast<std::uint64_t> (i))].load (std::memory_order_relaxed);

        // Samples that the producer may have overwritten while they were copied are dropped.
        std::atomic_thread_fence (std::memory_order_acquire);
        const auto claimed = claimCount.load (std::memory_order_relaxed);
        const auto firstSafe = claimed > capacity ? claimed - capacity : 0;
        auto copied = available;
        if (begin < firstSafe)
        {
            const auto dropped = static_cast<int> (std::min (firstSafe, end) - begin);
            std::copy (destination + dropped, destination + available, destination);
            copied = available - dropped;
        }

        readCount = end;
        return copied;
    }

    int getDecimation() const noexcept { return decimation; }

private:
    static std::size_t slot (std::uint64_t position) noexcept { return static_cast<std::size_t> (position & (capacity - 1)); }

    std::array<std::atomic<float>, capacity> samples {};
    std::atomic<std::uint64_t> writeCount { 0 }, claimCount { 0 };

    // Producer only
    int decimation = 1;
    float partialSum = 0.0f;
    int partialCount = 0;

    // Consumer only
    std::uint64_t readCount = 0;
};
