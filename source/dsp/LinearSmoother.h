#pragma once

#include <algorithm>

namespace veltrane
{
/** A control value that glides to each new target in a straight line over a fixed number of
    samples, so that a change of a gain, a level or a width is heard as a short ramp instead of
    a step. A new target during a glide starts a new one from where the value is. While the
    target does not change the value is the target itself, bit for bit. */
class LinearSmoother
{
public:
    /** The length of a glide in samples for a time in seconds at a sample rate (at least 1). */
    static int samplesFor (double seconds, double sampleRate) noexcept
    {
        return std::max (1, static_cast<int> (seconds * sampleRate + 0.5));
    }

    void setRampLength (int samples) noexcept { rampLength = std::max (1, samples); }

    /** Jumps to a value with no glide (after a preparation or a reset, when nothing sounds yet). */
    void snapTo (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    void setTarget (float value) noexcept
    {
        if (value == target)
            return;

        target = value;
        remaining = rampLength;
        step = (target - current) / static_cast<float> (rampLength);
    }

    bool isRamping() const noexcept { return remaining > 0; }
    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }

    /** The value after one more sample. */
    float next() noexcept
    {
        if (remaining > 0)
        {
            if (--remaining == 0)
                current = target;
            else
                current += step;
        }
        return current;
    }

    /** The values after each of the next n samples. */
    void fill (float* values, int n) noexcept
    {
        int i = 0;
        for (; i < n && remaining > 0; ++i)
            values[i] = next();
        std::fill (values + i, values + std::max (i, n), current);
    }

    /** Moves n samples on without writing the values. */
    void skip (int n) noexcept
    {
        if (remaining <= 0 || n <= 0)
            return;

        if (n >= remaining)
        {
            current = target;
            remaining = 0;
            return;
        }
        remaining -= n;
        current += step * static_cast<float> (n);
    }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0, rampLength = 1;
};
} // namespace veltrane
