#pragma once

#include <algorithm>
#include <cmath>

/** A peak follower of a stereo signal: rises toward a louder peak within a few ms, falls back
    over about 150 ms. Its level is in linear peak units; `normalised` maps it onto 0 (-48 dBFS
    or quieter) to 1 (0 dBFS). */
class EnvelopeFollower
{
public:
    static constexpr double attackMs = 3.0, releaseMs = 150.0;
    static constexpr float floorDb = -48.0f;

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

    /** A level on the 0 to 1 scale of the sweep: 48 dB of range below full scale. */
    static float normalised (float linearLevel) noexcept
    {
        if (! (linearLevel > 0.0f))
            return 0.0f;
        return std::clamp ((20.0f * std::log10 (linearLevel) - floorDb) / -floorDb, 0.0f, 1.0f);
    }

private:
    float attack = 0.1f, release = 0.001f;
    float level = 0.0f;
};
