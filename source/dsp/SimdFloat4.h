#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)) && ! defined(VELTRANE_SIMD_SCALAR)
#include <emmintrin.h>
#define VELTRANE_SIMD_SSE2 1
#define VELTRANE_SIMD_BACKEND sse2
#else
#define VELTRANE_SIMD_SSE2 0
#define VELTRANE_SIMD_BACKEND portable
#endif

/** Four floats processed together: SSE2 on x86-64 (every x86-64 processor has it, so the build
    needs no special flags), plain loops elsewhere. Each lane does exactly what the scalar
    operation would, so a loop over Float4 computes the same values as the scalar loop it
    replaces. Masks are Float4 values whose lanes are all ones or all zeros. The backend lives in
    its own inline namespace (VELTRANE_SIMD_BACKEND, which the code built on it uses too), so
    translation units built for different backends never mix. */
namespace veltrane::simd
{
#if VELTRANE_SIMD_SSE2
inline namespace sse2
{
    struct Float4
    {
        __m128 v;

        static Float4 load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
        static Float4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
        static Float4 set (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
        static Float4 zero() noexcept { return { _mm_setzero_ps() }; }
        void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
    };

    inline Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    inline Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    inline Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    inline Float4 operator/ (Float4 a, Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
    inline Float4 min (Float4 a, Float4 b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
    inline Float4 max (Float4 a, Float4 b) noexcept { return { _mm_max_ps (a.v, b.v) }; }
    inline Float4 lessThan (Float4 a, Float4 b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
    inline Float4 greaterThan (Float4 a, Float4 b) noexcept { return { _mm_cmpgt_ps (a.v, b.v) }; }
    inline Float4 bitAnd (Float4 a, Float4 b) noexcept { return { _mm_and_ps (a.v, b.v) }; }
    inline Float4 bitOr (Float4 a, Float4 b) noexcept { return { _mm_or_ps (a.v, b.v) }; }
    inline Float4 bitXor (Float4 a, Float4 b) noexcept { return { _mm_xor_ps (a.v, b.v) }; }
    inline Float4 abs (Float4 a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }

    /** Lanes of `ifTrue` where the mask is set, of `ifFalse` elsewhere. */
    inline Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (mask.v, ifTrue.v), _mm_andnot_ps (mask.v, ifFalse.v)) };
    }

    /** Rounds each lane to the nearest integer (ties to even) and returns it as a float. */
    inline Float4 roundToInteger (Float4 a) noexcept { return { _mm_cvtepi32_ps (_mm_cvtps_epi32 (a.v)) }; }
    /** Each lane's integer part (towards zero, as a cast to int takes it), as a float. */
    inline Float4 truncateToInteger (Float4 a) noexcept { return { _mm_cvtepi32_ps (_mm_cvttps_epi32 (a.v)) }; }
    inline Float4 equal (Float4 a, Float4 b) noexcept { return { _mm_cmpeq_ps (a.v, b.v) }; }
    /** Whether every lane of a comparison's mask is set. */
    inline bool allSet (Float4 mask) noexcept { return _mm_movemask_ps (mask.v) == 0xf; }

    /** 2^n for integer-valued lanes n in [-126, 127]. */
    inline Float4 exp2OfInteger (Float4 n) noexcept
    {
        const auto bits = _mm_slli_epi32 (_mm_add_epi32 (_mm_cvtps_epi32 (n.v), _mm_set1_epi32 (127)), 23);
        return { _mm_castsi128_ps (bits) };
    }

    /** Splits positive normal lanes into a mantissa in [1, 2) and the exponent, as a float. */
    inline Float4 splitExponent (Float4 a, Float4& exponent) noexcept
    {
        const auto bits = _mm_castps_si128 (a.v);
        exponent.v = _mm_cvtepi32_ps (_mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (127)));
        const auto mantissa = _mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), _mm_set1_epi32 (0x3f800000));
        return { _mm_castsi128_ps (mantissa) };
    }

    /** Rows a, b, c, d become columns: afterwards a holds the first lane of each, and so on. */
    inline void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept { _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v); }

    // Lane moves for stereo pairs (left in lane 0, right in lane 1).
    /** [a0, b0, a1, b1] */
    inline Float4 interleaveLow (Float4 a, Float4 b) noexcept { return { _mm_unpacklo_ps (a.v, b.v) }; }
    /** [a2, b2, a3, b3] */
    inline Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return { _mm_unpackhi_ps (a.v, b.v) }; }
    /** [a2, a3, a2, a3] */
    inline Float4 upperPair (Float4 a) noexcept { return { _mm_movehl_ps (a.v, a.v) }; }
    /** [a0, a1, b0, b1] */
    inline Float4 lowerPairs (Float4 a, Float4 b) noexcept { return { _mm_movelh_ps (a.v, b.v) }; }
    /** [a0, a2, b0, b2] */
    inline Float4 evenLanes (Float4 a, Float4 b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0)) }; }
    /** [a1, a3, b1, b3] */
    inline Float4 oddLanes (Float4 a, Float4 b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 1, 3, 1)) }; }
    /** [a, b, a, b] */
    inline Float4 pair (float a, float b) noexcept { return { _mm_setr_ps (a, b, a, b) }; }
    inline float lane0 (Float4 a) noexcept { return _mm_cvtss_f32 (a.v); }
    inline float lane1 (Float4 a) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (1, 1, 1, 1))); }
    inline float lane2 (Float4 a) noexcept { return _mm_cvtss_f32 (_mm_movehl_ps (a.v, a.v)); }
    inline float lane3 (Float4 a) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (3, 3, 3, 3))); }
    /** [a2, a3, b0, b1] */
    inline Float4 upperLowerPairs (Float4 a, Float4 b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (1, 0, 3, 2)) }; }
    /** [a2, a3, b2, b3] */
    inline Float4 upperPairs (Float4 a, Float4 b) noexcept { return { _mm_movehl_ps (b.v, a.v) }; }
} // namespace sse2
#else
inline namespace portable
{
    struct Float4
    {
        float v[4];

        static Float4 load (const float* p) noexcept
        {
            Float4 r;
            std::memcpy (r.v, p, sizeof (r.v));
            return r;
        }
        static Float4 broadcast (float x) noexcept { return { { x, x, x, x } }; }
        static Float4 set (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
        static Float4 zero() noexcept { return broadcast (0.0f); }
        void store (float* p) const noexcept { std::memcpy (p, v, sizeof (v)); }
    };

    template <typename Op>
    Float4 lanewise (Float4 a, Float4 b, Op op) noexcept
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = op (a.v[i], b.v[i]);
        return r;
    }

    inline float fromBits (std::uint32_t bits) noexcept
    {
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    inline std::uint32_t toBits (float f) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &f, sizeof (bits));
        return bits;
    }

    inline float maskOf (bool b) noexcept { return fromBits (b ? 0xffffffffu : 0u); }

    inline Float4 operator+ (Float4 a, Float4 b) noexcept
    {
        return lanewise (a, b, [] (float x, float y)
                         { return x + y; });
    }
    inline Float4 operator- (Float4 a, Float4 b) noexcept
    {
        return lanewise (a, b, [] (float x, float y)
                         { return x - y; });
    }
    inline Float4 operator* (Float4 a, Float4 b) noexcept
    {
        return lanewise (a, b, [] (float x, float y)
                         { return x * y; });
    }
    inline Float4 operator/ (Float4 a, Float4 b) noexcept
    {
        return lanewise (a, b, [] (float x, float y)
                         { return x / y; });
    }
    // The same operand order as minps/maxps: the second operand when either is NaN.
    inline Float4 min (Float4 a, Float4 b) noexcept
    {
        return lanewise (a, b, [] (float x, float y)
                         { return x < y ? x : y; });
    }
    inline Float4 max (Float4 a, Float4 b) noexcept
    {
        return lanewise (a, b, [] (float x, float y)
                         { return x > y ? x : y; });
    }
    inline Float4 lessThan (Float4 a, Float4 b) noexcept
    {
        return lanewise (a, b, [] (float x, float y)
                         { return maskOf (x < y); });
    }
    inline Float4 greaterThan (Float4 a, Float4 b) noexcept
    {
        return lanewise (a, b, [] (float x, float y)
                         { return maskOf (x > y); });
    }
    inline Float4 bitAnd (Float4 a, Float4 b) noexcept
    {
        return lanewise (a, b, [] (float x, float y)
                         { return fromBits (toBits (x) & toBits (y)); });
    }
    inline Float4 bitOr (Float4 a, Float4 b) noexcept
    {
        return lanewise (a, b, [] (float x, float y)
                         { return fromBits (toBits (x) | toBits (y)); });
    }
    inline Float4 bitXor (Float4 a, Float4 b) noexcept
    {
        return lanewise (a, b, [] (float x, float y)
                         { return fromBits (toBits (x) ^ toBits (y)); });
    }
    inline Float4 abs (Float4 a) noexcept
    {
        return lanewise (a, a, [] (float x, float)
                         { return std::fabs (x); });
    }

    inline Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse) noexcept
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = toBits (mask.v[i]) != 0 ? ifTrue.v[i] : ifFalse.v[i];
        return r;
    }

    // Ties to even in the default rounding mode, as the hardware conversion does.
    inline Float4 roundToInteger (Float4 a) noexcept
    {
        return lanewise (a, a, [] (float x, float)
                         { return std::nearbyint (x); });
    }
    inline Float4 truncateToInteger (Float4 a) noexcept
    {
        return lanewise (a, a, [] (float x, float)
                         { return static_cast<float> (static_cast<std::int32_t> (x)); });
    }
    inline Float4 equal (Float4 a, Float4 b) noexcept
    {
        return lanewise (a, b, [] (float x, float y)
                         { return maskOf (x == y); });
    }
    inline bool allSet (Float4 mask) noexcept
    {
        for (int i = 0; i < 4; ++i)
            if (toBits (mask.v[i]) == 0)
                return false;
        return true;
    }

    inline Float4 exp2OfInteger (Float4 n) noexcept
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = fromBits (static_cast<std::uint32_t> (static_cast<std::int32_t> (n.v[i]) + 127) << 23);
        return r;
    }

    inline Float4 splitExponent (Float4 a, Float4& exponent) noexcept
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
        {
            const auto bits = toBits (a.v[i]);
            exponent.v[i] = static_cast<float> (static_cast<std::int32_t> (bits >> 23) - 127);
            r.v[i] = fromBits ((bits & 0x007fffffu) | 0x3f800000u);
        }
        return r;
    }

    inline void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
    {
        Float4* rows[] { &a, &b, &c, &d };
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
            {
                const auto t = rows[i]->v[j];
                rows[i]->v[j] = rows[j]->v[i];
                rows[j]->v[i] = t;
            }
    }

    inline Float4 interleaveLow (Float4 a, Float4 b) noexcept { return { { a.v[0], b.v[0], a.v[1], b.v[1] } }; }
    inline Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return { { a.v[2], b.v[2], a.v[3], b.v[3] } }; }
    inline Float4 upperPair (Float4 a) noexcept { return { { a.v[2], a.v[3], a.v[2], a.v[3] } }; }
    inline Float4 lowerPairs (Float4 a, Float4 b) noexcept { return { { a.v[0], a.v[1], b.v[0], b.v[1] } }; }
    inline Float4 evenLanes (Float4 a, Float4 b) noexcept { return { { a.v[0], a.v[2], b.v[0], b.v[2] } }; }
    inline Float4 oddLanes (Float4 a, Float4 b) noexcept { return { { a.v[1], a.v[3], b.v[1], b.v[3] } }; }
    inline Float4 pair (float a, float b) noexcept { return { { a, b, a, b } }; }
    inline float lane0 (Float4 a) noexcept { return a.v[0]; }
    inline float lane1 (Float4 a) noexcept { return a.v[1]; }
    inline float lane2 (Float4 a) noexcept { return a.v[2]; }
    inline float lane3 (Float4 a) noexcept { return a.v[3]; }
    inline Float4 upperLowerPairs (Float4 a, Float4 b) noexcept { return { { a.v[2], a.v[3], b.v[0], b.v[1] } }; }
    inline Float4 upperPairs (Float4 a, Float4 b) noexcept { return { { a.v[2], a.v[3], b.v[2], b.v[3] } }; }
} // namespace portable
#endif
} // namespace veltrane::simd
