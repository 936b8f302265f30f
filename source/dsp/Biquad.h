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

    /** The same from a double-precision design (see BiquadDesigns.h), rounded to float once. */
    static BiquadCoefficients fromDesign (const std::array<double, 6>& design) noexcept
    {
        const auto a0Inv = design[3] != 0.0 ? 1.0 / design[3] : 0.0;
        const auto rounded = [a0Inv] (double value)
        { return static_cast<float> (value * a0Inv); };
        return { rounded (design[0]), rounded (design[1]), rounded (design[2]), rounded (design[4]), rounded (design[5]) };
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

inline namespace VELTRANE_SIMD_BACKEND
{
    namespace detail
    {
        /** One section over a stereo pair: left in lane 0, right in lane 1 (lanes 2 and 3 carry
        copies along and are dropped). */
        template <std::size_t N>
        void processStereoSections (float* left, float* right, int numSamples, const std::array<BiquadCoefficients, N>& coefficients, std::array<std::array<BiquadState, 2>, N>& states) noexcept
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

        /** Two or more sections over a stereo pair as a pipeline: each vector holds two sections
        for both channels (lanes 0 and 1: section 2v, lanes 2 and 3: section 2v + 1), and at
        step t section s works on frame t - s, taking the output that section s - 1 produced in
        the step before. Every lane does exactly the arithmetic of the plain cascade; steps in
        which a section has no frame (the first and last N - 1) leave its state alone. */
        template <std::size_t N>
        void processStereoPipeline (float* left, float* right, int numSamples, const std::array<BiquadCoefficients, N>& coefficients, std::array<std::array<BiquadState, 2>, N>& states) noexcept
        {
            using simd::Float4;
            constexpr auto numVectors = (N + 1) / 2;
            constexpr auto last = static_cast<int> (N) - 1;

            struct Pair
            {
                Float4 b0, b1, b2, a1, a2, s1, s2, out;
            };
            std::array<Pair, numVectors> pairs;
            const BiquadCoefficients passThrough;
            const BiquadState idle;
            for (std::size_t v = 0; v < numVectors; ++v)
            {
                const auto& c = coefficients[2 * v];
                const auto& d = 2 * v + 1 < N ? coefficients[2 * v + 1] : passThrough;
                const auto& s = states[2 * v];
                const auto& t = 2 * v + 1 < N ? states[2 * v + 1] : std::array<BiquadState, 2> { idle, idle };
                pairs[v] = { Float4::set (c.b0, c.b0, d.b0, d.b0), Float4::set (c.b1, c.b1, d.b1, d.b1), Float4::set (c.b2, c.b2, d.b2, d.b2), Float4::set (c.a1, c.a1, d.a1, d.a1), Float4::set (c.a2, c.a2, d.a2, d.a2), Float4::set (s[0].s1, s[1].s1, t[0].s1, t[1].s1), Float4::set (s[0].s2, s[1].s2, t[0].s2, t[1].s2), Float4::zero() };
            }

            // One step: `frame` holds the new input in lanes 0 and 1.
            const auto step = [&pairs] (Float4 frame) noexcept
            {
                std::array<Float4, numVectors> in;
                in[0] = simd::lowerPairs (frame, pairs[0].out);
                for (std::size_t v = 1; v < numVectors; ++v)
                    in[v] = simd::upperLowerPairs (pairs[v - 1].out, pairs[v].out);
                for (std::size_t v = 0; v < numVectors; ++v)
                {
                    auto& p = pairs[v];
                    p.out = in[v] * p.b0 + p.s1;
                    p.s1 = in[v] * p.b1 - p.out * p.a1 + p.s2;
                    p.s2 = in[v] * p.b2 - p.out * p.a2;
                }
            };
            const auto finalOutput = [&pairs] (float& l, float& r) noexcept
            {
                const auto& out = pairs[numVectors - 1].out;
                l = N % 2 == 0 ? simd::lane2 (out) : simd::lane0 (out);
                r = N % 2 == 0 ? simd::lane3 (out) : simd::lane1 (out);
            };

            // A step at the edges of the block, where some sections have no frame to work on.
            const auto edgeStep = [&] (int t) noexcept
            {
                std::array<Float4, numVectors> masks, oldS1, oldS2;
                for (std::size_t v = 0; v < numVectors; ++v)
                {
                    const auto working = [t, numSamples] (int section)
                    { return section < static_cast<int> (N) && t - section >= 0 && t - section < numSamples ? 1.0f : 0.0f; };
                    const auto a = working (static_cast<int> (2 * v)), b = working (static_cast<int> (2 * v + 1));
                    masks[v] = simd::greaterThan (Float4::set (a, a, b, b), Float4::zero());
                    oldS1[v] = pairs[v].s1;
                    oldS2[v] = pairs[v].s2;
                }
                step (t < numSamples ? simd::pair (left[t], right[t]) : Float4::zero());
                for (std::size_t v = 0; v < numVectors; ++v)
                {
                    pairs[v].s1 = simd::select (masks[v], pairs[v].s1, oldS1[v]);
                    pairs[v].s2 = simd::select (masks[v], pairs[v].s2, oldS2[v]);
                }
                if (const auto frame = t - last; frame >= 0 && frame < numSamples)
                    finalOutput (left[frame], right[frame]);
            };

            int t = 0;
            for (; t < last && t < numSamples + last; ++t)
                edgeStep (t);

            // Four frames in, four frames (N - 1 earlier) out. The reads stay ahead of the writes.
            for (; t + 4 <= numSamples; t += 4)
            {
                const auto l = Float4::load (left + t), r = Float4::load (right + t);
                const auto frames01 = simd::interleaveLow (l, r), frames23 = simd::interleaveHigh (l, r);
                std::array<Float4, 4> outs;
                step (frames01);
                outs[0] = pairs[numVectors - 1].out;
                step (simd::upperPair (frames01));
                outs[1] = pairs[numVectors - 1].out;
                step (frames23);
                outs[2] = pairs[numVectors - 1].out;
                step (simd::upperPair (frames23));
                outs[3] = pairs[numVectors - 1].out;

                const auto out01 = N % 2 == 0 ? simd::upperPairs (outs[0], outs[1]) : simd::lowerPairs (outs[0], outs[1]);
                const auto out23 = N % 2 == 0 ? simd::upperPairs (outs[2], outs[3]) : simd::lowerPairs (outs[2], outs[3]);
                simd::evenLanes (out01, out23).store (left + t - last);
                simd::oddLanes (out01, out23).store (right + t - last);
            }

            for (; t < numSamples + last; ++t)
                edgeStep (t);

            for (std::size_t v = 0; v < numVectors; ++v)
            {
                states[2 * v][0] = { simd::lane0 (pairs[v].s1), simd::lane0 (pairs[v].s2) };
                states[2 * v][1] = { simd::lane1 (pairs[v].s1), simd::lane1 (pairs[v].s2) };
                if (2 * v + 1 < N)
                {
                    states[2 * v + 1][0] = { simd::lane2 (pairs[v].s1), simd::lane2 (pairs[v].s2) };
                    states[2 * v + 1][1] = { simd::lane3 (pairs[v].s1), simd::lane3 (pairs[v].s2) };
                }
            }
        }
    } // namespace detail

    /** N sections in series over a stereo pair, in place; `states[k][c]` is section k's state for
    channel c. */
    template <std::size_t N>
    void processStereoCascade (float* left, float* right, int numSamples, const std::array<BiquadCoefficients, N>& coefficients, std::array<std::array<BiquadState, 2>, N>& states) noexcept
    {
        if constexpr (N == 1)
            detail::processStereoSections (left, right, numSamples, coefficients, states);
        else
            detail::processStereoPipeline (left, right, numSamples, coefficients, states);
    }

} // namespace VELTRANE_SIMD_BACKEND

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
