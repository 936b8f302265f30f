#pragma once

#include "SimdFloat4.h"

#include <initializer_list>

/** Four-lane versions of the transcendental functions the chain evaluates per sample. Each is
    accurate to a few float roundings (see FastMathTest for the bounds), so the chain's output
    moves by float rounding only, while a block of them costs a fraction of the scalar library
    calls. */
namespace veltrane::fastmath
{
inline namespace VELTRANE_SIMD_BACKEND
{
    using simd::Float4;

    /** sin (x) for x in [-pi/2, 5 pi/2], which holds the phase range [0, 2 pi] of the chain's
    oscillators. */
    inline Float4 sin (Float4 x) noexcept
    {
        // sin (x) = -sin (x - pi); x - pi is folded into [-pi/2, pi/2] around +-pi/2. Pi is split in
        // two floats so the reduction adds no error of its own.
        const auto piHigh = Float4::broadcast (3.14159274101257324f);
        const auto piLow = Float4::broadcast (-8.74227766e-08f);
        auto y = (x - piHigh) - piLow;

        const auto halfPi = Float4::broadcast (1.57079632679f);
        const auto above = simd::greaterThan (y, halfPi);
        const auto below = simd::lessThan (y, Float4::zero() - halfPi);
        y = simd::select (above, (piHigh - y) + piLow, y);
        y = simd::select (below, (Float4::zero() - piHigh - y) - piLow, y);

        // Odd Taylor polynomial to the 11th power: truncation error below 6e-8 on [-pi/2, pi/2].
        const auto y2 = y * y;
        auto p = Float4::broadcast (-2.50521084e-08f);
        p = p * y2 + Float4::broadcast (2.75573192e-06f);
        p = p * y2 + Float4::broadcast (-1.98412698e-04f);
        p = p * y2 + Float4::broadcast (8.33333333e-03f);
        p = p * y2 + Float4::broadcast (-1.66666667e-01f);
        p = p * y2 + Float4::broadcast (1.0f);
        return Float4::zero() - p * y;
    }

    /** sin (x) of float phases in [-pi/2, 5 pi/2], evaluated in double precision and rounded to
    float: the correctly rounded sine of each phase, bar a last-bit difference in about one case
    in 10^4. For oscillators whose small errors would build up in a feedback loop. `out` may be
    `phases`. */
    inline void preciseSin (const float* phases, float* out, int count) noexcept
    {
        constexpr double pi = 3.141592653589793238, halfPi = 1.570796326794896619;
        // Odd Taylor polynomial to the 17th power: truncation error below 2e-14 on [-pi/2, pi/2].
        constexpr double c17 = 1.0 / 355687428096000.0, c15 = -1.0 / 1307674368000.0, c13 = 1.0 / 6227020800.0,
                         c11 = -1.0 / 39916800.0, c9 = 1.0 / 362880.0, c7 = -1.0 / 5040.0, c5 = 1.0 / 120.0, c3 = -1.0 / 6.0;

        int i = 0;
#if VELTRANE_SIMD_SSE2
        // Two at a time in double lanes: sin (x) = -sin (x - pi), with x - pi folded into
        // [-pi/2, pi/2] around +-pi/2.
        const auto piV = _mm_set1_pd (pi), halfPiV = _mm_set1_pd (halfPi), minusHalfPiV = _mm_set1_pd (-halfPi);
        for (; i + 2 <= count; i += 2)
        {
            const auto x = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (phases + i))));
            auto y = _mm_sub_pd (x, piV);
            const auto above = _mm_cmpgt_pd (y, halfPiV);
            y = _mm_or_pd (_mm_and_pd (above, _mm_sub_pd (piV, y)), _mm_andnot_pd (above, y));
            const auto below = _mm_cmplt_pd (y, minusHalfPiV);
            y = _mm_or_pd (_mm_and_pd (below, _mm_sub_pd (_mm_sub_pd (_mm_setzero_pd(), piV), y)), _mm_andnot_pd (below, y));

            const auto y2 = _mm_mul_pd (y, y);
            auto p = _mm_set1_pd (c17);
            for (const auto c : { c15, c13, c11, c9, c7, c5, c3, 1.0 })
                p = _mm_add_pd (_mm_mul_pd (p, y2), _mm_set1_pd (c));
            const auto result = _mm_cvtpd_ps (_mm_sub_pd (_mm_setzero_pd(), _mm_mul_pd (p, y)));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + i), _mm_castps_si128 (result));
        }
#endif
        for (; i < count; ++i)
        {
            auto y = static_cast<double> (phases[i]) - pi;
            if (y > halfPi)
                y = pi - y;
            if (y < -halfPi)
                y = -pi - y;
            const auto y2 = y * y;
            auto p = c17;
            for (const auto c : { c15, c13, c11, c9, c7, c5, c3, 1.0 })
                p = p * y2 + c;
            out[i] = static_cast<float> (-p * y);
        }
    }

    /** tanh (x) for every finite x: a 13/6 rational minimax form on [-7.9, 7.9] (tanh is 1 to
    float precision beyond), the identity below |x| = 0.0004. */
    inline Float4 tanh (Float4 x) noexcept
    {
        const auto limit = Float4::broadcast (7.90531110763549805f);
        const auto clamped = simd::max (simd::min (x, limit), Float4::zero() - limit);
        const auto tiny = simd::lessThan (simd::abs (x), Float4::broadcast (0.0004f));

        const auto x2 = clamped * clamped;
        auto p = Float4::broadcast (-2.76076847742355e-16f);
        p = p * x2 + Float4::broadcast (2.00018790482477e-13f);
        p = p * x2 + Float4::broadcast (-8.60467152213735e-11f);
        p = p * x2 + Float4::broadcast (5.12229709037114e-08f);
        p = p * x2 + Float4::broadcast (1.48572235717979e-05f);
        p = p * x2 + Float4::broadcast (6.37261928875436e-04f);
        p = p * x2 + Float4::broadcast (4.89352455891786e-03f);
        p = p * clamped;

        auto q = Float4::broadcast (1.19825839466702e-06f);
        q = q * x2 + Float4::broadcast (1.18534705686654e-04f);
        q = q * x2 + Float4::broadcast (2.26843463243900e-03f);
        q = q * x2 + Float4::broadcast (4.89352518554385e-03f);

        return simd::select (tiny, x, p / q);
    }

    /** The same tanh for one value, bit for bit what a lane of the four-lane form gives. The
    chain's curves use it instead of the C library's tanhf, whose last bits differ between
    library versions (glibc 2.41 rounds it correctly, 2.36 did not): a frozen reverb keeps
    such a difference circulating, so the same settings would not render the same sound on
    every system. */
    inline float tanh (float x) noexcept { return simd::lane0 (tanh (Float4::broadcast (x))); }

    /** log2 (x) for positive normal x. */
    inline Float4 log2 (Float4 x) noexcept
    {
        Float4 exponent;
        auto m = simd::splitExponent (x, exponent);

        // Mantissas above sqrt 2 are halved, so m - 1 stays within [-0.29, 0.42].
        const auto big = simd::greaterThan (m, Float4::broadcast (1.41421356f));
        m = simd::select (big, m * Float4::broadcast (0.5f), m);
        exponent = exponent + simd::bitAnd (big, Float4::broadcast (1.0f));

        // ln (m) = 2 atanh (s) with s = (m - 1) / (m + 1), |s| < 0.172.
        const auto f = m - Float4::broadcast (1.0f);
        const auto s = f / (f + Float4::broadcast (2.0f));
        const auto s2 = s * s;
        auto p = Float4::broadcast (1.0f / 9.0f);
        p = p * s2 + Float4::broadcast (1.0f / 7.0f);
        p = p * s2 + Float4::broadcast (1.0f / 5.0f);
        p = p * s2 + Float4::broadcast (1.0f / 3.0f);
        p = p * s2 + Float4::broadcast (1.0f);
        const auto lnM = Float4::broadcast (2.0f) * s * p;
        return exponent + lnM * Float4::broadcast (1.44269504089f);
    }

    /** 2^x for x in [-126, 127] (clamped there). */
    inline Float4 exp2 (Float4 x) noexcept
    {
        const auto clamped = simd::max (simd::min (x, Float4::broadcast (127.0f)), Float4::broadcast (-126.0f));
        const auto n = simd::roundToInteger (clamped);
        const auto t = (clamped - n) * Float4::broadcast (0.693147180560f); // |t| <= ln 2 / 2

        // e^t to the 7th power: truncation error below 5e-9.
        auto p = Float4::broadcast (1.0f / 5040.0f);
        p = p * t + Float4::broadcast (1.0f / 720.0f);
        p = p * t + Float4::broadcast (1.0f / 120.0f);
        p = p * t + Float4::broadcast (1.0f / 24.0f);
        p = p * t + Float4::broadcast (1.0f / 6.0f);
        p = p * t + Float4::broadcast (0.5f);
        p = p * t + Float4::broadcast (1.0f);
        p = p * t + Float4::broadcast (1.0f);
        return p * simd::exp2OfInteger (n);
    }

    /** x^y for positive normal x, as 2^(y log2 x). */
    inline Float4 pow (Float4 x, Float4 y) noexcept { return exp2 (y * log2 (x)); }
} // namespace VELTRANE_SIMD_BACKEND
} // namespace veltrane::fastmath
