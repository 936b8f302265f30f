/*
 * Checks the biquad sections against the framework's IIR filters, bit for bit. Coefficients built
 * from the same three designs must equal the framework's normalised ones. Stereo and mono cascades
 * of one to three sections must produce exactly the samples that the framework's filters produce
 * when run one sample at a time. A seeded noise generator supplies the input, and FrameworkCascade
 * holds the reference filters, one chain per channel. Each file that includes this header gets its
 * own copy of these checks, since they sit in an anonymous namespace.
 */
#pragma once

// The checks of the biquad sections against the framework's filters, included by one test file
// per SIMD backend (define VELTRANE_SIMD_SCALAR before including for the portable one).
#include "dsp/Biquad.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

using veltrane::BiquadCoefficients;
using veltrane::BiquadState;
using Designs = juce::dsp::IIR::ArrayCoefficients<float>;

namespace
{
constexpr double rate = 48000.0;

// A linear congruential generator: the top 24 bits of each state are divided by 2^23 and shifted
// down by one, giving values in [-1, 1), and the same seed always gives the same signal.
std::vector<float> noise (int length, std::uint32_t seed)
{
    std::vector<float> out (static_cast<std::size_t> (length));
    for (auto& x : out)
    {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
    }
    return out;
}

// A low shelf at 200 Hz, a peak at 2 kHz and a high pass at 8 kHz, all at 48 kHz; a cascade of N
// sections uses the first N of them.
const std::array<std::array<float, 6>, 3> designs { Designs::makeLowShelf (rate, 200.0f, 0.7f, 2.0f),
                                                    Designs::makePeakFilter (rate, 2000.0f, 1.0f, 0.5f),
                                                    Designs::makeHighPass (rate, 8000.0f, 3.0f) };

/** The framework's filters, one per section and channel, run a sample at a time. */
struct FrameworkCascade
{
    explicit FrameworkCascade (std::size_t sections)
    {
        // Each filter holds its coefficients through the framework's reference-counted pointer,
        // and each channel gets its own filters so that their states stay apart.
        for (std::size_t k = 0; k < sections; ++k)
            for (auto& channel : filters)
                channel.emplace_back (new juce::dsp::IIR::Coefficients<float> (designs[k]));
    }

    float process (int channel, float x)
    {
        for (auto& f : filters[static_cast<std::size_t> (channel)])
            x = f.processSample (x);
        return x;
    }

    std::array<std::vector<juce::dsp::IIR::Filter<float>>, 2> filters;
};

template <std::size_t N>
void expectCascadeMatchesTheFramework()
{
    std::array<BiquadCoefficients, N> coefficients;
    for (std::size_t k = 0; k < N; ++k)
        coefficients[k] = BiquadCoefficients::fromDesign (designs[k]);
    std::array<std::array<BiquadState, 2>, N> states {};
    FrameworkCascade reference (N);

    // Blocks from empty to longer than the unrolled steps, carrying the states across.
    auto left = noise (4000, 1), right = noise (4000, 2);
    auto expectedL = left, expectedR = right;
    // The reference runs over the whole signal in one pass, so any state lost between the blocks
    // below shows up as a mismatch.
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        expectedL[i] = reference.process (0, left[i]);
        expectedR[i] = reference.process (1, right[i]);
    }

    constexpr int lengths[] { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 64, 100, 511 };
    // The lengths cycle through 733 samples per round and are clipped at the end; a zero length
    // leaves start where it is and only moves b on.
    for (int start = 0, b = 0; start < static_cast<int> (left.size()); ++b)
    {
        const auto length = std::min (lengths[b % 14], static_cast<int> (left.size()) - start);
        veltrane::processStereoCascade (left.data() + start, right.data() + start, length, coefficients, states);
        start += length;
    }

    for (std::size_t i = 0; i < left.size(); ++i)
    {
        // This is exact equality, not a tolerance, so a backend that reorders the arithmetic fails
        // here.
        ASSERT_EQ (left[i], expectedL[i]) << N << " sections, left, sample " << i;
        ASSERT_EQ (right[i], expectedR[i]) << N << " sections, right, sample " << i;
    }
}

void checkCoefficientsAreNormalisedLikeTheFrameworks()
{
    for (const auto& design : designs)
    {
        const juce::dsp::IIR::Coefficients<float> framework (design);
        const auto* raw = framework.getRawCoefficients();
        const auto ours = BiquadCoefficients::fromDesign (design);
        // The framework stores its raw coefficients as b0, b1, b2, a1, a2, already divided by a0.
        EXPECT_EQ (ours.b0, raw[0]);
        EXPECT_EQ (ours.b1, raw[1]);
        EXPECT_EQ (ours.b2, raw[2]);
        EXPECT_EQ (ours.a1, raw[3]);
        EXPECT_EQ (ours.a2, raw[4]);
    }
}

void checkStereoCascadesComputeExactlyWhatTheFrameworkComputes()
{
    expectCascadeMatchesTheFramework<1>();
    expectCascadeMatchesTheFramework<2>();
    expectCascadeMatchesTheFramework<3>();
}

void checkMonoCascadeComputesExactlyWhatTheFrameworkComputes()
{
    std::array<BiquadCoefficients, 3> coefficients;
    for (std::size_t k = 0; k < 3; ++k)
        coefficients[k] = BiquadCoefficients::fromDesign (designs[k]);
    std::array<std::array<BiquadState, 2>, 3> states {};
    FrameworkCascade reference (3);

    auto signal = noise (1000, 3);
    for (int start = 0; start < 1000; start += 100)
    {
        auto block = std::vector<float> (signal.begin() + start, signal.begin() + start + 100);
        // Channel 1 is used, matching the reference's channel 1, so that the untouched channel 0
        // can be checked afterwards.
        veltrane::processMonoCascade (block.data(), 100, coefficients, states, 1);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (block[static_cast<std::size_t> (i)], reference.process (1, signal[static_cast<std::size_t> (start + i)]));
    }
    // Only the chosen channel's states moved.
    for (const auto& section : states)
        EXPECT_EQ (section[0].s1, 0.0f);
}

void checkSnapToZeroFlushesLikeTheFrameworkFilters()
{
    BiquadState state { 0.9e-8f, -2.0e-8f };
    // Only s1 is flushed: 0.9e-8 falls below the cut-off and -2.0e-8 does not.
    state.snapToZero();
    EXPECT_EQ (state.s1, 0.0f);
    EXPECT_EQ (state.s2, -2.0e-8f);
}
} // namespace
