#include "dsp/ScopeRing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST (ScopeRing, DecimationMakesA512PointScopeSpanAbout40Ms)
{
    auto ring = std::make_unique<ScopeRing>();
    for (const auto& [rate, decimation] : { std::pair { 44100.0, 3 }, std::pair { 48000.0, 4 }, std::pair { 96000.0, 8 } })
    {
        ring->prepare (rate);
        EXPECT_EQ (ring->getDecimation(), decimation);
        const auto spanMs = 512.0 * decimation / rate * 1000.0;
        EXPECT_GT (spanMs, 34.0);
        EXPECT_LT (spanMs, 43.0);
    }
}

TEST (ScopeRing, ReaderGetsTheAveragedMidSignalOnce)
{
    auto ring = std::make_unique<ScopeRing>();
    ring->prepare (48000.0); // groups of four

    // mid = (i + (i + 2)) / 2 = i + 1; group k averages 4k + 1 ... 4k + 4 = 4k + 2.5.
    std::vector<float> left (102), right (102);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = static_cast<float> (i);
        right[i] = static_cast<float> (i + 2);
    }
    ring->push (left.data(), right.data(), 50); // the last two samples wait for their group
    ring->push (left.data() + 50, right.data() + 50, 52);

    std::vector<float> read (64);
    ASSERT_EQ (ring->readNew (read.data(), 64), 25);
    for (int k = 0; k < 25; ++k)
        EXPECT_FLOAT_EQ (read[static_cast<std::size_t> (k)], 4.0f * static_cast<float> (k) + 2.5f);

    EXPECT_EQ (ring->readNew (read.data(), 64), 0); // nothing new
}

TEST (ScopeRing, SlowReaderGetsTheNewestSamples)
{
    auto ring = std::make_unique<ScopeRing>();
    ring->prepare (12800.0); // 512 points already span 40 ms: no decimation

    const auto total = 2 * ScopeRing::capacity + 10;
    std::vector<float> ramp (static_cast<std::size_t> (total));
    for (int i = 0; i < total; ++i)
        ramp[static_cast<std::size_t> (i)] = static_cast<float> (i);
    ring->push (ramp.data(), ramp.data(), total);

    // Asked for fewer than were written: the newest ones, oldest first.
    std::vector<float> read (ScopeRing::capacity);
    ASSERT_EQ (ring->readNew (read.data(), 100), 100);
    EXPECT_FLOAT_EQ (read.front(), static_cast<float> (total - 100));
    EXPECT_FLOAT_EQ (read[99], static_cast<float> (total - 1));

    // A writer that laps the reader: only the last `capacity` samples are still there.
    ring->push (ramp.data(), ramp.data(), total);
    ASSERT_EQ (ring->readNew (read.data(), ScopeRing::capacity), ScopeRing::capacity);
    EXPECT_FLOAT_EQ (read.front(), static_cast<float> (total - ScopeRing::capacity));
    EXPECT_FLOAT_EQ (read.back(), static_cast<float> (total - 1));
}
