#pragma once

#include <cmath>
#include <cstdint>

namespace veltrane
{
/** A slow random curve: one new random point in [-1, 1] per cycle, joined to the last by a
    half cosine, so the curve and its slope have no jumps. The points come from a seeded
    generator, so a render repeats exactly. `point()` is the stepped version of the same curve
    (the point the curve is heading for). */
class SmoothRandom
{
public:
    explicit SmoothRandom (std::uint32_t seedToUse = 0x9e3779b9u) noexcept
        : seed (seedToUse) { reset(); }

    /** Back to the curve's start: the same points follow again. */
    void reset() noexcept
    {
        state = seed != 0 ? seed : 1u;
        phase = 0.0;
        from = uniform();
        to = uniform();
    }

    /** A uniform value in [-1, 1] (xorshift32). */
    float uniform() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state >> 8) * (2.0f / 16777215.0f) - 1.0f;
    }

    /** Moves on by a number of cycles (a new point at every whole cycle); true when a new
        point was drawn. */
    bool advance (double cycles) noexcept
    {
        if (! (cycles > 0.0))
            return false;
        phase += cycles;
        auto drawn = false;
        // Very fast rates could cross many cycles in one block; only the last two points matter.
        if (phase >= 4.0)
            phase -= std::floor (phase) - 2.0;
        while (phase >= 1.0)
        {
            phase -= 1.0;
            from = to;
            to = uniform();
            drawn = true;
        }
        return drawn;
    }

    /** The smooth curve at the current position. */
    float value() const noexcept
    {
        const auto w = 0.5 - 0.5 * std::cos (3.14159265358979323846 * phase);
        return from + (to - from) * static_cast<float> (w);
    }

    /** The stepped curve: the point drawn at the start of the current cycle. */
    float point() const noexcept { return from; }

    double position() const noexcept { return phase; }

private:
    std::uint32_t seed;
    std::uint32_t state = 1u;
    double phase = 0.0;
    float from = 0.0f, to = 0.0f;
};
} // namespace veltrane
