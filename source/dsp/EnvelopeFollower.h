#pragma once

#include <algorithm>
#include <cmath>

/** A peak follower of a stereo signal: rises toward a louder peak within a few ms, falls back
    over about 150 ms. Its level is in linear peak units, 1 at full scale. */
class EnvelopeFollower
{
public:
    static constexpr double attackMs = 3.0, releaseMs = 150.0;

    void prepare (double sampleRate) noexcept
    {
        const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
        attack = static_cast<float> (1.0 - std::exp (-1000.0 / (attackMs * rate)));
        release = static_cast<float> (1.0 - std::exp (-1000.0 / (releaseMs * rate)));
        reset();
    }

    void reset() noexcept { level = 0.0f; }

    /** Follows numSamples of one or two channels (`right` may be null); returns the level. */
    float process (const float* left, const float* right, int numSamples) noexcept
    {
        auto l = level;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto peak = right != nullptr ? std::max (std::abs (left[i]), std::abs (right[i])) : std::abs (left[i]);
            l += (peak > l ? attack : release) * (peak - l);
        }
        level = l;
        return l;
    }

    float getLevel() const noexcept { return level; }

    /** A level on the 0 to 1 scale of the sweep: the peak itself, full scale at most. A linear
        scale keeps the sweep gentle at ordinary playing levels (half an octave per octave of
        amount at -18 dBFS) and full only near full scale. */
    static float normalised (float linearLevel) noexcept
    {
        return std::clamp (linearLevel, 0.0f, 1.0f);
    }

private:
    float attack = 0.1f, release = 0.001f;
    float level = 0.0f;
};
