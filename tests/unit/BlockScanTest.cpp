/*
 * Tests the two block scans, peakMagnitude and allFinite, on blocks from quietBlock into which one
 * loud or non-finite value is planted at the first, middle or last index. The lengths cover blocks
 * shorter than four, exact multiples of four, and blocks with a leftover tail.
 */
#include "dsp/BlockScan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
/** A block of small, mixed-sign samples. */
std::vector<float> quietBlock (int count)
{
    std::vector<float> block (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        block[static_cast<std::size_t> (i)] = 0.01f * std::sin (0.37f * static_cast<float> (i));
    return block;
}
} // namespace

TEST (BlockScan, PeakIsTheLargestMagnitudeWhereverItFalls)
{
    // Lengths around the four-sample groups, and the peak in a group or in the tail.
    for (const auto count : { 1, 3, 4, 5, 8, 13, 512 })
        for (const auto at : { 0, count / 2, count - 1 })
            for (const auto value : { 0.75f, -0.75f })
            {
                auto block = quietBlock (count);
                block[static_cast<std::size_t> (at)] = value;
                EXPECT_EQ (veltrane::peakMagnitude (block.data(), count), 0.75f) << "count " << count << ", at " << at << ", value " << value;
            }

    // An empty block given as a null pointer has a peak of 0.
    EXPECT_EQ (veltrane::peakMagnitude (nullptr, 0), 0.0f);
    const std::vector<float> silence (9, 0.0f);
    EXPECT_EQ (veltrane::peakMagnitude (silence.data(), 9), 0.0f);
}

TEST (BlockScan, AnyNanOrInfinityMakesABlockNonFinite)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto largest = std::numeric_limits<float>::max();
    for (const auto count : { 1, 4, 7, 64 })
    {
        auto block = quietBlock (count);
        // Plus and minus the largest float are extreme but finite values. With a count of 1 both
        // lines write the same slot, which ends up holding -largest.
        block[0] = largest;
        block[static_cast<std::size_t> (count - 1)] = -largest;
        EXPECT_TRUE (veltrane::allFinite (block.data(), count)) << count;

        for (const auto at : { 0, count / 2, count - 1 })
            for (const auto bad : { inf, -inf, nan })
            {
                auto spoilt = quietBlock (count);
                spoilt[static_cast<std::size_t> (at)] = bad;
                EXPECT_FALSE (veltrane::allFinite (spoilt.data(), count)) << "count " << count << ", at " << at << ", value " << bad;
            }
    }
    // An empty block counts as finite.
    EXPECT_TRUE (veltrane::allFinite (nullptr, 0));
}
