#include "DelayEngine.h"

#include "BiquadDesigns.h"
#include "NoteDivisions.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr float toneQ = 0.707f;
} // namespace

float DelayEngine::duckReleaseFor (double rate) noexcept
{
    // The same release time at every rate: 0.999 per sample at 48 kHz is a time constant of
    // 1000 samples there, about 20.8 ms.
    if (rate == duckReleaseReferenceRate || rate <= 0.0)
        return duckReleaseAtReferenceRate;
    return static_cast<float> (std::pow (static_cast<double> (duckReleaseAtReferenceRate), duckReleaseReferenceRate / rate));
}

void DelayEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    duckRelease = duckReleaseFor (newSampleRate);
    const auto glide = veltrane::LinearSmoother::samplesFor (glideSeconds, newSampleRate);
    for (auto* smoother : { &baseFeedback, &toneHz, &echoWidthAmount, &duckingAmount })
        smoother->setRampLength (glide);
    lineDelays.setFadeLength (glide);
    pingPongFade.setFadeLength (glide);
    snapPending = true;
    // Two seconds plus one sample; at least two samples so a delay of one sample always fits.
    maxDelaySamples = std::max (2, static_cast<int> (maxDelayMs * newSampleRate / 1000.0) + 1);

    delayLineL.assign (static_cast<std::size_t> (maxDelaySamples), 0.0f);
    delayLineR.assign (static_cast<std::size_t> (maxDelaySamples), 0.0f);
    writePosL = writePosR = 0;
    spreadLine.assign (static_cast<std::size_t> (std::max (1, static_cast<int> (std::lround (spreadDelayMs * newSampleRate / 1000.0)))), 0.0f);
    spreadPosition = 0;
    spreadEmpty = true;

    toneStates[0][0].reset();
    toneStates[0][1].reset();
    setToneCutoff (5000.0f);

    shifter.prepare (newSampleRate);
    reverseRan = tapsRan = shimmerRan = false;
}

void DelayEngine::reset() noexcept
{
    std::fill (delayLineL.begin(), delayLineL.end(), 0.0f);
    std::fill (delayLineR.begin(), delayLineR.end(), 0.0f);
    writePosL = writePosR = 0;
    std::fill (spreadLine.begin(), spreadLine.end(), 0.0f);
    spreadPosition = 0;
    spreadEmpty = true;
    duckEnvelope = 0.0f;
    toneStates[0][0].reset();
    toneStates[0][1].reset();
    shifter.reset();
    reverseRan = tapsRan = shimmerRan = false;
    snapPending = true;
}

int DelayEngine::reverseSegment (int delaySamples) const noexcept
{
    // A head reads up to two segments back, so a segment is at most half the line.
    return std::clamp (delaySamples, 2, std::max (2, (maxDelaySamples - 2) / 2));
}

float DelayEngine::delayTimeMs (const Settings& settings) noexcept
{
    if (! settings.sync || ! settings.hostBpm.has_value() || ! (*settings.hostBpm > 0.0))
        return settings.timeMs;

    const auto index = static_cast<std::size_t> (std::clamp (settings.division, 0, static_cast<int> (veltrane::divFactors.size()) - 1));
    const auto synced = static_cast<float> (static_cast<double> (veltrane::divFactors[index]) * 60000.0 / *settings.hostBpm);
    return std::clamp (synced, syncedMinMs, syncedMaxMs);
}

float DelayEngine::feedbackAmount (const Settings& settings) noexcept
{
    auto fb = settings.feedback + 0.6f * (settings.feedbackZ - 0.5f);
    if (settings.motion.end.target == veltrane::MotionTarget::delayFeedback)
        fb += 0.2f * settings.motion.end.value;
    return std::clamp (fb, 0.0f, maxFeedback);
}

float DelayEngine::toneCutoffHz (const Settings& settings) noexcept
{
    const auto x = (1.4f * settings.toneY + 0.3f) * settings.tone;
    return x < 0.0f ? 1200.0f : 1200.0f + 10800.0f * std::min (1.0f, x);
}

float DelayEngine::echoWidth (const Settings& settings) noexcept
{
    return std::clamp ((1.4f * settings.widthX + 0.3f) * settings.width, 0.0f, 1.0f);
}

int DelayEngine::delayInSamples (float timeMs) const noexcept
{
    const auto samples = static_cast<double> (timeMs) * sampleRate / 1000.0;
    const auto upper = static_cast<double> (maxDelaySamples - 1);
    return static_cast<int> (std::clamp (samples, 1.0, upper));
}

void DelayEngine::setToneCutoff (float cutoffHz) noexcept
{
    // Kept below Nyquist: at low sample rates the upper cutoffs would make the design unstable.
    const auto safeCutoff = std::min (cutoffHz, static_cast<float> (0.45 * sampleRate));
    toneCoefficients[0] = veltrane::designs::lowPass (sampleRate, safeCutoff, toneQ);
}

void DelayEngine::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    if (left == nullptr || numSamples <= 0 || delayLineL.empty() || delayLineR.empty())
        return;

    const auto timeMs = delayTimeMs (settings);
    const auto newDelayL = delayInSamples (timeMs);
    const auto newDelayR = newDelayL;
    const auto feedbackBeforeMotion = settings.feedback + 0.6f * (settings.feedbackZ - 0.5f);
    const auto cutoff = toneCutoffHz (settings);
    const auto width = echoWidth (settings);
    // Reverse, multi-tap and shimmer reading take each block's settings as they come; the
    // glides belong to the plain echo.
    const auto readsInModes = settings.reverse || settings.mode == multiTapMode || settings.mode == shimmerEchoMode;

    if (snapPending || readsInModes)
    {
        baseFeedback.snapTo (feedbackBeforeMotion);
        toneHz.snapTo (cutoff);
        echoWidthAmount.snapTo (width);
        duckingAmount.snapTo (settings.ducking);
        pingPongFade.snap (settings.pingPong);
        lineDelays.snapTo ({ newDelayL, newDelayR });
        snapPending = false;
    }
    else
    {
        baseFeedback.setTarget (feedbackBeforeMotion);
        toneHz.setTarget (cutoff);
        echoWidthAmount.setTarget (width);
        duckingAmount.setTarget (settings.ducking);
        pingPongFade.setOn (settings.pingPong);

        // A new time crossfades from the old read position; a further change waits for it.
        lineDelays.moveTo ({ newDelayL, newDelayR });
    }

    const auto gliding = baseFeedback.isRamping() || toneHz.isRamping() || echoWidthAmount.isRamping() || duckingAmount.isRamping()
                         || lineDelays.isFading() || pingPongFade.isMoving();
    if (gliding)
    {
        processGliding (left, right, numSamples, settings);
        return;
    }

    // The motion alone moves only the feedback: the steady stretches, with it sample by sample.
    const auto feedbackMoves = ! settings.motion.isSteadyFor (veltrane::MotionTarget::delayFeedback);

    setToneCutoff (cutoff);

    BlockValues values;
    values.feedback = feedbackAmount (settings);
    values.width = width;
    values.ducking = settings.ducking;
    values.pingPong = settings.pingPong;
    values.delayL = lineDelays.getCurrent().left;
    values.delayR = lineDelays.getCurrent().right;

    if (readsInModes)
    {
        processModes (left, right, numSamples, values, settings);
        return;
    }
    reverseRan = tapsRan = shimmerRan = false;

    // Stretches in which no line position wraps and no read reaches a sample written in the
    // same stretch: the reads of a stretch are then all of older data, so reading the whole
    // stretch first, filtering it, and writing it afterwards computes what one sample at a
    // time would.
    for (int done = 0; done < numSamples;)
    {
        const auto readL = writePosL >= values.delayL ? writePosL - values.delayL : writePosL - values.delayL + maxDelaySamples;
        const auto readR = writePosR >= values.delayR ? writePosR - values.delayR : writePosR - values.delayR + maxDelaySamples;
        const auto length = std::min ({ numSamples - done, maxStretch, values.delayL, values.delayR, maxDelaySamples - writePosL, maxDelaySamples - writePosR, maxDelaySamples - readL, maxDelaySamples - readR });

        std::copy_n (delayLineL.data() + readL, length, echoL.data());
        std::copy_n (delayLineR.data() + readR, length, echoR.data());
        if (feedbackMoves)
            fillFeedback (stretchFeedback.data(), done, length, numSamples, feedbackBeforeMotion, settings);
        processStretch (left + done, right != nullptr ? right + done : nullptr, length, values, feedbackMoves ? stretchFeedback.data() : nullptr);

        if ((writePosL += length) >= maxDelaySamples)
            writePosL = 0;
        if ((writePosR += length) >= maxDelaySamples)
            writePosR = 0;
        done += length;
    }
}

void DelayEngine::processGliding (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    const auto readPosition = [this] (int writePos, int delay)
    { return writePos >= delay ? writePos - delay : writePos - delay + maxDelaySamples; };

    for (int done = 0; done < numSamples;)
    {
        // As in a steady block, but in short steps, and with both read positions of a time
        // crossfade inside the stretch.
        const auto crossfading = lineDelays.isFading();
        const auto& delays = lineDelays.getCurrent();
        const auto& oldDelays = lineDelays.getPrevious();
        const auto readL = readPosition (writePosL, delays.left), readR = readPosition (writePosR, delays.right);
        const auto oldL = readPosition (writePosL, oldDelays.left), oldR = readPosition (writePosR, oldDelays.right);
        auto length = std::min ({ numSamples - done, static_cast<int> (controlStep), delays.left, delays.right, maxDelaySamples - writePosL, maxDelaySamples - writePosR, maxDelaySamples - readL, maxDelaySamples - readR });
        if (crossfading)
            length = std::min ({ length, oldDelays.left, oldDelays.right, maxDelaySamples - oldL, maxDelaySamples - oldR });

        std::copy_n (delayLineL.data() + readL, length, echoL.data());
        std::copy_n (delayLineR.data() + readR, length, echoR.data());
        if (crossfading)
        {
            std::copy_n (delayLineL.data() + oldL, length, fromL.data());
            std::copy_n (delayLineR.data() + oldR, length, fromR.data());
            lineDelays.fill (fadeValues.data(), length);
            for (int i = 0; i < length; ++i)
            {
                const auto k = static_cast<std::size_t> (i);
                echoL[k] = fromL[k] + fadeValues[k] * (echoL[k] - fromL[k]);
                echoR[k] = fromR[k] + fadeValues[k] * (echoR[k] - fromR[k]);
            }
        }

        // The tone filter takes the cutoff of the step's last sample.
        toneHz.skip (length);
        setToneCutoff (toneHz.isRamping() ? toneHz.getCurrent() : toneCutoffHz (settings));

        if (baseFeedback.isRamping())
        {
            baseFeedback.fill (feedbackValues.data(), length);
            const auto start = settings.motion.startValueFor (veltrane::MotionTarget::delayFeedback);
            const auto step = (settings.motion.endValueFor (veltrane::MotionTarget::delayFeedback) - start) / static_cast<float> (numSamples);
            for (int i = 0; i < length; ++i)
            {
                const auto motion = start + step * static_cast<float> (done + i + 1);
                feedbackValues[static_cast<std::size_t> (i)] = std::clamp (feedbackValues[static_cast<std::size_t> (i)] + 0.2f * motion, 0.0f, maxFeedback);
            }
        }
        else
        {
            fillFeedback (feedbackValues.data(), done, length, numSamples, baseFeedback.getTarget(), settings);
        }
        echoWidthAmount.fill (widthValues.data(), length);
        duckingAmount.fill (duckingValues.data(), length);
        pingPongFade.fill (routeValues.data(), length);

        processGlidingStretch (left + done, right != nullptr ? right + done : nullptr, length);

        if ((writePosL += length) >= maxDelaySamples)
            writePosL = 0;
        if ((writePosR += length) >= maxDelaySamples)
            writePosR = 0;
        done += length;
    }
}

void DelayEngine::processGlidingStretch (float* left, float* right, int numSamples) noexcept
{
    auto* eL = echoL.data();
    auto* eR = echoR.data();
    veltrane::processStereoCascade (eL, eR, numSamples, toneCoefficients, toneStates);

    spreadEchoes (numSamples, routeValues.data());

    const auto* inR = right != nullptr ? right : left;
    auto* lineL = delayLineL.data() + writePosL;
    auto* lineR = delayLineR.data() + writePosR;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto k = static_cast<std::size_t> (i);
        auto g = 1.0f;
        if (const auto ducking = duckingValues[k]; ducking > 0.001f)
        {
            duckEnvelope = std::max (duckRelease * duckEnvelope, std::max (std::abs (left[i]), std::abs (inR[i])));
            g = 1.0f - ducking * std::min (4.0f * duckEnvelope, 1.0f);
        }

        // Ping-pong feeds the left line the input summed to mono and each line the other's echo;
        // its switch crossfades the routing.
        const auto route = routeValues[k];
        const auto sourceL = eL[i] + route * (eR[i] - eL[i]);
        const auto sourceR = eR[i] + route * (eL[i] - eR[i]);
        const auto inL = left[i], inRs = inR[i];
        lineL[i] = inL + route * (0.5f * (inL + inRs) - inL) + sourceL * feedbackValues[k] * g;
        lineR[i] = inRs * (1.0f - route) + sourceR * feedbackValues[k] * g;

        const auto mid = (eL[i] + eR[i]) * 0.5f;
        const auto side = ((eL[i] - eR[i]) * 0.5f + spread[k]) * widthValues[k];
        left[i] = inL + (mid + side);
        if (right != nullptr)
            right[i] = inRs + (mid - side);
    }
}

void DelayEngine::fillFeedback (float* feedback, int first, int count, int numSamples, float base, const Settings& settings) const noexcept
{
    const auto start = settings.motion.startValueFor (veltrane::MotionTarget::delayFeedback);
    const auto step = (settings.motion.endValueFor (veltrane::MotionTarget::delayFeedback) - start) / static_cast<float> (numSamples);
    // Four at a time, each lane computing what the single-sample loop below computes.
    using veltrane::simd::Float4;
    const auto baseV = Float4::broadcast (base), scale = Float4::broadcast (0.2f), startV = Float4::broadcast (start), stepV = Float4::broadcast (step);
    const auto low = Float4::zero(), high = Float4::broadcast (maxFeedback);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto index = static_cast<float> (first + i + 1);
        const auto indices = Float4::set (index, index + 1.0f, index + 2.0f, index + 3.0f);
        veltrane::simd::min (veltrane::simd::max (baseV + scale * (startV + stepV * indices), low), high).store (feedback + i);
    }
    for (; i < count; ++i)
        feedback[i] = std::clamp (base + 0.2f * (start + step * static_cast<float> (first + i + 1)), 0.0f, maxFeedback);
}

void DelayEngine::processStretch (float* left, float* right, int numSamples, const BlockValues& values, const float* feedbackPerSample) noexcept
{
    using veltrane::simd::Float4;

    auto* eL = echoL.data();
    auto* eR = echoR.data();
    veltrane::processStereoCascade (eL, eR, numSamples, toneCoefficients, toneStates);
    // Ping-pong's echoes are not spread: the all-pass rests, emptied, until ping-pong goes off
    // (so it then starts from silence, not from echoes it heard long before).
    if (values.pingPong)
    {
        if (! spreadEmpty)
            std::fill (spreadLine.begin(), spreadLine.end(), 0.0f);
        spreadEmpty = true;
    }
    else
    {
        spreadEchoes (numSamples, nullptr);
    }
    const auto* spreadOf = spread.data();

    const auto* inR = right != nullptr ? right : left;
    auto* g = duckGain.data();
    if (values.ducking > 0.001f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            duckEnvelope = std::max (duckRelease * duckEnvelope, std::max (std::abs (left[i]), std::abs (inR[i])));
            g[i] = 1.0f - values.ducking * std::min (4.0f * duckEnvelope, 1.0f);
        }
    }
    else
    {
        std::fill_n (g, numSamples, 1.0f);
    }

    // With ping-pong the left line takes the input summed to mono and each line the other's echo:
    // echoes one delay time apart, left, right, left...
    const auto* sourceL = values.pingPong ? eR : eL;
    const auto* sourceR = values.pingPong ? eL : eR;
    auto* lineL = delayLineL.data() + writePosL;
    auto* lineR = delayLineR.data() + writePosR;

    const auto fb = Float4::broadcast (values.feedback), width = Float4::broadcast (values.width), half = Float4::broadcast (0.5f);
    // The routing is chosen once for the stretch, not per sample.
    const auto run = [&] (auto pingPong, int& i)
    {
        for (; i + 4 <= numSamples; i += 4)
        {
            const auto inL = Float4::load (left + i), inRv = Float4::load (inR + i), gain = Float4::load (g + i);
            const auto feedback = feedbackPerSample != nullptr ? Float4::load (feedbackPerSample + i) : fb;
            if constexpr (decltype (pingPong)::value)
            {
                ((inL + inRv) * half + Float4::load (sourceL + i) * feedback * gain).store (lineL + i);
                (Float4::load (sourceR + i) * feedback * gain).store (lineR + i);
            }
            else
            {
                (inL + Float4::load (sourceL + i) * feedback * gain).store (lineL + i);
                (inRv + Float4::load (sourceR + i) * feedback * gain).store (lineR + i);
            }

            const auto l = Float4::load (eL + i), r = Float4::load (eR + i);
            const auto mid = (l + r) * half;
            const auto spreadPart = decltype (pingPong)::value ? Float4::zero() : Float4::load (spreadOf + i);
            const auto side = ((l - r) * half + spreadPart) * width;
            (inL + (mid + side)).store (left + i);
            if (right != nullptr)
                (inRv + (mid - side)).store (right + i);
        }
    };
    int i = 0;
    if (values.pingPong)
        run (std::true_type {}, i);
    else
        run (std::false_type {}, i);
    for (; i < numSamples; ++i)
    {
        const auto inL = left[i], inRs = inR[i];
        const auto feedback = feedbackPerSample != nullptr ? feedbackPerSample[i] : values.feedback;
        lineL[i] = (values.pingPong ? 0.5f * (inL + inRs) : inL) + sourceL[i] * feedback * g[i];
        lineR[i] = (values.pingPong ? 0.0f : inRs) + sourceR[i] * feedback * g[i];

        const auto mid = (eL[i] + eR[i]) * 0.5f;
        const auto side = ((eL[i] - eR[i]) * 0.5f + (values.pingPong ? 0.0f : spreadOf[i])) * values.width;
        left[i] = inL + (mid + side);
        if (right != nullptr)
            right[i] = inRs + (mid - side);
    }
}

void DelayEngine::readReversed (const std::vector<float>& line, int writePos, int segment, int counter, float* out, int count) noexcept
{
    // Head a, `counter` samples into its segment, plays the segment before it backwards: it
    // reads 2 x counter + 1 samples behind the write. Head b is half a segment further on.
    // Their triangle fades are 0 where a head jumps and add up to 1.
    const auto length = static_cast<int> (line.size());
    const auto half = segment / 2;
    const auto scale = 2.0f / static_cast<float> (segment);
    for (int i = 0; i < count; ++i)
    {
        const auto a = counter + i;
        const auto b = a + half < segment ? a + half : a + half - segment;
        auto readA = writePos + i - 1 - 2 * a;
        auto readB = writePos + i - 1 - 2 * b;
        while (readA < 0)
            readA += length;
        while (readB < 0)
            readB += length;
        const auto gainA = 1.0f - std::abs (scale * static_cast<float> (a) - 1.0f);
        out[i] = gainA * line[static_cast<std::size_t> (readA)] + (1.0f - gainA) * line[static_cast<std::size_t> (readB)];
    }
}

void DelayEngine::processModes (float* left, float* right, int numSamples, const BlockValues& values, const Settings& settings) noexcept
{
    const auto reverse = settings.reverse;
    const auto taps = settings.mode == multiTapMode;
    const auto shimmer = settings.mode == shimmerEchoMode;

    // A way of reading that starts now starts without the memory of its last time.
    if (reverse && ! reverseRan)
        reverseCounterL = reverseCounterR = 0;
    if (taps && ! tapsRan)
        for (auto& state : tapToneStates[0])
            state.reset();
    if (shimmer && ! shimmerRan)
        shifter.reset();
    reverseRan = reverse;
    tapsRan = taps;
    shimmerRan = shimmer;

    const auto segmentL = reverseSegment (values.delayL), segmentR = reverseSegment (values.delayR);
    reverseCounterL %= segmentL;
    reverseCounterR %= segmentR;
    const std::array<int, 2> tapDelaysL { std::max (1, static_cast<int> (static_cast<float> (values.delayL) * tapPositions[0])), std::max (1, static_cast<int> (static_cast<float> (values.delayL) * tapPositions[1])) };
    const std::array<int, 2> tapDelaysR { std::max (1, static_cast<int> (static_cast<float> (values.delayR) * tapPositions[0])), std::max (1, static_cast<int> (static_cast<float> (values.delayR) * tapPositions[1])) };

    const auto wrapped = [this] (int index)
    { return index < 0 ? index + maxDelaySamples : index; };

    for (int done = 0; done < numSamples;)
    {
        // As on the plain path, every read of a stretch is of data written before it: the
        // plain heads are at least a stretch behind, the reverse heads read the segment before
        // their own (so a stretch ends where a segment does), the taps are at least a stretch
        // behind.
        auto length = std::min ({ numSamples - done, maxStretch, maxDelaySamples - writePosL, maxDelaySamples - writePosR });
        if (reverse)
        {
            const auto halfL = segmentL / 2, halfR = segmentR / 2;
            const auto bL = (reverseCounterL + halfL) % segmentL, bR = (reverseCounterR + halfR) % segmentR;
            length = std::min ({ length, segmentL - reverseCounterL, segmentL - bL, segmentR - reverseCounterR, segmentR - bR });
        }
        else
        {
            const auto readL = wrapped (writePosL - values.delayL), readR = wrapped (writePosR - values.delayR);
            length = std::min ({ length, values.delayL, values.delayR, maxDelaySamples - readL, maxDelaySamples - readR });
        }
        if (taps)
            length = std::min ({ length, tapDelaysL[0], tapDelaysR[0] });

        if (reverse)
        {
            readReversed (delayLineL, writePosL, segmentL, reverseCounterL, echoL.data(), length);
            readReversed (delayLineR, writePosR, segmentR, reverseCounterR, echoR.data(), length);
            if ((reverseCounterL += length) >= segmentL)
                reverseCounterL -= segmentL;
            if ((reverseCounterR += length) >= segmentR)
                reverseCounterR -= segmentR;
        }
        else
        {
            const auto readL = wrapped (writePosL - values.delayL), readR = wrapped (writePosR - values.delayR);
            std::copy_n (delayLineL.data() + readL, length, echoL.data());
            std::copy_n (delayLineR.data() + readR, length, echoR.data());
        }

        if (taps)
        {
            for (int i = 0; i < length; ++i)
            {
                auto l = 0.0f, r = 0.0f;
                for (std::size_t k = 0; k < tapDelaysL.size(); ++k)
                {
                    l += tapLevels[k] * delayLineL[static_cast<std::size_t> (wrapped (writePosL + i - tapDelaysL[k]))];
                    r += tapLevels[k] * delayLineR[static_cast<std::size_t> (wrapped (writePosR + i - tapDelaysR[k]))];
                }
                tapL[static_cast<std::size_t> (i)] = l;
                tapR[static_cast<std::size_t> (i)] = r;
            }
        }

        if (shimmer)
            shifter.process (echoL.data(), echoR.data(), length);

        // The taps are added to the bus after the echoes, from the input as it came in.
        processStretch (left + done, right != nullptr ? right + done : nullptr, length, values);
        if (taps)
            addTaps (left + done, right != nullptr ? right + done : nullptr, length, values.width);

        if ((writePosL += length) >= maxDelaySamples)
            writePosL = 0;
        if ((writePosR += length) >= maxDelaySamples)
            writePosR = 0;
        done += length;
    }
}

void DelayEngine::spreadEchoes (int numSamples, const float* route) noexcept
{
    // A Schroeder all-pass: a flat response whose phase differs at every frequency, so the
    // copy is heard as width, not as an echo or a colour. Runs up to the line's end at a time.
    const auto length = static_cast<int> (spreadLine.size());
    auto* line = spreadLine.data();
    spreadEmpty = false;
    for (int done = 0; done < numSamples;)
    {
        const auto run = std::min (numSamples - done, length - spreadPosition);
        auto* stage = line + spreadPosition;
        for (int i = 0; i < run; ++i)
        {
            const auto k = static_cast<std::size_t> (done + i);
            const auto delayed = stage[i];
            const auto fed = (echoL[k] + echoR[k]) * 0.5f + spreadGain * delayed;
            stage[i] = fed;
            spread[k] = (delayed - spreadGain * fed) * spreadLevel;
        }
        if (route != nullptr)
            for (int i = 0; i < run; ++i)
                spread[static_cast<std::size_t> (done + i)] *= 1.0f - route[done + i];
        done += run;
        spreadPosition = spreadPosition + run == length ? 0 : spreadPosition + run;
    }
}

void DelayEngine::addTaps (float* left, float* right, int numSamples, float width) noexcept
{
    veltrane::processStereoCascade (tapL.data(), tapR.data(), numSamples, toneCoefficients, tapToneStates);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto mid = (tapL[static_cast<std::size_t> (i)] + tapR[static_cast<std::size_t> (i)]) * 0.5f;
        const auto side = (tapL[static_cast<std::size_t> (i)] - tapR[static_cast<std::size_t> (i)]) * 0.5f * width;
        left[i] += mid + side;
        if (right != nullptr)
            right[i] += mid - side;
    }
}
