#pragma once

#include "SimdFloat4.h"

#include <algorithm>

namespace veltrane
{
/** Up to four sources, each with its gain, summed into `out` in the order given, then scaled and
    clipped to [-1, 1] in the same pass: the same values as clearing `out`, adding each source
    times its gain in turn, scaling and clipping, one pass over the block instead of one per step. */
struct ScaledSources
{
    static constexpr int maxSources = 4;
    const float* samples[maxSources] {};
    float gains[maxSources] {};
    int count = 0;

    void add (const float* source, float gain) noexcept
    {
        if (count < maxSources)
        {
            samples[count] = source;
            gains[count] = gain;
            ++count;
        }
    }
};

namespace detail
{
    template <int numSources>
    void sumScaledAndClip (float* out, const ScaledSources& sources, float scale, int numSamples) noexcept
    {
        using simd::Float4;
        Float4 gains[numSources > 0 ? numSources : 1];
        for (int k = 0; k < numSources; ++k)
            gains[k] = Float4::broadcast (sources.gains[k]);
        const auto scaleV = Float4::broadcast (scale), high = Float4::broadcast (1.0f), low = Float4::broadcast (-1.0f);

        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
        {
            auto sum = Float4::zero();
            for (int k = 0; k < numSources; ++k)
                sum = sum + Float4::load (sources.samples[k] + i) * gains[k];
            simd::max (simd::min (sum * scaleV, high), low).store (out + i);
        }
        for (; i < numSamples; ++i)
        {
            auto sum = 0.0f;
            for (int k = 0; k < numSources; ++k)
                sum += sources.samples[k][i] * sources.gains[k];
            out[i] = std::max (std::min (sum * scale, 1.0f), -1.0f);
        }
    }
} // namespace detail

inline void sumScaledAndClip (float* out, const ScaledSources& sources, float scale, int numSamples) noexcept
{
    switch (sources.count)
    {
        case 0:
            detail::sumScaledAndClip<0> (out, sources, scale, numSamples);
            break;
        case 1:
            detail::sumScaledAndClip<1> (out, sources, scale, numSamples);
            break;
        case 2:
            detail::sumScaledAndClip<2> (out, sources, scale, numSamples);
            break;
        case 3:
            detail::sumScaledAndClip<3> (out, sources, scale, numSamples);
            break;
        default:
            detail::sumScaledAndClip<4> (out, sources, scale, numSamples);
            break;
    }
}
} // namespace veltrane
