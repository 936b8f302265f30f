#pragma once

namespace veltrane::test
{
/** One biquad section in double precision for measurements (direct form I), with its
    coefficients normalised by a0: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2. */
struct DoubleBiquad
{
    double b0, b1, b2, a1, a2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process (double x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
} // namespace veltrane::test
