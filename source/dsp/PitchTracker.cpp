#include "PitchTracker.h"

#include "SimdFloat4.h"

#include <algorithm>
#include <array>

void PitchTracker::prepare (double sampleRate)
{
    decimation = std::max (1, static_cast<int> (std::lround (sampleRate / 6000.0)));
    decimatedRate = sampleRate / decimation;
    minLag = std::max (2, static_cast<int> (std::floor (decimatedRate / (1.2 * static_cast<double> (maxFrequency)))));
    maxLag = static_cast<int> (std::ceil (decimatedRate / static_cast<double> (minFrequency))) + 1;
    // A window of 8 ms: shorter than the longest period, which YIN tolerates, and it keeps the
    // cost low; a multiple of four for the vector loop.
    windowLength = (static_cast<int> (decimatedRate * 0.008) + 3) / 4 * 4;
    historyLength = windowLength + maxLag + 16; // the vector loop reads up to fifteen lags past the last
    history.assign (static_cast<std::size_t> (historyLength), 0.0f);
    difference.assign (static_cast<std::size_t> (maxLag + 2), 0.0f);
    correlationBuffer.assign (static_cast<std::size_t> (maxLag + 17), 0.0f);

    meanScale = 1.0f / static_cast<float> (decimation);

    // The refinement compares about 2.7 ms at the input's rate, a period back and a little more.
    inputRate = sampleRate;
    refineWindow = std::max (16, static_cast<int> (sampleRate * 0.0027) / 4 * 4);
    // The check of a period's multiples compares up to the longest period.
    longestWindow = std::max (refineWindow, (static_cast<int> (sampleRate / static_cast<double> (minFrequency)) + 3) / 4 * 4);
    refineNewest.assign (static_cast<std::size_t> (longestWindow), 0.0f);
    refineOlder.assign (static_cast<std::size_t> (longestWindow + 2 * (decimation + 1) + 4), 0.0f);

    // Butterworth low-pass at 0.4 of the decimated band, at the decimated rate: what the means
    // let through near the band's edge is taken down further.
    const auto w = std::tan (3.141592653589793 * 0.2);
    const auto k = std::sqrt (2.0);
    const auto norm = 1.0 / (1.0 + k * w + w * w);
    b0 = static_cast<float> (w * w * norm);
    b1 = 2.0f * b0;
    b2 = b0;
    a1 = static_cast<float> (2.0 * (w * w - 1.0) * norm);
    a2 = static_cast<float> ((1.0 - k * w + w * w) * norm);
    reset();
}

void PitchTracker::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    filled = 0;
    decimationPhase = 0;
    s1 = s2 = 0.0f;
    pendingSum = 0.0f;
}

PitchTracker::Estimate PitchTracker::estimate() noexcept
{
    using veltrane::simd::Float4;
    const auto* x = history.data();

    // Silence (below about -66 dBFS) has no pitch. The window's energy (the window is a multiple
    // of four long) and the rest's, four samples at a time.
    const auto squares = [x] (int from, int to)
    {
        auto lanes = Float4::zero();
        auto j = from;
        for (; j + 4 <= to; j += 4)
        {
            const auto v = Float4::load (x + j);
            lanes = lanes + v * v;
        }
        auto sum = (veltrane::simd::lane0 (lanes) + veltrane::simd::lane1 (lanes)) + (veltrane::simd::lane2 (lanes) + veltrane::simd::lane3 (lanes));
        for (; j < to; ++j)
            sum += x[j] * x[j];
        return sum;
    };
    const auto windowEnergy = squares (0, windowLength);
    if (windowEnergy + squares (windowLength, windowLength + maxLag) < 2.5e-7f * static_cast<float> (windowLength + maxLag))
        return {};

    // The difference function d(tau) = sum (x[j] - x[j + tau])^2 over the window, four lags at a
    // time: d = e0 + e(tau) - 2 r(tau), with the window energies e and the correlation r.
    // Sixteen lags per pass over the window, so each window sample is broadcast once per pass.
    auto* correlations = correlationBuffer.data();
    auto firstLag = 1;
    for (; firstLag + 8 <= maxLag; firstLag += 16)
    {
        auto c0 = Float4::zero(), c1 = Float4::zero(), c2 = Float4::zero(), c3 = Float4::zero();
        for (int j = 0; j < windowLength; ++j)
        {
            const auto xj = Float4::broadcast (x[j]);
            const auto* shifted = x + j + firstLag;
            c0 = c0 + xj * Float4::load (shifted);
            c1 = c1 + xj * Float4::load (shifted + 4);
            c2 = c2 + xj * Float4::load (shifted + 8);
            c3 = c3 + xj * Float4::load (shifted + 12);
        }
        c0.store (correlations + firstLag);
        c1.store (correlations + firstLag + 4);
        c2.store (correlations + firstLag + 8);
        c3.store (correlations + firstLag + 12);
    }
    // The last eight lags or fewer in a pass of their own.
    if (firstLag <= maxLag)
    {
        auto c0 = Float4::zero(), c1 = Float4::zero();
        for (int j = 0; j < windowLength; ++j)
        {
            const auto xj = Float4::broadcast (x[j]);
            const auto* shifted = x + j + firstLag;
            c0 = c0 + xj * Float4::load (shifted);
            c1 = c1 + xj * Float4::load (shifted + 4);
        }
        c0.store (correlations + firstLag);
        c1.store (correlations + firstLag + 4);
    }
    auto shiftedEnergy = windowEnergy; // e(tau), updated as tau grows
    for (int lag = 1; lag <= maxLag; ++lag)
    {
        shiftedEnergy += x[lag - 1 + windowLength] * x[lag - 1 + windowLength] - x[lag - 1] * x[lag - 1];
        difference[static_cast<std::size_t> (lag)] = std::max (0.0f, windowEnergy + shiftedEnergy - 2.0f * correlations[lag]);
    }

    // Normalised by its running mean: d'(tau) = d(tau) tau / sum d(1..tau).
    auto running = 0.0f;
    for (int tau = 1; tau <= maxLag; ++tau)
    {
        auto& d = difference[static_cast<std::size_t> (tau)];
        running += d;
        d = running > 0.0f ? d * static_cast<float> (tau) / running : 1.0f;
    }

    // The first dip below the threshold, followed to its bottom; else the deepest dip.
    auto best = -1;
    for (int tau = minLag; tau <= maxLag; ++tau)
        if (difference[static_cast<std::size_t> (tau)] < voicedThreshold)
        {
            while (tau + 1 <= maxLag && difference[static_cast<std::size_t> (tau + 1)] < difference[static_cast<std::size_t> (tau)])
                ++tau;
            best = tau;
            break;
        }
    if (best < 0)
        return { 0.0f, 1.0f - *std::min_element (difference.begin() + minLag, difference.begin() + maxLag + 1) };

    // Parabolic interpolation around the dip.
    auto period = static_cast<float> (best);
    if (best > 1 && best < maxLag)
    {
        const auto a = difference[static_cast<std::size_t> (best - 1)];
        const auto b = difference[static_cast<std::size_t> (best)];
        const auto c = difference[static_cast<std::size_t> (best + 1)];
        const auto curvature = a - 2.0f * b + c;
        if (curvature > 0.0f)
            period += std::clamp (0.5f * (a - c) / curvature, -0.5f, 0.5f);
    }

    const auto frequency = static_cast<float> (decimatedRate) / period;
    if (frequency < minFrequency * 0.97f || frequency > maxFrequency * 1.03f)
        return { 0.0f, 0.0f };

    // A dip at a multiple of the period much deeper than the chosen one: the refinement checks
    // at the input's rate whether the fundamental is lower.
    const auto depth = difference[static_cast<std::size_t> (best)];
    auto mayBeHarmonic = false;
    for (int multiple = 2; multiple <= 4 && ! mayBeHarmonic; ++multiple)
    {
        const auto centre = static_cast<int> (std::lround (period * static_cast<float> (multiple)));
        for (auto tau = std::max (minLag, centre - 1); tau <= std::min (maxLag, centre + 1); ++tau)
            mayBeHarmonic = mayBeHarmonic || difference[static_cast<std::size_t> (tau)] < 0.5f * depth;
    }
    return { frequency, 1.0f - depth, mayBeHarmonic };
}

namespace
{
/** `count` samples of a ring from position `start`, in at most two straight copies. */
void copyFromRing (const float* ring, std::uint32_t mask, std::uint32_t start, int count, float* destination) noexcept
{
    const auto first = static_cast<int> (std::min<std::uint32_t> (static_cast<std::uint32_t> (count), mask + 1 - (start & mask)));
    std::copy_n (ring + (start & mask), first, destination);
    std::copy_n (ring, count - first, destination + first);
}
} // namespace

PitchTracker::Match PitchTracker::matchNear (const float* ring, std::uint32_t mask, std::int64_t end, int centre, int window) noexcept
{
    using veltrane::simd::Float4;
    // The stretch one period and the search's reach before the newest samples, copied out of the
    // ring so the comparisons run on plain arrays.
    const auto reach = decimation + 1;
    const auto olderStart = static_cast<std::uint32_t> (end - window) - static_cast<std::uint32_t> (centre + reach);
    auto* older = refineOlder.data();
    copyFromRing (ring, mask, olderStart, window + 2 * reach, older);

    // Lag centre + k compares newest[j] with older[reach - k + j].
    const auto* newest = refineNewest.data() + (longestWindow - window);
    const auto errorAt = [&] (int k)
    {
        auto sum = Float4::zero();
        const auto* shifted = older + reach - k;
        for (int j = 0; j < window; j += 4)
        {
            const auto d = Float4::load (newest + j) - Float4::load (shifted + j);
            sum = sum + d * d;
        }
        return veltrane::simd::lane0 (sum) + veltrane::simd::lane1 (sum) + veltrane::simd::lane2 (sum) + veltrane::simd::lane3 (sum);
    };

    // Downhill from the centre to the nearest minimum, within the reach.
    auto k = 0;
    auto here = errorAt (0), below = errorAt (-1), above = errorAt (1);
    while (below < here && k - 1 > -reach)
    {
        --k;
        above = here;
        here = below;
        below = errorAt (k - 1);
    }
    while (above < here && k + 1 < reach)
    {
        ++k;
        below = here;
        here = above;
        above = errorAt (k + 1);
    }

    auto period = static_cast<float> (centre + k);
    const auto curvature = below - 2.0f * here + above;
    if (curvature > 0.0f)
        period += std::clamp (0.5f * (below - above) / curvature, -0.5f, 0.5f);
    return { period, here };
}

float PitchTracker::differenceNear (const float* ring, std::uint32_t mask, std::int64_t end, int lag, int window) noexcept
{
    using veltrane::simd::Float4;
    // Lag `lag` compares newest[j] with older[1 + j], lag + 1 with older[j].
    auto* older = refineOlder.data();
    copyFromRing (ring, mask, static_cast<std::uint32_t> (end - window - lag - 1), window + 1, older);
    const auto* newest = refineNewest.data() + (longestWindow - window);
    auto smallest = -1.0f;
    for (int k = 0; k < 2; ++k)
    {
        auto sum = Float4::zero();
        const auto* shifted = older + (1 - k);
        for (int j = 0; j < window; j += 4)
        {
            const auto d = Float4::load (newest + j) - Float4::load (shifted + j);
            sum = sum + d * d;
        }
        const auto error = veltrane::simd::lane0 (sum) + veltrane::simd::lane1 (sum) + veltrane::simd::lane2 (sum) + veltrane::simd::lane3 (sum);
        smallest = k == 0 ? error : std::min (smallest, error);
    }
    return smallest;
}

float PitchTracker::refineFrequency (const float* ring, std::uint32_t mask, std::int64_t end, const Estimate& estimate) noexcept
{
    // Low notes the decimated comparison resolves finely enough on its own.
    if (! estimate.isVoiced() || (estimate.frequency < refineAbove && ! estimate.mayBeHarmonic))
        return estimate.frequency;

    // The newest samples at the end of refineNewest: those the refinement compares, and as many
    // as the longest period when the multiples are checked.
    const auto reach = decimation + 1;
    copyFromRing (ring, mask, static_cast<std::uint32_t> (end - refineWindow), refineWindow, refineNewest.data() + (longestWindow - refineWindow));
    auto best = matchNear (ring, mask, end, std::max (reach + 2, static_cast<int> (std::lround (inputRate / static_cast<double> (estimate.frequency)))), refineWindow);

    // A period that matches only roughly may be that of a strong harmonic over a weak fundamental
    // (a vowel whose first formant lies on its second, third or fourth harmonic): if two, three or
    // four of it match far better, over as long as the multiple, the fundamental is that much
    // lower. A true period's multiples match no better, as vibrato and noise grow with the lag.
    // Only an estimate the decimated comparison found suspect is checked.
    if (! estimate.mayBeHarmonic)
        return static_cast<float> (inputRate) / best.period;
    const auto* newest = refineNewest.data() + (longestWindow - refineWindow);
    auto energy = 0.0f;
    for (int j = 0; j < refineWindow; ++j)
        energy += newest[j] * newest[j];
    if (best.error <= roughMatch * energy)
        return static_cast<float> (inputRate) / best.period;

    copyFromRing (ring, mask, static_cast<std::uint32_t> (end - longestWindow), longestWindow - refineWindow, refineNewest.data());
    const auto lag = static_cast<int> (best.period);
    for (int multiple = 2; multiple <= 4; ++multiple)
    {
        const auto centre = static_cast<int> (std::lround (best.period * static_cast<float> (multiple)));
        if (centre + 4 > longestWindow)
            break;
        const auto window = std::max (refineWindow, (centre + 3) / 4 * 4);
        const auto candidate = matchNear (ring, mask, end, centre, window);
        if (candidate.error < muchBetterMatch * differenceNear (ring, mask, end, lag, window))
            return static_cast<float> (inputRate) / candidate.period;
    }
    return static_cast<float> (inputRate) / best.period;
}
