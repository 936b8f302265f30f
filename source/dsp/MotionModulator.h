#pragma once

#include "NoteDivisions.h"

#include <algorithm>
#include <cmath>
#include <optional>

/** The motion modulator's per-block arithmetic: one sine LFO value per block, free-running or
    locked to the host tempo through the shared note divisions. The phase itself lives with the
    processor; these functions are pure so they can be checked on their own. */
namespace veltrane::motion
{
/** The oscillator rate in Hz: the free rate, or one cycle per note division when synced to a
    host tempo (a missing or non-positive tempo keeps the free rate). */
inline double rateHz (float freeRateHz, bool sync, std::optional<double> bpm, int divisionIndex) noexcept
{
    auto rate = static_cast<double> (freeRateHz);

    if (sync && bpm.has_value() && *bpm > 0.0)
    {
        const auto index = static_cast<std::size_t> (std::clamp (divisionIndex, 0, static_cast<int> (divFactors.size()) - 1));
        const auto period = static_cast<double> (divFactors[index]) * 60.0 / *bpm;

        if (period > 0.0)
            rate = 1.0 / period;
    }

    return rate;
}

/** Advances a phase in cycles by one block and wraps it into [0, 1). The increment is formed
    in double precision and added in single precision. */
inline float advancePhase (float phase, int numSamples, double rate, double sampleRate) noexcept
{
    if (sampleRate <= 0.0)
        return phase;

    phase += static_cast<float> (static_cast<double> (numSamples) * rate / sampleRate);

    if (phase >= 1.0f)
        phase -= std::floor (phase);

    return phase;
}

/** The block's modulation value: the sine at the (already advanced) phase, scaled by depth. */
inline float valueAt (float phase, float depth) noexcept
{
    constexpr auto twoPi = 6.283185307179586f;
    return std::sin (twoPi * phase) * depth;
}
} // namespace veltrane::motion
