#pragma once

#include "SimdFloat4.h"

#include <algorithm>
#include <cmath>

namespace veltrane
{
/** The largest magnitude among count samples (0 for none), four at a time: the meters and the
    silent-channel check read every block this way. */
inline float peakMagnitude (const float* samples, int count) noexcept
{
    using simd::Float4;
    auto peaks = Float4::zero();
    int i = 0;
    for (; i + 4 <= count; i += 4)
        peaks = simd::max (peaks, simd::abs (Float4::load (samples + i)));

    alignas (16) float lanes[4];
    peaks.store (lanes);
    auto peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    for (; i < count; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

/** True when none of count samples is a NaN or an infinity: x - x is zero exactly for every
    finite x and NaN otherwise, and a sum of such terms stays zero only if all are. */
inline bool allFinite (const float* samples, int count) noexcept
{
    using simd::Float4;
    auto sum = Float4::zero();
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto x = Float4::load (samples + i);
        sum = sum + (x - x);
    }
    auto finite = simd::allSet (simd::equal (sum, Float4::zero()));
    for (; i < count; ++i)
        finite = finite && std::isfinite (samples[i]);
    return finite;
}
} // namespace veltrane
