#pragma once

#include <algorithm>

namespace veltrane
{
/** The gain of a switch that fades instead of cutting: 0 while off, 1 while on, and between
    them an S-shaped passage (3p^2 - 2p^3 of a phase p moving linearly) over a fixed time, which
    starts and ends without a corner. Switched back before the passage ends, it turns round
    from where it is. */
class SwitchFade
{
public:
    static float shape (float phase) noexcept { return phase * phase * (3.0f - 2.0f * phase); }

    void setFadeLength (int samples) noexcept { step = 1.0f / static_cast<float> (std::max (1, samples)); }

    /** Takes a state at once, with no passage. */
    void snap (bool on) noexcept
    {
        target = on;
        phase = on ? 1.0f : 0.0f;
    }

    void setOn (bool on) noexcept { target = on; }

    bool isOn() const noexcept { return target; }
    /** Off and faded out completely: whatever the switch governs may stand still. */
    bool isSilent() const noexcept { return ! target && phase <= 0.0f; }
    /** On and faded in completely: the gain is exactly 1. */
    bool isFullyOn() const noexcept { return target && phase >= 1.0f; }
    bool isMoving() const noexcept { return target ? phase < 1.0f : phase > 0.0f; }
    float gain() const noexcept { return shape (phase); }

    /** The gains after each of the next n samples. */
    void fill (float* gains, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            advance (1);
            gains[i] = shape (phase);
        }
    }

    void skip (int n) noexcept { advance (n); }

private:
    void advance (int n) noexcept
    {
        const auto amount = step * static_cast<float> (n);
        phase = target ? std::min (1.0f, phase + amount) : std::max (0.0f, phase - amount);
    }

    float phase = 0.0f, step = 1.0f;
    bool target = false;
};
} // namespace veltrane
