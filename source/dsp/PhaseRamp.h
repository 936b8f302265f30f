#pragma once

#include "SimdFloat4.h"

#include <cmath>
#include <cstdint>

namespace veltrane
{
/** A phase that moves by a fixed step every sample, held as a 32-bit fraction of a turn: it
    wraps exactly, its values do not depend on how the samples are split into blocks, and a
    block of them is worked out four at a time. A value is the phase's top 24 bits (exact in a
    float) times `scale` / 2^24, so it runs from 0 up to just under `scale` per turn. */
class PhaseRamp
{
public:
    /** The step for a rate in turns per sample (from 0 to under one turn). */
    static std::uint32_t stepFor (double turnsPerSample) noexcept
    {
        const auto steps = std::round (turnsPerSample * 4294967296.0);
        return steps <= 0.0 ? 0u : (steps >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t> (steps));
    }

    static float valueOf (std::uint32_t phase, float scale) noexcept
    {
        return static_cast<float> (phase >> 8) * (scale * (1.0f / 16777216.0f));
    }

    /** One step on; the new phase's value. */
    float advance (std::uint32_t step, float scale) noexcept
    {
        phase += step;
        return valueOf (phase, scale);
    }

    /** count steps on; out[i] is the value after i + 1 of them, as advance would give. */
    void fill (std::uint32_t step, float scale, float* out, int count) noexcept
    {
        int i = 0;
#if VELTRANE_SIMD_SSE2
        if (count >= 4)
        {
            const auto lane = [this, step] (std::uint32_t k)
            { return static_cast<int> (phase + k * step); };
            auto phases = _mm_setr_epi32 (lane (1), lane (2), lane (3), lane (4));
            const auto advance4 = _mm_set1_epi32 (static_cast<int> (4u * step));
            const auto factor = _mm_set1_ps (scale * (1.0f / 16777216.0f));
            for (; i + 4 <= count; i += 4)
            {
                _mm_storeu_ps (out + i, _mm_mul_ps (_mm_cvtepi32_ps (_mm_srli_epi32 (phases, 8)), factor));
                phases = _mm_add_epi32 (phases, advance4);
            }
            phase += static_cast<std::uint32_t> (i) * step;
        }
#endif
        for (; i < count; ++i)
            out[i] = advance (step, scale);
    }

    std::uint32_t phase = 0;
};
} // namespace veltrane
