#pragma once

// The accuracy checks of the four-lane functions, included by one test file per SIMD backend
// (the one the build uses, and the portable one used where SSE2 is missing). Define
// VELTRANE_SIMD_SCALAR before including to check the portable backend.
#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using veltrane::simd::Float4;
struct Sweep
{
    double from, to;
    int steps;
};

/** The largest error of a four-lane function against a double-precision reference over a
    sweep: absolute, or relative to the reference's magnitude. */
double largestError (const std::function<Float4 (Float4)>& f, const std::function<double (double)>& reference, Sweep sweep, bool relative)
{
    double worst = 0.0;
    for (int i = 0; i <= sweep.steps; i += 4)
    {
        float in[4], out[4];
        for (int lane = 0; lane < 4; ++lane)
            in[lane] = static_cast<float> (sweep.from + (sweep.to - sweep.from) * (i + lane) / sweep.steps);
        f (Float4::load (in)).store (out);
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto expected = reference (static_cast<double> (in[lane]));
            auto error = std::abs (static_cast<double> (out[lane]) - expected);
            if (relative)
                error /= std::max (std::abs (expected), 1.0e-30);
            worst = std::max (worst, error);
        }
    }
    return worst;
}

void checkSineIsAccurateOverTheOscillatorPhaseRange()
{
    constexpr double pi = 3.141592653589793;
    const auto error = largestError ([] (Float4 x)
                                     { return veltrane::fastmath::sin (x); },
                                     [] (double x)
                                     { return std::sin (x); },
                                     { -pi / 2.0, 2.5 * pi, 2000000 },
                                     false);
    EXPECT_LT (error, 4.0e-7);
}

void checkTanhIsAccurateEverywhere()
{
    const auto f = [] (Float4 x)
    { return veltrane::fastmath::tanh (x); };
    const auto reference = [] (double x)
    { return std::tanh (x); };
    for (const auto sweep : { Sweep { -12.0, 12.0, 2000000 }, Sweep { -0.01, 0.01, 200000 }, Sweep { -1.0e-5, 1.0e-5, 20000 } })
        EXPECT_LT (largestError (f, reference, sweep, true), 1.0e-6) << sweep.from;

    // Far outside the fitted range the curve is flat at +-1.
    float in[4] { 30.0f, -30.0f, 1.0e6f, -1.0e30f }, out[4];
    f (Float4::load (in)).store (out);
    EXPECT_FLOAT_EQ (out[0], 1.0f);
    EXPECT_FLOAT_EQ (out[1], -1.0f);
    EXPECT_FLOAT_EQ (out[2], 1.0f);
    EXPECT_FLOAT_EQ (out[3], -1.0f);
}

void checkPowIsAccurateForTheCompressorGainLaws()
{
    // The dynamics and glue gains raise levels of 1 to 10^4 to exponents of -0.95 to 0.
    for (const auto exponent : { -0.95f, -0.6f, -0.4f, -0.1f, -0.0004f, 0.0f })
    {
        const auto error = largestError ([exponent] (Float4 x)
                                         { return veltrane::fastmath::pow (x, Float4::broadcast (exponent)); },
                                         [exponent] (double x)
                                         { return std::pow (x, static_cast<double> (exponent)); },
                                         { 1.0, 10000.0, 400000 },
                                         true);
        EXPECT_LT (error, 1.0e-6) << exponent;
    }
}

void checkLog2AndExp2AreAccurate()
{
    EXPECT_LT (largestError ([] (Float4 x)
                             { return veltrane::fastmath::log2 (x); },
                             [] (double x)
                             { return std::log2 (x); },
                             { 1.0e-3, 1.0e4, 400000 },
                             false),
               1.0e-6);
    EXPECT_LT (largestError ([] (Float4 x)
                             { return veltrane::fastmath::exp2 (x); },
                             [] (double x)
                             { return std::exp2 (x); },
                             { -30.0, 30.0, 400000 },
                             true),
               4.0e-7);
}
} // namespace
