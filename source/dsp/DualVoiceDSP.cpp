#include "DualVoiceDSP.h"

#include "SimdFloat4.h"

#include <algorithm>
#include <cmath>

namespace
{
float depthFactor (float coordinate) noexcept { return 0.3f + 1.4f * coordinate; }

} // namespace

void DualVoiceDSP::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // 50 ms of delay; two samples at the least so a delay of one sample always fits. The line
    // holds that, the widest tap span, the wander's reach and a piece written before it is read.
    historyLength = juce::jmax (2, static_cast<int> (0.05 * sampleRate));
    const auto needed = historyLength + static_cast<int> (std::ceil ((maxSpanMs + static_cast<double> (maxWanderMs)) * 0.001 * sampleRate)) + maxPiece + 4;
    line.assign (2 * static_cast<std::size_t> (juce::nextPowerOfTwo (needed)), 0.0f);
    writeIndex = 0;

    const auto glide = veltrane::LinearSmoother::samplesFor (glideSeconds, sampleRate);
    for (auto* smoother : { &widthAmount, &driftDepth, &spanSmoother })
        smoother->setRampLength (glide);
    delayChoice.setFadeLength (glide);
    snapPending = true;
}

void DualVoiceDSP::reset() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
    writeIndex = 0;
    tapPhase = {};
    driftClock = 0;
    wanderL.reset();
    wanderR.reset();
    snapPending = true;
}

float DualVoiceDSP::humanizeAmount (float humanize) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (humanize - 0.2f) / 0.8f);
}

float DualVoiceDSP::effectiveDetune (const Settings& settings, const Coordinates& coordinates) noexcept
{
    return settings.detuneCents * depthFactor (coordinates.y);
}

float DualVoiceDSP::effectiveDelayMs (const Settings& settings, const Coordinates& coordinates) noexcept
{
    return settings.delayMs * depthFactor (coordinates.z);
}

float DualVoiceDSP::effectiveWidth (const Settings& settings, const Coordinates& coordinates) noexcept
{
    return juce::jlimit (0.0f, 1.0f, settings.width * depthFactor (coordinates.x));
}

int DualVoiceDSP::delayInSamples (float delayMs) const noexcept
{
    const auto d = static_cast<int> (static_cast<double> (delayMs) * sampleRate / 1000.0);
    return d > 0 ? juce::jmin (d, historyLength - 1) : 1;
}

double DualVoiceDSP::pitchFactor (float detuneCents, bool left) noexcept
{
    return std::exp2 ((left ? 1.0 : -1.0) * static_cast<double> (detuneCents) / 1200.0);
}

double DualVoiceDSP::cycleSeconds (float detuneCents) noexcept
{
    // A delay moving at (factor - 1) samples per sample sweeps the span in span / |factor - 1|.
    const auto rate = std::abs (pitchFactor (std::abs (detuneCents), true) - 1.0);
    return rate * longestCycleSeconds * 1000.0 > maxSpanMs ? maxSpanMs / (1000.0 * rate) : longestCycleSeconds;
}

double DualVoiceDSP::spanMs (float detuneCents) noexcept
{
    return std::abs (pitchFactor (std::abs (detuneCents), true) - 1.0) * cycleSeconds (detuneCents) * 1000.0;
}

float DualVoiceDSP::tapGain (float phase) noexcept
{
    // 0 where the first tap jumps (phase 0), 1 where the second does (phase 0.5), and a linear
    // fade of `crossfadeShare` of a cycle around 0.25 and 0.75; the two gains sum to one.
    return juce::jlimit (0.0f, 1.0f, 0.5f + (0.25f - std::abs (phase - 0.5f)) / crossfadeShare);
}

void DualVoiceDSP::process (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>& output, const Settings& settings, const Coordinates& coordinates) noexcept
{
    using veltrane::simd::Float4;

    if (! settings.enabled)
        return;

    const auto numInputChannels = input.getNumChannels();
    if (numSamples <= 0 || numInputChannels <= 0 || output.getNumChannels() < 2 || line.empty() || sampleRate <= 0.0)
    {
        for (int channel = 0; channel < juce::jmin (2, output.getNumChannels()); ++channel)
            output.clear (channel, 0, numSamples);
        return;
    }

    const auto detune = effectiveDetune (settings, coordinates);
    const auto width = effectiveWidth (settings, coordinates);
    const auto d = delayInSamples (effectiveDelayMs (settings, coordinates));
    const auto span = static_cast<float> (spanMs (detune) * 0.001 * sampleRate);
    const auto phaseStep = veltrane::PhaseRamp::stepFor (1.0 / (cycleSeconds (detune) * sampleRate));

    const auto depth = 0.002f * settings.drift;

    if (snapPending)
    {
        widthAmount.snapTo (width);
        driftDepth.snapTo (depth);
        spanSmoother.snapTo (span);
        delayChoice.snapTo (d);
        snapPending = false;
    }
    else
    {
        widthAmount.setTarget (width);
        driftDepth.setTarget (depth);
        spanSmoother.setTarget (span);

        // A new delay crossfades from the old one; a further change waits for the fade.
        delayChoice.moveTo (d);
    }

    const auto* in0 = input.getReadPointer (0);
    const auto* in1 = numInputChannels >= 2 ? input.getReadPointer (1) : nullptr;
    auto* out0 = output.getWritePointer (0);
    auto* out1 = output.getWritePointer (1);

    const auto humanize = humanizeAmount (settings.humanize);
    const auto maxWanderingDelay = static_cast<float> (historyLength - 1);
    const auto wanderSamples = humanize * maxWanderMs * 0.001f * static_cast<float> (sampleRate);
    const auto length = lineLength();
    const auto mask = length - 1;
    auto* x = pieceInput.data();
    auto* yL = pieceLeft.data();
    auto* yR = pieceRight.data();
    auto* swingL = pieceSwingL.data();
    auto* swingR = pieceSwingR.data();

    for (int start = 0; start < numSamples; start += maxPiece)
    {
        const auto n = std::min (maxPiece, numSamples - start);
        const auto gliding = widthAmount.isRamping() || driftDepth.isRamping() || spanSmoother.isRamping() || delayChoice.isFading();

        if (in1 != nullptr)
            for (int i = 0; i < n; ++i)
                x[i] = (in0[start + i] + in1[start + i]) / 2.0f;
        else
            std::copy_n (in0 + start, n, x);

        // The taps' cycle and the drift's swing on each side.
        tapPhase.fill (phaseStep, 1.0f, tapPhases.data(), n);
        fillDrift (true, swingL, n);
        fillDrift (false, swingR, n);
        driftClock += static_cast<std::uint64_t> (n);

        // The piece goes into the line (both copies) first: a delay of one sample reads the
        // sample before.
        const auto first = writeIndex;
        const auto beforeWrap = std::min (n, length - first);
        for (const auto offset : { 0, length })
        {
            std::copy_n (x, beforeWrap, line.data() + first + offset);
            std::copy_n (x + beforeWrap, n - beforeWrap, line.data() + offset);
        }
        writeIndex = (first + n) & mask;

        // The first tap's fade along the cycle.
        {
            const auto half = Float4::broadcast (0.5f), quarter = Float4::broadcast (0.25f), share = Float4::broadcast (crossfadeShare);
            const auto zero = Float4::zero(), one = Float4::broadcast (1.0f);
            for (int i = 0; i < n; i += 4)
            {
                const auto phase = Float4::load (tapPhases.data() + i);
                const auto gain = half + (quarter - veltrane::simd::abs (phase - half)) / share;
                veltrane::simd::min (one, veltrane::simd::max (zero, gain)).store (tapGains.data() + i);
            }
        }

        // Each side's base delay: the chosen one, or wandering slowly around it, independently
        // of the other side.
        const auto base = static_cast<float> (delayChoice.getCurrent());
        if (humanize > 0.0f)
        {
            wanderingDelays (wanderL, wanderRateL, base, wanderSamples, maxWanderingDelay, pieceDelayL.data(), n);
            wanderingDelays (wanderR, wanderRateR, base, wanderSamples, maxWanderingDelay, pieceDelayR.data(), n);
        }
        else
        {
            std::fill_n (pieceDelayL.data(), n, base);
            std::fill_n (pieceDelayR.data(), n, base);
        }
        spanSmoother.fill (pieceSpans.data(), n);

        const auto crossfading = delayChoice.isFading();
        readPitched (first, pieceDelayL.data(), pieceSpans.data(), tapPhases.data(), tapGains.data(), true, yL, n);
        readPitched (first, pieceDelayR.data(), pieceSpans.data(), tapPhases.data(), tapGains.data(), false, yR, n);
        if (crossfading)
        {
            // The old delay wanders and sweeps the same way, so the crossfade moves only the base.
            const auto offset = static_cast<float> (delayChoice.getPrevious() - delayChoice.getCurrent());
            for (const auto side : { 0, 1 })
            {
                const auto* delays = side == 0 ? pieceDelayL.data() : pieceDelayR.data();
                for (int i = 0; i < n; ++i)
                    fromDelays[static_cast<std::size_t> (i)] = std::clamp (delays[i] + offset, 1.0f, maxWanderingDelay);
                readPitched (first, fromDelays.data(), pieceSpans.data(), tapPhases.data(), tapGains.data(), side == 0, side == 0 ? fromLeft.data() : fromRight.data(), n);
            }
        }

        if (gliding)
        {
            if (crossfading)
                delayChoice.fill (fades.data(), n);
            widthAmount.fill (widths.data(), n);
            driftDepth.fill (depths.data(), n);
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<std::size_t> (i);
                const auto delayedL = crossfading ? fromLeft[k] + fades[k] * (yL[i] - fromLeft[k]) : yL[i];
                const auto delayedR = crossfading ? fromRight[k] + fades[k] * (yR[i] - fromRight[k]) : yR[i];
                const auto left = delayedL * (1.0f + depths[k] * swingL[i]);
                const auto right = delayedR * (1.0f + depths[k] * swingR[i]);
                const auto mid = (left + right) / 2.0f;
                const auto side = (left - right) / 2.0f * widths[k];
                out0[start + i] = mid + side;
                out1[start + i] = mid - side;
            }
            continue;
        }

        const auto depthV = Float4::broadcast (depth);
        const auto one = Float4::broadcast (1.0f), two = Float4::broadcast (2.0f), w = Float4::broadcast (width);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const auto left = Float4::load (yL + i) * (one + depthV * Float4::load (swingL + i));
            const auto right = Float4::load (yR + i) * (one + depthV * Float4::load (swingR + i));
            const auto mid = (left + right) / two;
            const auto side = (left - right) / two * w;
            (mid + side).store (out0 + start + i);
            (mid - side).store (out1 + start + i);
        }
        for (; i < n; ++i)
        {
            const auto left = yL[i] * (1.0f + depth * swingL[i]);
            const auto right = yR[i] * (1.0f + depth * swingR[i]);
            const auto mid = (left + right) / 2.0f;
            const auto side = (left - right) / 2.0f * width;
            out0[start + i] = mid + side;
            out1[start + i] = mid - side;
        }
    }
}

void DualVoiceDSP::readPitched (int first, const float* baseDelays, const float* spans, const float* phases, const float* gains, bool falling, float* out, int count) const noexcept
{
    using veltrane::simd::Float4;
    const auto length = lineLength();
    const auto mask = length - 1;
    const auto* history = line.data();
    // A delay of whole samples plus a fraction: the fraction weighs the sample one further back.
    const auto read = [history, mask] (int position, float delay) noexcept
    {
        const auto whole = static_cast<int> (delay);
        const auto fraction = delay - static_cast<float> (whole);
        const auto a = history[(position - whole) & mask];
        const auto b = history[(position - whole - 1) & mask];
        return a + fraction * (b - a);
    };
    // A falling delay plays higher: the left side's taps sweep from the far end of the span to
    // the base, the right side's from the base outwards; the second tap is half a span away.
    const auto sweepOf = [falling] (float phase) noexcept
    { return falling ? 1.0f - phase : phase; };
    const auto otherOf = [] (float sweep) noexcept
    { return sweep >= 0.5f ? sweep - 0.5f : sweep + 0.5f; };

    // Four samples at a time: where a tap's four delays share their whole part and the four
    // positions do not wrap, its samples are four neighbours of the doubled line.
    const auto half = Float4::broadcast (0.5f), one = Float4::broadcast (1.0f), zero = Float4::zero();
    const auto readFour = [&] (int i, Float4 delays) noexcept
    {
        const auto wholes = veltrane::simd::truncateToInteger (delays);
        const auto whole = veltrane::simd::lane0 (wholes);
        const auto position = (first + i) & mask;
        if (position <= mask - 3 && veltrane::simd::allSet (veltrane::simd::equal (wholes, Float4::broadcast (whole))))
        {
            const auto* newer = history + position + length - static_cast<int> (whole);
            const auto a = Float4::load (newer), b = Float4::load (newer - 1);
            return a + (delays - wholes) * (b - a);
        }
        alignas (16) float each[4];
        delays.store (each);
        return Float4::set (read (first + i, each[0]), read (first + i + 1, each[1]), read (first + i + 2, each[2]), read (first + i + 3, each[3]));
    };

    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto phase = Float4::load (phases + i);
        const auto sweep = falling ? one - phase : phase;
        const auto base = Float4::load (baseDelays + i), span = Float4::load (spans + i);
        // Most of the cycle one tap sounds alone; the other is not read then (and a gain of
        // exactly one or zero gives that tap's sample itself wherever it stands).
        const auto gain = Float4::load (gains + i);
        const auto alone = veltrane::simd::equal (gain, one), silent = veltrane::simd::equal (gain, zero);
        if (veltrane::simd::allSet (alone))
        {
            readFour (i, base + span * sweep).store (out + i);
            continue;
        }
        const auto other = veltrane::simd::select (veltrane::simd::lessThan (sweep, half), sweep + half, sweep - half);
        const auto trailing = readFour (i, base + span * other);
        if (veltrane::simd::allSet (silent))
        {
            trailing.store (out + i);
            continue;
        }
        const auto leading = readFour (i, base + span * sweep);
        const auto faded = veltrane::simd::select (silent, trailing, trailing + gain * (leading - trailing));
        veltrane::simd::select (alone, leading, faded).store (out + i);
    }
    for (; i < count; ++i)
    {
        const auto sweep = sweepOf (phases[i]);
        const auto leading = read (first + i, baseDelays[i] + spans[i] * sweep);
        const auto trailing = read (first + i, baseDelays[i] + spans[i] * otherOf (sweep));
        out[i] = gains[i] == 1.0f ? leading : (gains[i] == 0.0f ? trailing : trailing + gains[i] * (leading - trailing));
    }
}

namespace
{
/** The drift's swing at one of its points: the phase in turns from the clock alone; x runs from 1
    to -1 over a turn and 4 x (1 - |x|) meets the sine at every quarter turn. */
float swingPoint (std::uint64_t point, bool left, double sampleRate) noexcept
{
    const auto hz = left ? 0.8 : 0.8 * 1.03;
    auto turns = static_cast<double> (point) * hz / sampleRate + (left ? 0.0 : 0.5);
    turns -= static_cast<double> (static_cast<std::int64_t> (turns)); // positive: its whole turns
    const auto x = 1.0 - 2.0 * turns;
    return static_cast<float> (4.0 * x * (1.0 - std::abs (x)));
}
} // namespace

float DualVoiceDSP::driftSwing (std::uint64_t sample, bool left, double sampleRate) noexcept
{
    const auto first = sample / driftStep * driftStep;
    const auto a = swingPoint (first, left, sampleRate), b = swingPoint (first + driftStep, left, sampleRate);
    return a + (b - a) * (static_cast<float> (static_cast<int> (sample - first)) * (1.0f / static_cast<float> (driftStep)));
}

void DualVoiceDSP::fillDrift (bool left, float* swing, int count) const noexcept
{
    // The same values as driftSwing, with each stretch's two points worked out once.
    const auto step = static_cast<std::uint64_t> (driftStep);
    for (int i = 0; i < count;)
    {
        const auto sample = driftClock + static_cast<std::uint64_t> (i) + 1;
        const auto first = sample / step * step;
        const auto a = swingPoint (first, left, sampleRate);
        const auto rise = swingPoint (first + step, left, sampleRate) - a;
        const auto offset = static_cast<int> (sample - first);
        const auto run = std::min (count - i, driftStep - offset);
        // Four at a time, each lane computing what one sample alone would.
        using veltrane::simd::Float4;
        const auto scale = 1.0f / static_cast<float> (driftStep);
        const auto start = Float4::broadcast (a), slope = Float4::broadcast (rise), step4 = Float4::broadcast (scale);
        // The positions are whole numbers far below 2^24, so stepping them by four is exact.
        auto position = Float4::broadcast (static_cast<float> (offset)) + Float4::set (0.0f, 1.0f, 2.0f, 3.0f);
        const auto four = Float4::broadcast (4.0f);
        int k = 0;
        for (; k + 4 <= run; k += 4)
        {
            (start + slope * (position * step4)).store (swing + i + k);
            position = position + four;
        }
        for (; k < run; ++k)
            swing[i + k] = a + rise * (static_cast<float> (offset + k) * scale);
        i += run;
    }
}

void DualVoiceDSP::wanderingDelays (veltrane::SmoothRandom& wander, double rateHz, float baseDelay, float wanderSamples, float maxDelay, float* delays, int count) noexcept
{
    // The curve is slow: taken at both ends of the piece and joined by a straight line.
    const auto start = wander.value();
    wander.advance (rateHz * count / sampleRate);
    const auto step = (wander.value() - start) / static_cast<float> (count);
    for (int i = 0; i < count; ++i)
        delays[i] = juce::jlimit (1.0f, maxDelay, baseDelay + wanderSamples * (start + step * static_cast<float> (i + 1)));
}
