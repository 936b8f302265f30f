#include "HarmonyVoice.h"

#include "SimdFloat4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The ring length is a power of two that divides 2^32, so a position's integer part (an absolute
// sample index modulo 2^32) masks straight into the ring.
static_assert ((HarmonyVoice::ringSize & (HarmonyVoice::ringSize - 1)) == 0);
constexpr double fixedOne = 4294967296.0; // 2^32
constexpr float fractionScale = 1.0f / 16777216.0f; // 2^-24
constexpr std::uint64_t unitStep = std::uint64_t { 1 } << 32;

/** How much a lag away from the nominal place must gain, as a fraction of the reference's energy
    per full search range, before the search takes it: among equally good places (a periodic
    signal offers one every period) the nearest wins, which keeps the latency steady. */
constexpr float lagPenalty = 0.02f;

std::uint64_t toFixed (std::int64_t sampleIndex) noexcept
{
    return static_cast<std::uint64_t> (sampleIndex) << 32;
}

std::uint64_t toFixed (double samples) noexcept
{
    return static_cast<std::uint64_t> (static_cast<std::int64_t> (std::llround (samples * fixedOne)));
}

/** The fraction of a 32.32 position to 24 bits, as the vector path computes it too. */
inline float fractionOf (std::uint64_t position) noexcept
{
    return static_cast<float> (static_cast<std::int32_t> (static_cast<std::uint32_t> (position) >> 8)) * fractionScale;
}

/** Linear interpolation of the ring at a 32.32 position (the ring's guard sample repeats its
    first, so the second tap needs no wrap). */
inline float tap (const float* ring, std::uint32_t ringMask, std::uint64_t position) noexcept
{
    const auto* at = ring + ((position >> 32) & ringMask);
    const auto a = at[0];
    const auto b = at[1];
    return a + fractionOf (position) * (b - a);
}

void copyFromRing (const std::vector<float>& ring, std::uint32_t ringMask, std::int64_t start, int count, float* destination) noexcept
{
    const auto index = static_cast<std::size_t> (static_cast<std::uint64_t> (start) & ringMask);
    const auto first = std::min (static_cast<std::size_t> (count), std::size_t { ringMask } + 1 - index);
    std::memcpy (destination, ring.data() + index, first * sizeof (float));
    std::memcpy (destination + first, ring.data(), (static_cast<std::size_t> (count) - first) * sizeof (float));
}

float sumOfSquares (const float* a, int count) noexcept
{
    using veltrane::simd::Float4;
    auto lanes = Float4::zero();
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto x = Float4::load (a + i);
        lanes = lanes + x * x;
    }
    float sums[4];
    lanes.store (sums);
    auto sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    for (; i < count; ++i)
        sum += a[i] * a[i];
    return sum;
}

/** to[i] = the sum of from[i * step] .. from[i * step + step - 1], four sums at a time when the
    step is a multiple of four. */
void boxSums (const float* from, int count, int step, float* to) noexcept
{
    using veltrane::simd::Float4;
    int i = 0;
    if (step % 4 == 0)
        for (; i + 4 <= count; i += 4)
        {
            Float4 box[4];
            for (int k = 0; k < 4; ++k)
            {
                const auto* start = from + (i + k) * step;
                box[k] = Float4::load (start);
                for (int u = 4; u < step; u += 4)
                    box[k] = box[k] + Float4::load (start + u);
            }
            veltrane::simd::transpose (box[0], box[1], box[2], box[3]);
            ((box[0] + box[1]) + (box[2] + box[3])).store (to + i);
        }
    for (; i < count; ++i)
    {
        auto sum = 0.0f;
        for (int u = 0; u < step; ++u)
            sum += from[i * step + u];
        to[i] = sum;
    }
}

/** Sum of (a[i] - b[i])^2, four lanes at a time; exactly 0 for equal stretches. */
float sumOfSquaredDifferences (const float* a, const float* b, int count) noexcept
{
    using veltrane::simd::Float4;
    auto lanes = Float4::zero();
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto d = Float4::load (a + i) - Float4::load (b + i);
        lanes = lanes + d * d;
    }
    float sums[4];
    lanes.store (sums);
    auto sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    for (; i < count; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}
} // namespace

//==============================================================================
int HarmonyVoice::rateScaleFor (double sampleRate) noexcept
{
    if (! (sampleRate > 0.0))
        return 1;
    return 1 << std::clamp (static_cast<int> (std::lround (std::log2 (sampleRate / 48000.0))), 0, 2);
}

void HarmonyVoice::prepare (double sampleRate)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    rateScale = rateScaleFor (rate);
    ringLength = ringSize * rateScale;
    ringMask = static_cast<std::uint32_t> (ringLength - 1);
    grainHop = hop * rateScale;
    latency = readLatency * rateScale;
    maxDelay = ringLength - maxChunk - 4;

    ringBuffer.assign (static_cast<std::size_t> (ringLength + 1), 0.0f);
    windowTable.resize (windowSize);
    for (std::size_t i = 0; i < windowTable.size(); ++i)
        windowTable[i] = 0.5f - 0.5f * std::cos (2.0f * 3.14159265358979f * static_cast<float> (i) / static_cast<float> (windowSize - 1));

    // The two heads' windows, half a grain apart, normalised to sum to one: the newer head's
    // share. At a rate scale above 1 the window is stretched (the same Hann curve, more points).
    fadeTable.resize (static_cast<std::size_t> (grainHop));
    const auto window = [this] (int i)
    {
        if (rateScale == 1)
            return static_cast<double> (windowTable[static_cast<std::size_t> (i)]);
        return 0.5 - 0.5 * std::cos (2.0 * 3.141592653589793 * i / (rateScale * (windowSize - 1.0)));
    };
    for (int i = 0; i < grainHop; ++i)
    {
        const auto in = window (i);
        const auto out = window (i + grainHop);
        fadeTable[static_cast<std::size_t> (i)] = in + out > 0.0 ? static_cast<float> (in / (in + out)) : 0.0f;
    }

    // About 4 ms of lags either side, compared over about 5 ms, first on sums of `coarseStep`
    // samples (a power of two near the rate / 6000, so the coarse pass costs the same at every
    // rate).
    coarseStep = 1 << std::clamp (static_cast<int> (std::lround (std::log2 (rate / 6000.0))), 0, 5);
    const auto multipleOfStep = [this] (double samples, int limit)
    { return std::clamp (static_cast<int> (std::lround (samples / coarseStep)) * coarseStep, coarseStep, limit); };
    searchRange = multipleOfStep (0.004 * rate, 384 * rateScale);
    searchLength = multipleOfStep (rate / 187.5, 512 * rateScale);

    const auto candidates = 2 * searchRange + searchLength;
    searchBuffer.assign (static_cast<std::size_t> (searchLength + candidates + (searchLength + candidates) / coarseStep), 0.0f);

    reset();
}

void HarmonyVoice::reset() noexcept
{
    std::fill (ringBuffer.begin(), ringBuffer.end(), 0.0f); // the guard sample too
    writeCounter = 0;
    grainPhase = 0;
    started = false;
}

double HarmonyVoice::delayOf (const Head& head, std::int64_t t) const noexcept
{
    return static_cast<double> (static_cast<std::int64_t> (toFixed (t) - head.position)) / fixedOne;
}

std::uint64_t HarmonyVoice::stepWithinRing (const Head& head, int remaining) const noexcept
{
    const auto endDelay = delayOf (head, writeCounter) - (static_cast<double> (ratio) - 1.0) * remaining;
    return endDelay >= minDelay && endDelay <= maxDelay ? toFixed (static_cast<double> (ratio)) : unitStep;
}

void HarmonyVoice::start() noexcept
{
    // A head at the nominal delay, half way through its grain; the first sample starts a grain
    // that takes it over. After a reset both read the silent ring.
    newer.position = toFixed (writeCounter - latency);
    grainPhase = grainHop;
    started = true;
    newer.step = stepWithinRing (newer, grainHop);
    older = newer;
}

void HarmonyVoice::setRatio (float newRatio) noexcept
{
    ratio = std::clamp (newRatio, 0.25f, 2.5f);
    if (! started)
    {
        start();
        return;
    }
    older.step = stepWithinRing (older, std::max (0, grainHop - grainPhase));
    newer.step = stepWithinRing (newer, 2 * grainHop - grainPhase);
}

void HarmonyVoice::startGrain (std::int64_t t) noexcept
{
    older = newer;
    grainPhase = 0;

    const auto r = static_cast<double> (ratio);
    const auto olderDelay = delayOf (older, t);
    // Nominal start: the new grain reaches the latency at its middle.
    const auto nominalDelay = latency + (r - 1.0) * grainHop;

    // Reference: what the older head reads around the middle of the coming fade. Candidates: the
    // same stretch moved by the nominal shift of the new head, +- searchRange. Every compared
    // sample is one already written and still kept.
    const auto referenceCentre = static_cast<double> (t) - olderDelay + r * (grainHop / 2);
    auto referenceStart = static_cast<std::int64_t> (std::floor (referenceCentre)) - searchLength / 2;
    referenceStart = std::clamp<std::int64_t> (referenceStart, t - maxDelay, t - searchLength);
    auto candidateCentre = referenceStart + static_cast<std::int64_t> (std::llround (olderDelay - nominalDelay));
    candidateCentre = std::clamp<std::int64_t> (candidateCentre, t - maxDelay + searchRange, t - searchLength - searchRange);

    const auto shift = static_cast<double> (candidateCentre - referenceStart) + bestShift (referenceStart, candidateCentre);

    // The new head keeps the older one's phase: the older head's position moved by the shift,
    // unless that would take it out of the ring before its grain ends.
    const auto delay = olderDelay - shift;
    const auto lowest = minDelay + std::max (0.0, r - 1.0) * 2 * grainHop;
    const auto highest = maxDelay - std::max (0.0, 1.0 - r) * 2 * grainHop;
    if (delay >= lowest && delay <= highest)
        newer.position = older.position + toFixed (shift);
    else
        newer.position = toFixed (t) - toFixed (std::clamp (delay, lowest, highest));
    newer.step = toFixed (r);
}

double HarmonyVoice::bestShift (std::int64_t referenceStart, std::int64_t candidateCentre) noexcept
{
    const auto length = searchLength;
    const auto step = coarseStep;
    const auto range = searchRange;
    const auto candidateLength = 2 * range + length;

    auto* reference = searchBuffer.data();
    auto* candidates = reference + length;
    auto* coarseReference = candidates + candidateLength;
    auto* coarseCandidates = coarseReference + length / step;
    copyFromRing (ringBuffer, ringMask, referenceStart, length, reference);
    copyFromRing (ringBuffer, ringMask, candidateCentre - range, candidateLength, candidates);

    // Lag k compares candidates[range + k + j] with reference[j].
    const auto referenceEnergy = sumOfSquares (reference, length);
    const auto penaltyPerLag = lagPenalty * referenceEnergy / static_cast<float> (range);
    const auto score = [penaltyPerLag] (int lag, float error)
    { return error + penaltyPerLag * static_cast<float> (std::abs (lag)); };
    const auto errorAt = [&] (int lag)
    { return sumOfSquaredDifferences (candidates + range + lag, reference, length); };

    // Coarse pass on sums of `step` samples, every `step` lags, nearest lags first so that ties
    // go to the nearest.
    auto best = 0;
    {
        const auto coarseLength = length / step;
        boxSums (reference, coarseLength, step, coarseReference);
        boxSums (candidates, candidateLength / step, step, coarseCandidates);

        const auto coarseRange = range / step;
        const auto coarsePenalty = lagPenalty * sumOfSquares (coarseReference, coarseLength) / static_cast<float> (range);
        auto bestScore = sumOfSquaredDifferences (coarseCandidates + coarseRange, coarseReference, coarseLength);
        for (int m = 1; m <= coarseRange; ++m)
            for (const auto lag : { -m, m })
            {
                const auto error = sumOfSquaredDifferences (coarseCandidates + coarseRange + lag, coarseReference, coarseLength);
                const auto s = error + coarsePenalty * static_cast<float> (m * step);
                if (s < bestScore)
                {
                    bestScore = s;
                    best = lag * step;
                }
            }
    }

    // Refinement: halve the step around the best lag down to single samples.
    auto bestError = errorAt (best);
    auto below = -1.0f, above = -1.0f; // errors one lag either side of the best, when known
    for (auto half = step / 2; half >= 1; half /= 2)
    {
        const auto centre = best;
        const auto centreError = bestError;
        float errors[2] = { -1.0f, -1.0f };
        for (int side = 0; side < 2; ++side)
        {
            const auto lag = centre + (side == 0 ? -half : half);
            if (lag < -range || lag > range)
                continue;
            errors[side] = errorAt (lag);
            if (score (lag, errors[side]) < score (best, bestError))
            {
                best = lag;
                bestError = errors[side];
            }
        }
        if (half == 1)
        {
            below = best == centre ? errors[0] : (best > centre ? centreError : -1.0f);
            above = best == centre ? errors[1] : (best < centre ? centreError : -1.0f);
        }
    }

    // A fraction of a sample from a parabola through the errors around the best lag; an exact
    // match (as for a unison voice) stays exact.
    if (bestError <= 0.0f || best <= -range || best >= range)
        return best;
    if (below < 0.0f)
        below = errorAt (best - 1);
    if (above < 0.0f)
        above = errorAt (best + 1);
    const auto curvature = below - 2.0f * bestError + above;
    if (curvature <= 0.0f)
        return best;
    return best + std::clamp (0.5 * static_cast<double> (below - above) / static_cast<double> (curvature), -0.5, 0.5);
}

void HarmonyVoice::readRun (float* out, int count) noexcept
{
    const auto* ring = ringBuffer.data();
    const auto mask = ringMask;
    const auto* fade = fadeTable.data() + grainPhase;
    auto olderPosition = older.position;
    auto newerPosition = newer.position;
    const auto olderStep = older.step;
    const auto newerStep = newer.step;
    int i = 0;

#if VELTRANE_SIMD_SSE2
    // Four output samples at a time: the taps one by one, the fractions (the low words of the
    // positions, which four 32-bit lanes advance exactly), the interpolation and the fade in
    // lanes, each lane computing what the single-sample loop below computes.
    if (count >= 4)
    {
        const auto lowWords = [] (std::uint64_t position, std::uint64_t step)
        {
            const auto low = static_cast<std::uint32_t> (position);
            const auto s = static_cast<std::uint32_t> (step);
            return _mm_setr_epi32 (static_cast<int> (low), static_cast<int> (low + s), static_cast<int> (low + 2 * s), static_cast<int> (low + 3 * s));
        };
        auto olderLow = lowWords (olderPosition, olderStep);
        auto newerLow = lowWords (newerPosition, newerStep);
        const auto olderAdvance = _mm_set1_epi32 (static_cast<int> (static_cast<std::uint32_t> (4 * olderStep)));
        const auto newerAdvance = _mm_set1_epi32 (static_cast<int> (static_cast<std::uint32_t> (4 * newerStep)));
        const auto scale = _mm_set1_ps (fractionScale);

        const auto taps = [ring, mask] (std::uint64_t& position, std::uint64_t step, __m128& a, __m128& b)
        {
            float first[4], second[4];
            for (int k = 0; k < 4; ++k)
            {
                const auto* at = ring + ((position >> 32) & mask);
                first[k] = at[0];
                second[k] = at[1];
                position += step;
            }
            a = _mm_loadu_ps (first);
            b = _mm_loadu_ps (second);
        };

        for (; i + 4 <= count; i += 4)
        {
            __m128 olderA, olderB, newerA, newerB;
            taps (olderPosition, olderStep, olderA, olderB);
            taps (newerPosition, newerStep, newerA, newerB);
            const auto olderFraction = _mm_mul_ps (_mm_cvtepi32_ps (_mm_srli_epi32 (olderLow, 8)), scale);
            const auto newerFraction = _mm_mul_ps (_mm_cvtepi32_ps (_mm_srli_epi32 (newerLow, 8)), scale);
            const auto a = _mm_add_ps (olderA, _mm_mul_ps (olderFraction, _mm_sub_ps (olderB, olderA)));
            const auto b = _mm_add_ps (newerA, _mm_mul_ps (newerFraction, _mm_sub_ps (newerB, newerA)));
            _mm_storeu_ps (out + i, _mm_add_ps (a, _mm_mul_ps (_mm_loadu_ps (fade + i), _mm_sub_ps (b, a))));
            olderLow = _mm_add_epi32 (olderLow, olderAdvance);
            newerLow = _mm_add_epi32 (newerLow, newerAdvance);
        }
    }
#endif

    for (; i < count; ++i)
    {
        const auto a = tap (ring, mask, olderPosition);
        const auto b = tap (ring, mask, newerPosition);
        out[i] = a + fade[i] * (b - a);
        olderPosition += olderStep;
        newerPosition += newerStep;
    }
    older.position = olderPosition;
    newer.position = newerPosition;
}

float HarmonyVoice::process (float m) noexcept
{
    float out;
    process (&m, &out, 1);
    return out;
}

void HarmonyVoice::process (const float* in, float* out, int count) noexcept
{
    if (ringBuffer.empty())
    {
        std::fill (out, out + count, 0.0f);
        return;
    }
    if (! started)
        start();

    for (int done = 0; done < count;)
    {
        const auto n = std::min (maxChunk, count - done);
        const auto index = static_cast<int> (static_cast<std::uint64_t> (writeCounter) & ringMask);
        const auto first = std::min (n, ringLength - index);
        std::memcpy (ringBuffer.data() + index, in + done, static_cast<std::size_t> (first) * sizeof (float));
        std::memcpy (ringBuffer.data(), in + done + first, static_cast<std::size_t> (n - first) * sizeof (float));
        ringBuffer[static_cast<std::size_t> (ringLength)] = ringBuffer[0];

        for (int i = 0; i < n;)
        {
            if (grainPhase >= grainHop)
                startGrain (writeCounter + i);
            const auto run = std::min (n - i, grainHop - grainPhase);
            readRun (out + done + i, run);
            grainPhase += run;
            i += run;
        }
        writeCounter += n;
        done += n;
    }
}

double HarmonyVoice::currentDelay() const noexcept
{
    const auto olderDelay = delayOf (older, writeCounter);
    const auto newerDelay = delayOf (newer, writeCounter);
    const auto share = grainPhase < grainHop ? static_cast<double> (fadeTable[static_cast<std::size_t> (grainPhase)]) : 1.0;
    return olderDelay + share * (newerDelay - olderDelay);
}
