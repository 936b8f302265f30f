#pragma once

#include "SimdFloat4.h"

#include <array>

/** Second-order sections in transposed direct form II that compute, operation for operation,
    what juce::dsp::IIR::Filter<float> computes for the same design, but run the two channels of
    a stereo pair together (left in lane 0, right in lane 1) and a cascade of sections in one
    pass over the block. */
namespace veltrane
{
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    /** From a design {b0, b1, b2, a0, a1, a2} (juce::dsp::IIR::ArrayCoefficients), normalised by
        a0 as the framework's coefficient objects do it. */
    static BiquadCoefficients fromDesign (const std::array<float, 6>& design) noexcept
    {
        const auto a0 = design[3];
        const auto a0Inv = a0 != 0.0f ? 1.0f / a0 : 0.0f;
        return { design[0] * a0Inv, design[1] * a0Inv, design[2] * a0Inv, design[4] * a0Inv, design[5] * a0Inv };
    }
};

struct BiquadState
{
    float s1 = 0.0f, s2 = 0.0f;

    float process (const BiquadCoefficients& c, float in) noexcept
    {
        const auto out = in * c.b0 + s1;
        s1 = in * c.b1 - out * c.a1 + s2;
        s2 = in * c.b2 - out * c.a2;
        return out;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    /** States within 1e-8 of zero become zero, as the framework's filters leave them after
        each block they process. */
    void snapToZero() noexcept
    {
        if (! (s1 < -1.0e-8f || s1 > 1.0e-8f))
            s1 = 0.0f;
        if (! (s2 < -1.0e-8f || s2 > 1.0e-8f))
            s2 = 0.0f;
    }
};

/** N sections in series over a stereo pair, in place; `states[k][c]` is section k's state for
    channel c. */
template <std::size_t N>
void processStereoCascade (float* left, float* right, int numSamples, const std::array<BiquadCoefficients, N>& coefficients, std::array<std::array<BiquadState, 2>, N>& states) noexcept
{
    using simd::Float4;

    struct Section
    {
        Float4 b0, b1, b2, a1, a2, s1, s2;
    };
    std::array<Section, N> sections;
    for (std::size_t k = 0; k < N; ++k)
    {
        const auto& c = coefficients[k];
        sections[k] = { Float4::broadcast (c.b0), Float4::broadcast (c.b1), Float4::broadcast (c.b2), Float4::broadcast (c.a1), Float4::broadcast (c.a2), simd::pair (states[k][0].s1, states[k][1].s1), simd::pair (states[k][0].s2, states[k][1].s2) };
    }

    // One stereo frame through every section. Lanes 2 and 3 carry copies along and are dropped.
    const auto step = [&sections] (Float4 x) noexcept
    {
        for (auto& s : sections)
        {
            const auto out = x * s.b0 + s.s1;
            s.s1 = x * s.b1 - out * s.a1 + s.s2;
            s.s2 = x * s.b2 - out * s.a2;
            x = out;
        }
        return x;
    };

    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        const auto l = Float4::load (left + i), r = Float4::load (right + i);
        const auto frames01 = simd::interleaveLow (l, r), frames23 = simd::interleaveHigh (l, r);
        const auto y0 = step (frames01);
        const auto y1 = step (simd::upperPair (frames01));
        const auto y2 = step (frames23);
        const auto y3 = step (simd::upperPair (frames23));
        const auto out01 = simd::lowerPairs (y0, y1), out23 = simd::lowerPairs (y2, y3);
        simd::evenLanes (out01, out23).store (left + i);
        simd::oddLanes (out01, out23).store (right + i);
    }
    for (; i < numSamples; ++i)
    {
        const auto y = step (simd::pair (left[i], right[i]));
        left[i] = simd::lane0 (y);
        right[i] = simd::lane1 (y);
    }

    for (std::size_t k = 0; k < N; ++k)
    {
        states[k][0] = { simd::lane0 (sections[k].s1), simd::lane0 (sections[k].s2) };
        states[k][1] = { simd::lane1 (sections[k].s1), simd::lane1 (sections[k].s2) };
    }
}

/** The same cascade over one channel (section k's state is `states[k][channel]`). */
template <std::size_t N>
void processMonoCascade (float* samples, int numSamples, const std::array<BiquadCoefficients, N>& coefficients, std::array<std::array<BiquadState, 2>, N>& states, int channel) noexcept
{
    for (std::size_t k = 0; k < N; ++k)
    {
        auto state = states[k][static_cast<std::size_t> (channel)];
        for (int i = 0; i < numSamples; ++i)
            samples[i] = state.process (coefficients[k], samples[i]);
        states[k][static_cast<std::size_t> (channel)] = state;
    }
}
} // namespace veltrane
