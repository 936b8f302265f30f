#pragma once

#include "SwitchFade.h"

namespace veltrane
{
/** A setting that cannot glide (a filter type, a saturation style, a delay time read from a
    line): a new value crossfades from the one before over a fixed time, with the S-shaped gain
    of a SwitchFade, and a change made during a fade waits until it has ended. The value that
    fades out stays known after the fade, for passes that repeat the block's fade later. */
template <typename Value>
class CrossfadedChoice
{
public:
    explicit CrossfadedChoice (const Value& initial = {}) noexcept
        : current (initial), previous (initial) {}

    void setFadeLength (int samples) noexcept { fade.setFadeLength (samples); }

    /** Takes a value at once, with no fade. */
    void snapTo (const Value& value) noexcept
    {
        current = previous = value;
        fade.snap (true);
    }

    /** Starts a fade to `value` unless it is the current value or a fade is running; true when
        a fade started. */
    bool moveTo (const Value& value) noexcept
    {
        if (value == current || fade.isMoving())
            return false;

        previous = current;
        current = value;
        fade.snap (false);
        fade.setOn (true);
        return true;
    }

    const Value& getCurrent() const noexcept { return current; }
    /** The value the last fade started from. */
    const Value& getPrevious() const noexcept { return previous; }
    bool isFading() const noexcept { return fade.isMoving(); }

    /** The current value's gains after each of the next n samples (the previous value's are one
        minus these). */
    void fill (float* gains, int n) noexcept { fade.fill (gains, n); }

private:
    SwitchFade fade;
    Value current {}, previous {};
};
} // namespace veltrane
