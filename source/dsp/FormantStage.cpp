#include "FormantStage.h"

#include "FastMath.h"
#include "HarmonyVoice.h"
#include "SimdFloat4.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;

/** The analysis looks for formants on this grid, then polishes each candidate to its root. */
constexpr float gridLowest = 150.0f, gridHighest = 3300.0f, gridStep = 75.0f;
/** Formants are taken between these frequencies and up to this bandwidth (Hz). */
constexpr float lowestFormant = 200.0f, highestFormant = 3000.0f, widestFormant = 600.0f;
/** The largest move up of a formant (an octave). */
constexpr float largestLift = 2.0f;
/** Above this fundamental the harmonics are too far apart to show formants: none are looked for. */
constexpr float highestFundamental = 500.0f;
/** A candidate must come within this factor of the envelope's strongest peak (30 dB). */
constexpr float prominence = 1000.0f;
/** The harmonics of the played note sample the envelope no finer than this share of the
    fundamental, so a formant's bandwidth is taken as at least that. */
constexpr float bandwidthPerFundamental = 0.7f;

float sumOfProducts (const float* a, const float* b, int count) noexcept
{
    using veltrane::simd::Float4;
    auto lanes = Float4::zero();
    for (int i = 0; i < count; i += 4)
        lanes = lanes + Float4::load (a + i) * Float4::load (b + i);
    float sums[4];
    lanes.store (sums);
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}
} // namespace

float FormantStage::shiftFor (float formant) noexcept
{
    const auto x = 2.0f * std::clamp (formant, 0.0f, 1.0f) - 1.0f;
    return std::exp2 (x * std::abs (x));
}

void FormantStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    const auto rateScale = HarmonyVoice::rateScaleFor (sampleRate);
    decimation = 4 * rateScale;
    decimatedRate = sampleRate / decimation;
    windowLength = std::max (64, static_cast<int> (std::lround (0.027 * decimatedRate / 4.0)) * 4);
    hopLength = 640;
    tickLength = 64 * rateScale;
    shelfWarp = static_cast<float> (std::tan (pi * std::min (3000.0, 0.2 * sampleRate) / sampleRate));

    auto ringLength = 1;
    while (ringLength < windowLength + 1)
        ringLength *= 2;
    ring.assign (static_cast<std::size_t> (ringLength), 0.0f);
    ringMask = ringLength - 1;

    window.resize (static_cast<std::size_t> (windowLength));
    for (int i = 0; i < windowLength; ++i)
        window[static_cast<std::size_t> (i)] = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * pi * (i + 0.5) / windowLength));
    // Zeros after the frame let every lag run over the whole frame in fours.
    frame.assign (static_cast<std::size_t> (windowLength + order + 4), 0.0f);
    linear.assign (static_cast<std::size_t> (windowLength + 1), 0.0f);

    // A Gaussian lag window 50 Hz wide smooths the envelope between the harmonics.
    for (int k = 0; k <= order; ++k)
    {
        const auto x = 2.0 * pi * 50.0 * k / decimatedRate;
        lagWindow[static_cast<std::size_t> (k)] = std::exp (-0.5 * x * x);
    }

    gridFrequencies.clear();
    for (auto f = gridLowest; f <= std::min (gridHighest, 0.45f * static_cast<float> (decimatedRate)); f += gridStep)
        gridFrequencies.push_back (f);
    gridPower.assign (gridFrequencies.size(), 0.0f);
    gridCos.resize (gridFrequencies.size() * order);
    gridSin.resize (gridFrequencies.size() * order);
    for (std::size_t g = 0; g < gridFrequencies.size(); ++g)
        for (int k = 1; k <= order; ++k)
        {
            const auto w = 2.0 * pi * static_cast<double> (gridFrequencies[g]) * k / decimatedRate;
            gridCos[g * order + static_cast<std::size_t> (k - 1)] = static_cast<float> (std::cos (w));
            gridSin[g * order + static_cast<std::size_t> (k - 1)] = static_cast<float> (std::sin (w));
        }

    glideTicks = std::max (1, static_cast<int> (std::lround (0.02 * sampleRate / tickLength)));
    strengthStep = static_cast<float> (tickLength / (0.06 * sampleRate));
    reset();
}

void FormantStage::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    decimationPhase = 0;
    pendingSum = 0.0f;
    written = 0;
    sinceAnalysis = 0;
    silentAnalyses = 0;
    slots = {};
    designedFor = { -1.0f, -1.0f, -1.0f };
    tickPhase = 0;
    for (auto& section : states)
        for (auto& state : section)
            state.reset();
    for (auto& section : coefficients)
        section = { veltrane::BiquadCoefficients {}, veltrane::BiquadCoefficients {} };
    top = {};
    for (int v = 0; v < 2; ++v)
        setTopShelf (v, 1.0f);
    filtering = false;
}

void FormantStage::process (const float* input, float* voiceA, float* voiceB, int count, float ratioA, float ratioB, float shift, float playedFrequency) noexcept
{
    if (ring.empty())
        return;

    for (int done = 0; done < count;)
    {
        if (tickPhase == 0)
            updateSections (ratioA, ratioB, shift);
        const auto n = std::min (count - done, tickLength - tickPhase);
        if (filtering)
            filter (voiceA + done, voiceB + done, n);
        push (input + done, n, playedFrequency);
        tickPhase = (tickPhase + n) % tickLength;
        done += n;
    }
}

void FormantStage::push (const float* input, int count, float playedFrequency) noexcept
{
    const auto scale = 1.0f / static_cast<float> (decimation);
    auto* decimated = ring.data();
    for (int i = 0; i < count;)
    {
        // The rest of a group begun in an earlier call.
        if (decimationPhase > 0)
        {
            const auto n = std::min (count - i, decimation - decimationPhase);
            for (int k = 0; k < n; ++k)
                pendingSum += input[i + k];
            i += n;
            decimationPhase = (decimationPhase + n) % decimation;
            if (decimationPhase > 0)
                return;
        }
        else if (count - i < decimation)
        {
            // The start of a group the next call finishes.
            for (int k = i; k < count; ++k)
                pendingSum += input[k];
            decimationPhase = count - i;
            return;
        }
        else
        {
            // Whole groups, up to the next analysis.
            const auto groups = std::min ((count - i) / decimation, hopLength - sinceAnalysis);
            for (int g = 0; g < groups; ++g)
            {
                const auto* x = input + i + g * decimation;
                auto sum = (x[0] + x[1]) + (x[2] + x[3]);
                for (int k = 4; k < decimation; k += 4)
                    sum += (x[k] + x[k + 1]) + (x[k + 2] + x[k + 3]);
                decimated[(written + g) & ringMask] = sum * scale;
            }
            i += groups * decimation;
            written += groups;
            sinceAnalysis += groups;
            if (sinceAnalysis == hopLength)
            {
                sinceAnalysis = 0;
                analyse (playedFrequency);
            }
            continue;
        }

        decimated[written++ & ringMask] = pendingSum * scale;
        pendingSum = 0.0f;
        if (++sinceAnalysis == hopLength)
        {
            sinceAnalysis = 0;
            analyse (playedFrequency);
        }
    }
}

void FormantStage::analyse (float playedFrequency) noexcept
{
    // The newest window, pre-emphasised (so the prediction spends its poles on the formants,
    // not on the voice's downward tilt) and Hann-windowed.
    // The window and the sample before it, out of the ring in two runs.
    const auto start = static_cast<std::size_t> ((written - windowLength - 1) & ringMask);
    const auto length = static_cast<std::size_t> (windowLength + 1);
    const auto first = std::min (length, ring.size() - start);
    std::copy_n (ring.data() + start, first, linear.data());
    std::copy_n (ring.data(), length - first, linear.data() + first);
    for (std::size_t i = 0; i < static_cast<std::size_t> (windowLength); ++i)
        frame[i] = window[i] * (linear[i + 1] - 0.94f * linear[i]);

    // Through a short silence (a breath between notes) the sections hold what was found; a
    // longer one lets them go, so a new phrase starts from the voice as it is. Without a pitched
    // note (a consonant, a noise, a chord) there is no vowel to read: they hold too.
    const auto energy = static_cast<double> (sumOfProducts (frame.data(), frame.data(), windowLength));
    if (energy < 1.0e-9 * windowLength)
    {
        if (++silentAnalyses == analysesBeforeRelease)
            assignToSlots ({}, 0);
        return;
    }
    silentAnalyses = 0;
    if (! (playedFrequency > 0.0f))
        return;
    if (playedFrequency > highestFundamental)
    {
        assignToSlots ({}, 0);
        return;
    }

    std::array<double, order + 1> r {};
    r[0] = energy;
    for (int k = 1; k <= order; ++k)
        r[static_cast<std::size_t> (k)] = static_cast<double> (sumOfProducts (frame.data(), frame.data() + k, windowLength)) * lagWindow[static_cast<std::size_t> (k)];
    r[0] *= 1.0001; // a floor 40 dB down keeps the recursion well conditioned

    // Levinson-Durbin: a[0 .. order] with a[0] = 1, the prediction-error filter.
    std::array<double, order + 1> a {}, previousA {};
    a[0] = 1.0;
    auto error = r[0];
    for (int i = 1; i <= order; ++i)
    {
        auto acc = r[static_cast<std::size_t> (i)];
        for (int j = 1; j < i; ++j)
            acc += a[static_cast<std::size_t> (j)] * r[static_cast<std::size_t> (i - j)];
        const auto reflection = -acc / error;
        previousA = a;
        for (int j = 1; j < i; ++j)
            a[static_cast<std::size_t> (j)] = previousA[static_cast<std::size_t> (j)] + reflection * previousA[static_cast<std::size_t> (i - j)];
        a[static_cast<std::size_t> (i)] = reflection;
        error *= 1.0 - reflection * reflection;
        if (! (error > 0.0))
            return;
    }

    // |A|^2 on the grid: its minima are the envelope's peaks.
    std::array<float, order> coefficientsF {};
    for (int k = 0; k < order; ++k)
        coefficientsF[static_cast<std::size_t> (k)] = static_cast<float> (a[static_cast<std::size_t> (k + 1)]);
    auto lowestPower = 1.0e30f;
    for (std::size_t g = 0; g < gridFrequencies.size(); ++g)
    {
        auto re = 1.0f, im = 0.0f;
        const auto* c = gridCos.data() + g * order;
        const auto* s = gridSin.data() + g * order;
        for (std::size_t k = 0; k < order; ++k)
        {
            re += coefficientsF[k] * c[k];
            im -= coefficientsF[k] * s[k];
        }
        gridPower[g] = re * re + im * im;
        lowestPower = std::min (lowestPower, gridPower[g]);
    }

    // Each peak polished to its root of z^order + a1 z^(order - 1) + ... + a_order by Newton's
    // method, which gives the formant's frequency and, from the root's radius, its bandwidth.
    const auto lowestAccepted = std::max (lowestFormant, 1.5f * playedFrequency);
    const auto minimumBandwidth = bandwidthPerFundamental * playedFrequency;
    std::array<Formant, numFormants> formants {};
    auto count = 0;
    for (std::size_t g = 1; g + 1 < gridFrequencies.size() && count < numFormants; ++g)
    {
        if (! (gridPower[g] < gridPower[g - 1] && gridPower[g] <= gridPower[g + 1]) || gridPower[g] > prominence * lowestPower
            || gridFrequencies[g] < lowestAccepted - 2.0f * gridStep)
            continue;
        const auto w = 2.0 * pi * static_cast<double> (gridFrequencies[g]) / decimatedRate;
        auto zr = 0.92 * std::cos (w), zi = 0.92 * std::sin (w);
        for (int iteration = 0; iteration < 6; ++iteration)
        {
            // Horner's scheme for p(z) and p'(z), in real arithmetic (std::complex's checked
            // multiplication costs many times more).
            double pr = 1.0, pi_ = 0.0, dr = 0.0, di = 0.0;
            for (std::size_t k = 1; k <= order; ++k)
            {
                const auto nextDr = dr * zr - di * zi + pr;
                di = dr * zi + di * zr + pi_;
                dr = nextDr;
                const auto nextPr = pr * zr - pi_ * zi + a[k];
                pi_ = pr * zi + pi_ * zr;
                pr = nextPr;
            }
            const auto magnitude = dr * dr + di * di;
            if (magnitude < 1.0e-24)
                break;
            // z -= p / p'
            zr -= (pr * dr + pi_ * di) / magnitude;
            zi -= (pi_ * dr - pr * di) / magnitude;
        }
        const auto radius = std::sqrt (zr * zr + zi * zi);
        const auto frequency = static_cast<float> (std::abs (std::atan2 (zi, zr)) * decimatedRate / (2.0 * pi));
        if (! (radius > 0.5 && radius < 0.999) || std::abs (frequency - gridFrequencies[g]) > 2.0f * gridStep)
            continue;
        const auto bandwidth = static_cast<float> (-std::log (radius) * decimatedRate / pi);
        if (frequency < lowestAccepted || frequency > highestFormant || bandwidth > widestFormant)
            continue;
        if (count > 0 && frequency - formants[static_cast<std::size_t> (count - 1)].frequency < gridStep)
            continue;
        formants[static_cast<std::size_t> (count++)] = { frequency, std::max (bandwidth, minimumBandwidth) };
    }

    assignToSlots (formants, count);
}

void FormantStage::assignToSlots (const std::array<Formant, numFormants>& formants, int count) noexcept
{
    // A slot follows the formant near the one it follows (a vowel's formants move smoothly); a
    // slot whose formant is gone fades out, and a new formant takes a slot that has faded out
    // completely, so no section ever sweeps across the spectrum from one formant to another.
    constexpr auto near = 1.3f;
    std::array<bool, numFormants> taken {}, matched {};
    for (std::size_t s = 0; s < slots.size(); ++s)
    {
        auto& slot = slots[s];
        if (! slot.targetOn && slot.strength <= 0.0f)
            continue;
        for (std::size_t f = 0; f < static_cast<std::size_t> (count); ++f)
        {
            const auto ratio = formants[f].frequency / slot.target.frequency;
            if (! taken[f] && ratio < near && ratio > 1.0f / near)
            {
                slot.target = formants[f];
                slot.glideLeft = glideTicks;
                slot.targetOn = true;
                taken[f] = matched[s] = true;
                break;
            }
        }
        // A formant missed once (a vowel's edge, a noisy analysis) is held; missed twice, let go.
        if (! matched[s])
        {
            slot.targetOn = slot.targetOn && ! slot.missed;
            slot.missed = true;
        }
        else
            slot.missed = false;
    }
    for (std::size_t f = 0; f < static_cast<std::size_t> (count); ++f)
        for (std::size_t s = 0; s < slots.size() && ! taken[f]; ++s)
            if (! matched[s] && ! slots[s].targetOn && slots[s].strength <= 0.0f)
            {
                slots[s].target = formants[f];
                slots[s].targetOn = true;
                slots[s].missed = false;
                taken[f] = matched[s] = true;
            }
}

void FormantStage::updateSections (float ratioA, float ratioB, float shift) noexcept
{
    auto active = false;
    auto moved = ratioA != designedFor[0] || ratioB != designedFor[1] || shift != designedFor[2];
    for (auto& slot : slots)
    {
        const auto before = slot;
        if (slot.targetOn)
        {
            if (slot.strength <= 0.0f)
            {
                slot.current = slot.target;
                slot.glideLeft = 0;
            }
            else if (slot.glideLeft > 0)
            {
                // A straight glide to each new analysis, then the formant stands still.
                const auto share = 1.0f / static_cast<float> (slot.glideLeft--);
                slot.current.frequency += share * (slot.target.frequency - slot.current.frequency);
                slot.current.bandwidth += share * (slot.target.bandwidth - slot.current.bandwidth);
            }
            slot.strength = std::min (1.0f, slot.strength + strengthStep);
        }
        else
            slot.strength = std::max (0.0f, slot.strength - strengthStep);
        active = active || slot.strength > 0.0f;
        moved = moved || slot.strength != before.strength || slot.current.frequency != before.current.frequency || slot.current.bandwidth != before.current.bandwidth;
    }

    if (! active && filtering)
    {
        // Faded out: the sections pass the voices unchanged but still ring out what they held;
        // once that is inaudible they stop.
        auto largest = 0.0f;
        for (const auto& section : states)
            for (const auto& state : section)
                largest = std::max ({ largest, std::abs (state.s1), std::abs (state.s2) });
        for (std::size_t lane = 0; lane < 2; ++lane)
            largest = std::max ({ largest, std::abs (top.ic1[lane]), std::abs (top.ic2[lane]) });
        if (largest < 1.0e-7f)
        {
            top.ic1 = top.ic2 = {};
            for (auto& section : states)
                for (auto& state : section)
                    state.reset();
            filtering = false;
        }
    }
    filtering = filtering || active;
    // The sections stay as they are while nothing they are made from has moved.
    if (! filtering || ! moved)
        return;
    designedFor = { ratioA, ratioB, shift };

    // Each slot's zeros and poles for both voices in four lanes: the resonators' radii and
    // cosines at once.
    using veltrane::simd::Float4;
    const auto rA = std::clamp (ratioA, 0.25f, 2.5f), rB = std::clamp (ratioB, 0.25f, 2.5f);
    std::array<float, 2> gainAtTop { 1.0f, 1.0f };
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        // A slot that has never held a formant passes the voices unchanged.
        const auto& slot = slots[i];
        if (slot.current.frequency <= 0.0f)
        {
            coefficients[i] = { veltrane::BiquadCoefficients {}, veltrane::BiquadCoefficients {} };
            continue;
        }
        // Zeros where the voice has the formant, poles where it should be; at strength 0 both are
        // in the same place and the section passes the voice unchanged. Moving a formant up lifts
        // everything above it (a section's gain at the top is the square of the move), which the
        // shelf takes back; a move up is limited to an octave.
        const auto destination = [&] (float r)
        { return r + slot.strength * (std::min (shift, largestLift * r) - r); };
        const auto scales = Float4::set (rA, destination (rA), rB, destination (rB));
        const auto rate = static_cast<float> (sampleRate);
        const auto frequencies = veltrane::simd::min (scales * Float4::broadcast (slot.current.frequency), Float4::broadcast (0.45f * rate));
        const auto bandwidths = veltrane::simd::min (scales * Float4::broadcast (slot.current.bandwidth), Float4::broadcast (0.25f * rate));
        const auto radii = veltrane::fastmath::exp2 (bandwidths * Float4::broadcast (-3.14159265f / (rate * 0.693147181f)));
        const auto cosines = veltrane::fastmath::sin (frequencies * Float4::broadcast (2.0f * 3.14159265f / rate) + Float4::broadcast (1.57079633f));
        const auto c1 = Float4::broadcast (-2.0f) * radii * cosines;
        const auto c2 = radii * radii;
        float first[4], second[4];
        c1.store (first);
        c2.store (second);
        for (std::size_t v = 0; v < 2; ++v)
        {
            const auto z1 = first[2 * v], z2 = second[2 * v], p1 = first[2 * v + 1], p2 = second[2 * v + 1];
            const auto gain = (1.0f + p1 + p2) / (1.0f + z1 + z2);
            coefficients[i][v] = { gain, gain * z1, gain * z2, p1, p2 };
            gainAtTop[v] *= gain * (1.0f - z1 + z2) / (1.0f - p1 + p2);
        }
    }
    // What moving formants up lifts at the top, the shelf takes back.
    for (std::size_t v = 0; v < 2; ++v)
        setTopShelf (static_cast<int> (v), gainAtTop[v] > 1.0f ? 1.0f / gainAtTop[v] : 1.0f);
}

void FormantStage::setTopShelf (int voice, float gainAtTop) noexcept
{
    // A high shelf as a state-variable filter with trapezoidal integrators (unit gain at 0 Hz,
    // gainAtTop at the top, centred on 3 kHz), whose states stay meaningful while its gain moves.
    const auto a = std::sqrt (gainAtTop);
    const auto g = shelfWarp * std::sqrt (a);
    constexpr auto k = 1.41421356f; // 1 / Q, Q = 1 / sqrt 2
    const auto a1 = 1.0f / (1.0f + g * (g + k));
    const auto v = static_cast<std::size_t> (voice);
    top.a1[v] = a1;
    top.a2[v] = g * a1;
    top.a3[v] = g * g * a1;
    top.m0[v] = gainAtTop;
    top.m1[v] = k * (1.0f - a) * a;
    top.m2[v] = 1.0f - gainAtTop;
    top.cutting[v] = gainAtTop < 1.0f;
}

void FormantStage::filter (float* voiceA, float* voiceB, int count) noexcept
{
    // Four lanes as a pipeline: lanes 0 and 1 are the first formant's section for voices A and B,
    // lanes 2 and 3 the second's, working on the frame before (transposed direct form II). The
    // shelf, while it cuts or still rings, follows in lanes 2 and 3 of a second vector.
    using veltrane::simd::Float4;
    namespace simd = veltrane::simd;
    if (count <= 0)
        return;

    const auto& f = coefficients[0];
    const auto& g = coefficients[1];
    const auto b0 = Float4::set (f[0].b0, f[1].b0, g[0].b0, g[1].b0), b1 = Float4::set (f[0].b1, f[1].b1, g[0].b1, g[1].b1), b2 = Float4::set (f[0].b2, f[1].b2, g[0].b2, g[1].b2);
    const auto a1 = Float4::set (f[0].a1, f[1].a1, g[0].a1, g[1].a1), a2 = Float4::set (f[0].a2, f[1].a2, g[0].a2, g[1].a2);
    auto s1 = Float4::set (states[0][0].s1, states[0][1].s1, states[1][0].s1, states[1][1].s1);
    auto s2 = Float4::set (states[0][0].s2, states[0][1].s2, states[1][0].s2, states[1][1].s2);
    const auto step = [&] (Float4 in) noexcept
    {
        const auto out = in * b0 + s1;
        s1 = in * b1 - out * a1 + s2;
        s2 = in * b2 - out * a2;
        return out;
    };
    const auto firstLanes = simd::greaterThan (Float4::set (1.0f, 1.0f, 0.0f, 0.0f), Float4::zero());

    const auto held = std::abs (top.ic1[0]) + std::abs (top.ic1[1]) + std::abs (top.ic2[0]) + std::abs (top.ic2[1]);
    const auto shelving = top.cutting[0] || top.cutting[1] || held > 0.0f;
    const auto inUpperLanes = [] (const std::array<float, 4>& x)
    { return Float4::set (0.0f, 0.0f, x[0], x[1]); };
    const auto h1 = inUpperLanes (top.a1), h2 = inUpperLanes (top.a2), h3 = inUpperLanes (top.a3);
    const auto m0 = inUpperLanes (top.m0), m1 = inUpperLanes (top.m1), m2 = inUpperLanes (top.m2);
    auto ic1 = inUpperLanes (top.ic1), ic2 = inUpperLanes (top.ic2);
    const auto two = Float4::broadcast (2.0f);
    const auto shelf = [&] (Float4 v0) noexcept
    {
        if (! shelving)
            return v0;
        const auto v3 = v0 - ic2;
        const auto v1 = h1 * ic1 + h2 * v3;
        const auto v2 = ic2 + h2 * ic1 + h3 * v3;
        ic1 = two * v1 - ic1;
        ic2 = two * v2 - ic2;
        return m0 * v0 + m1 * v1 + m2 * v2;
    };

    // The first frame: the first section only (the second keeps its state).
    auto keep1 = s1, keep2 = s2;
    auto previous = step (simd::pair (voiceA[0], voiceB[0]));
    s1 = simd::select (firstLanes, s1, keep1);
    s2 = simd::select (firstLanes, s2, keep2);

    // Four frames in, four frames (one earlier) out. The reads stay ahead of the writes.
    int t = 1;
    for (; t + 4 <= count; t += 4)
    {
        const auto a = Float4::load (voiceA + t), b = Float4::load (voiceB + t);
        const auto frames01 = simd::interleaveLow (a, b), frames23 = simd::interleaveHigh (a, b);
        const auto out0 = step (simd::lowerPairs (frames01, previous));
        const auto out1 = step (simd::upperLowerPairs (frames01, out0));
        const auto out2 = step (simd::lowerPairs (frames23, out1));
        const auto out3 = step (simd::upperLowerPairs (frames23, out2));
        previous = out3;
        // The shelf keeps state: one frame after the other.
        const auto done0 = shelf (out0);
        const auto done1 = shelf (out1);
        const auto done2 = shelf (out2);
        const auto done3 = shelf (out3);
        const auto done01 = simd::upperPairs (done0, done1), done23 = simd::upperPairs (done2, done3);
        simd::evenLanes (done01, done23).store (voiceA + t - 1);
        simd::oddLanes (done01, done23).store (voiceB + t - 1);
    }
    for (; t < count; ++t)
    {
        const auto out = step (simd::lowerPairs (simd::pair (voiceA[t], voiceB[t]), previous));
        const auto final = shelf (out);
        voiceA[t - 1] = simd::lane2 (final);
        voiceB[t - 1] = simd::lane3 (final);
        previous = out;
    }

    // The last frame: the second section only.
    keep1 = s1;
    keep2 = s2;
    const auto last = shelf (step (simd::lowerPairs (Float4::zero(), previous)));
    s1 = simd::select (firstLanes, keep1, s1);
    s2 = simd::select (firstLanes, keep2, s2);
    voiceA[count - 1] = simd::lane2 (last);
    voiceB[count - 1] = simd::lane3 (last);

    float lanes1[4], lanes2[4];
    s1.store (lanes1);
    s2.store (lanes2);
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t v = 0; v < 2; ++v)
            states[k][v] = { lanes1[2 * k + v], lanes2[2 * k + v] };

    if (shelving)
    {
        float c1[4], c2[4];
        ic1.store (c1);
        ic2.store (c2);
        // A shelf that no longer cuts and has rung out leaves the loop.
        const auto quiet = ! (top.cutting[0] || top.cutting[1]) && std::abs (c1[2]) + std::abs (c1[3]) + std::abs (c2[2]) + std::abs (c2[3]) < 1.0e-7f;
        for (std::size_t v = 0; v < 2; ++v)
        {
            top.ic1[v] = quiet ? 0.0f : c1[2 + v];
            top.ic2[v] = quiet ? 0.0f : c2[2 + v];
        }
    }
}
