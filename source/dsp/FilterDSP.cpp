/*
 * Runs a multimode filter in place over the main buffer and, on request, over a wet bus. `process`
 * either describes the whole block with one Frame (nothing glides, no envelope sweep) or hands off
 * to `processPieces`, which cuts the block into short pieces and records a Frame (length, design
 * frequency, resonance, drive) for each. `processSeries` replays those recorded frames over the
 * wet bus with lane 1's states, so it must follow `process` in the same block. Both lanes share
 * one set of coefficients per type, recomputed from each frame just before use. `prepare` sizes
 * the frame list and the saved fade gains to the block size, and the constructor calls it.
 */
#include "FilterDSP.h"

#include "BiquadDesigns.h"
#include "FastMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace
{
using veltrane::BiquadCoefficients;

// Clears both channel states of every section in the array, leaving the coefficients alone.
template <std::size_t N>
void resetStates (std::array<FilterDSP::SectionState, N>& states) noexcept
{
    for (auto& section : states)
        for (auto& channel : section)
            channel.reset();
}

/** Runs sections in series over channels 0 and 1 (or 0 alone); the states are then flushed
    near zero as the framework's filters flush them after every block. */
template <std::size_t N>
void runSections (float* left, float* right, int numSamples, const std::array<BiquadCoefficients, N>& coefficients, std::array<FilterDSP::SectionState, N>& states) noexcept
{
    // A null right channel runs the mono cascade on channel slot 0 of each section's state, so
    // slot 1 keeps whatever it held.
    if (right != nullptr)
        veltrane::processStereoCascade (left, right, numSamples, coefficients, states);
    else
        veltrane::processMonoCascade (left, numSamples, coefficients, states, 0);

    // Only the slots just used are snapped; slot 1 is left alone in mono.
    for (auto& section : states)
    {
        section[0].snapToZero();
        if (right != nullptr)
            section[1].snapToZero();
    }
}
} // namespace

// The member defaults (44100 Hz, 512 samples) stand in for the host's values until a real
// `prepare`.
FilterDSP::FilterDSP()
{
    // Sections must exist before the first block even if a host skips preparation.
    prepare (sampleRate, blockSize);
}

void FilterDSP::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    // The section states hold two channels, so the filtered channel count is fixed at two whatever
    // the host reports.
    channelCount = 2;

    // Every section starts from a 1 kHz low-pass until its type first plays.
    const auto initial = veltrane::designs::lowPass (sampleRate > 0.0 ? sampleRate : 44100.0, 1000.0f, 0.7071f);
    for (auto* coefficients : { &lowPassCoefficients, &highPassCoefficients, &bandPassCoefficients, &notchCoefficients })
        (*coefficients)[0] = initial;

    for (auto& lane : lanes)
        lane.combFilter.prepare (sampleRate);
    follower.prepare (sampleRate);
    // One frame per controlStep samples plus two spare: for 512 samples that is 512 / 8 + 2 = 66
    // frames. Larger blocks still fit because processPieces widens its pieces to the frame count.
    frames.assign (static_cast<std::size_t> (std::max (1, newBlockSize) / controlStep + 2), Frame {});
    // One saved gain per sample; a block longer than this keeps no gains, and its series pass
    // falls back to the block's type alone.
    typeFadeGains.assign (static_cast<std::size_t> (std::max (1, newBlockSize)), 0.0f);
    frameCount = 0;

    // The standard glide length in samples for glideSeconds; longer cutoff jumps stretch it per
    // change in process.
    const auto glide = veltrane::LinearSmoother::samplesFor (glideSeconds, sampleRate);
    glideSamples = glide;
    for (auto* smoother : { &logCutoff, &logResonance, &drive })
        smoother->setRampLength (glide);
    typeChoice.setFadeLength (glide);

    // reset also sets snapPending, so the first block after a prepare jumps straight to its
    // settings.
    reset();
}

void FilterDSP::Lane::reset() noexcept
{
    resetStates (lowPass);
    resetStates (highPass);
    resetStates (bandPass);
    resetStates (notch);
    combFilter.reset();
    formantFilter.reset();
}

void FilterDSP::reset() noexcept
{
    for (auto& lane : lanes)
        lane.reset();
    follower.reset();
    envelope = 0.0f;
    // Forgetting that series ran makes the next series block clear lane 1 again before using it.
    seriesRan = false;
    snapPending = true;
}

float FilterDSP::modulatedCutoff (float cutoffHz, float motionValue, veltrane::MotionTarget motionTarget) noexcept
{
    // Only the filter target is moved and clamped; any other target returns the cutoff untouched,
    // even outside 80 to 18000 Hz.
    if (motionTarget != veltrane::MotionTarget::filter)
        return cutoffHz;

    // Example: 1000 Hz with motion 0.5 gives 1000 x 1.2 = 1200 Hz; 100 Hz with motion -1 gives 60
    // Hz, held at 80.
    const auto fc = cutoffHz * (1.0f + 0.4f * motionValue);
    if (fc < 80.0f)
        return 80.0f;
    return fc > 18000.0f ? 18000.0f : fc;
}

float FilterDSP::envelopeCutoff (float cutoffHz, float envAmount, float normalisedLevel) noexcept
{
    // Octaves moved = 4 x amount x level. Example: 500 Hz, amount 0.5, level 1 gives 500 x 2^2 =
    // 2000 Hz; amount -1 at level 0.5 gives 500 x 2^-2 = 125 Hz.
    return cutoffHz * std::exp2 (sweepOctaves * std::clamp (envAmount, -1.0f, 1.0f) * std::clamp (normalisedLevel, 0.0f, 1.0f));
}

float FilterDSP::designFrequency (float cutoffHz, double sampleRate) noexcept
{
    if (cutoffHz < 20.0f)
        return 20.0f;
    // At 44100 Hz the ceiling is 0.49 x 44100 = 21609 Hz, which keeps the design below Nyquist.
    return juce::jmin (cutoffHz, static_cast<float> (0.49 * sampleRate));
}

float FilterDSP::limitedQ (float resonance) noexcept
{
    // Q is held to 0.1 through 18 before any design uses it.
    if (resonance < 0.1f)
        return 0.1f;
    return juce::jmin (resonance, 18.0f);
}

float FilterDSP::driveSample (float sample, float drive) noexcept
{
    // Drive 0 gives d = 1, so the curve is plain tanh, not the untouched signal; callers therefore
    // skip it at or below 0.001. Drive 1 gives d = 9, and the output never exceeds 1/9 in
    // magnitude.
    const auto d = 1.0f + 8.0f * drive;
    return veltrane::fastmath::tanh (d * sample) / d;
}

void FilterDSP::process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, const veltrane::MotionSpan& motion) noexcept
{
    // Turning off clears the series flags so processSeries and runsSeries stay idle; the filter
    // states are not cleared.
    if (! settings.enabled || sampleRate <= 0.0)
    {
        seriesThisBlock = false;
        seriesRan = false;
        return;
    }

    if (snapPending)
    {
        // log2 of at least 1 Hz keeps a zero or negative cutoff from producing minus infinity or
        // NaN.
        logCutoff.snapTo (std::log2 (std::max (settings.cutoffHz, 1.0f)));
        logResonance.snapTo (std::log2 (limitedQ (settings.resonance)));
        drive.snapTo (settings.drive);
        typeChoice.snapTo (settings.type);
        snapPending = false;
    }
    else
    {
        // A long jump glides at a limited speed: across the whole range in a quarter second, so
        // no step of the coefficients on the way changes the sound by much. A resonance
        // change that comes with it glides as long, so the two move together.
        const auto newLogCutoff = std::log2 (std::max (settings.cutoffHz, 1.0f));
        // The ramp length is only recomputed when the target moves; a jump made mid-glide is
        // measured from where the cutoff is now.
        if (newLogCutoff != logCutoff.getTarget())
        {
            const auto octaves = std::abs (newLogCutoff - logCutoff.getCurrent());
            // Example: 100 Hz to 12800 Hz is 7 octaves; 7 / 40 = 0.175 s, longer than 0.02 s, so
            // the glide takes 0.175 s.
            const auto length = std::max (glideSamples, veltrane::LinearSmoother::samplesFor (static_cast<double> (octaves) / maxGlideOctavesPerSecond, sampleRate));
            logCutoff.setRampLength (length);
            logResonance.setRampLength (length);
        }
        else
        {
            // A resonance change with no cutoff change glides for the standard length.
            logResonance.setRampLength (glideSamples);
        }
        logCutoff.setTarget (newLogCutoff);
        logResonance.setTarget (std::log2 (limitedQ (settings.resonance)));
        drive.setTarget (settings.drive);

        // A new type fades in over the old one; a further change waits for the fade to end.
        if (typeChoice.moveTo (settings.type))
            resetType (settings.type);
    }

    // blockType is the type at the start of the block; runPiece filters with it in both the main
    // and the wet pass.
    blockType = typeChoice.getCurrent();
    seriesThisBlock = settings.series;
    if (! seriesThisBlock)
        seriesRan = false;

    const auto numChannels = buffer.getNumChannels();
    frameCount = 0;
    typeFadedThisBlock = false;

    // Motion that is not steady over the block counts as gliding, so the cutoff follows it piece
    // by piece.
    const auto gliding = logCutoff.isRamping() || logResonance.isRamping() || drive.isRamping() || typeChoice.isFading()
                         || ! motion.isSteadyFor (veltrane::MotionTarget::filter);
    const auto sweeping = std::abs (settings.envAmount) >= 0.0005f;
    if (! sweeping)
    {
        // No sweep: the follower rests.
        follower.reset();
        envelope = 0.0f;
    }

    // Fast path: one frame covers the whole block and is filtered in a single runPiece.
    if (! gliding && ! sweeping)
    {
        // One cutoff for the whole block.
        const auto fc = modulatedCutoff (settings.cutoffHz, motion.end.value, motion.end.target);
        const Frame frame { std::max (0, numSamples), designFrequency (fc, sampleRate), settings.resonance, settings.drive };
        frames[0] = frame;
        frameCount = 1;
        if (numSamples > 0 && numChannels > 0)
            runPiece (lanes[0], buffer, numChannels, 0, frame);
        else
            setCoefficients (blockType, frame.frequency, limitedQ (frame.resonance));
        return;
    }

    // The piece path needs at least one sample and one channel to read from.
    if (numSamples <= 0 || numChannels <= 0)
        return;

    processPieces (buffer, numSamples, settings, motion, gliding);
}

void FilterDSP::processPieces (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, const veltrane::MotionSpan& motion, bool gliding) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto sweeping = std::abs (settings.envAmount) >= 0.0005f;

    // The follower listens to the filter's input, before the drive; each piece gets the cutoff
    // of the level reached by its end, and of the glides and the motion at its end.
    const auto maxFrames = static_cast<int> (frames.size());
    // Gliding asks for 8-sample pieces, sweeping alone for 32, but never more pieces than frames.
    // Example: 512 samples with 66 frames gives (512 + 65) / 66 = 8; 1024 samples gives 16.
    // Because the piece is at least the ceiling of samples over frames, the frames always cover
    // the block.
    auto piece = std::max (gliding ? controlStep : sweepPiece, (numSamples + maxFrames - 1) / maxFrames);
    // Rounding up to a multiple of four suits applyDrive's four-wide loop; it only makes pieces
    // larger, so coverage holds.
    piece = (piece + 3) / 4 * 4;
    auto* left = buffer.getWritePointer (0);
    // Channel 1 is filtered only when both the buffer and the prepared channel count have two
    // channels.
    auto* right = juce::jmin (numChannels, channelCount) > 1 ? buffer.getWritePointer (1) : nullptr;
    const auto lowPassHandOver = isLowPass (typeChoice.getPrevious()) && isLowPass (typeChoice.getCurrent());
    // The fade's gains are kept for the wet bus pass (for any block the preparation planned for).
    typeFadedThisBlock = typeChoice.isFading() && numSamples <= static_cast<int> (typeFadeGains.size());

    for (int start = 0; start < numSamples && frameCount < maxFrames; start += piece)
    {
        const auto n = std::min (piece, numSamples - start);

        // Skipping n samples leaves the smoothers at the piece's end value; without a ramp the
        // exact setting is used instead.
        logCutoff.skip (n);
        logResonance.skip (n);
        const auto cutoff = logCutoff.isRamping() ? std::exp2 (logCutoff.getCurrent()) : settings.cutoffHz;
        // Motion is read at the end of the piece as a fraction of the block, matching the glides.
        const auto m = motion.at (veltrane::MotionTarget::filter, static_cast<float> (start + n) / static_cast<float> (numSamples));
        auto fc = modulatedCutoff (cutoff, m.value, m.target);
        if (sweeping)
        {
            // The follower reads the buffer before this piece's drive is applied; channel 1 is
            // passed whenever the buffer has one.
            const auto level = follower.process (left + start, numChannels > 1 ? buffer.getReadPointer (1) + start : nullptr, n);
            fc = envelopeCutoff (fc, settings.envAmount, EnvelopeFollower::normalised (level));
        }

        Frame frame;
        frame.length = n;
        frame.frequency = designFrequency (fc, sampleRate);
        frame.resonance = logResonance.isRamping() ? std::exp2 (logResonance.getCurrent()) : settings.resonance;
        // Each piece is recorded so processSeries can repeat it with identical cutoff and length.
        frames[static_cast<std::size_t> (frameCount++)] = frame;

        // The drive glides sample by sample; between 0.001 and 0.002 it fades from the untouched
        // signal into its curve, which at 0.001 does not start from the untouched signal.
        if (drive.isRamping())
        {
            // Chunks of sweepPiece because driveValues holds only that many samples; the drive is
            // applied to every buffer channel, not only the two filtered.
            for (int done = 0; done < n; done += sweepPiece)
            {
                const auto count = std::min (sweepPiece, n - done);
                drive.fill (driveValues.data(), count);
                for (int channel = 0; channel < numChannels; ++channel)
                {
                    auto* samples = buffer.getWritePointer (channel) + start + done;
                    for (int i = 0; i < count; ++i)
                    {
                        const auto amount = driveValues[static_cast<std::size_t> (i)];
                        // Example: amount 0.0015 gives weight (0.0015 - 0.001) x 1000 = 0.5,
                        // halfway between the dry sample and the curve.
                        const auto weight = juce::jlimit (0.0f, 1.0f, (amount - 0.001f) * 1000.0f);
                        if (weight > 0.0f)
                            samples[i] += weight * (driveSample (samples[i], amount) - samples[i]);
                    }
                }
            }
            // The wet pass drives this whole frame with the amount reached at its end.
            frames[static_cast<std::size_t> (frameCount - 1)].drive = drive.getCurrent();
        }
        else
        {
            frames[static_cast<std::size_t> (frameCount - 1)].drive = settings.drive;
            // The same 0.001 threshold as the ramp's zero weight, so a settled drive of 0.001 or
            // less leaves the signal dry.
            if (settings.drive > 0.001f)
                applyDrive (buffer, numChannels, start, n, settings.drive);
        }

        const auto q = limitedQ (frame.resonance);
        // The two low-pass types share one coefficient slot; comb and formant take their tuning
        // later in runType.
        setCoefficients (typeChoice.getCurrent(), frame.frequency, q);
        if (! typeChoice.isFading())
        {
            // A fade that ended earlier in the block leaves the new type alone for the series pass.
            if (typeFadedThisBlock)
                std::fill_n (typeFadeGains.data() + start, n, 1.0f);
            runType (lanes[0], typeChoice.getCurrent(), left + start, right != nullptr ? right + start : nullptr, n, frame);
            continue;
        }

        // When both types are low-pass this rewrites the same shared slot with the same values.
        setCoefficients (typeChoice.getPrevious(), frame.frequency, q);
        for (int done = 0; done < n; done += sweepPiece)
        {
            const auto count = std::min (sweepPiece, n - done);
            // Saved gains go at their block offset so the wet pass reads the same values for the
            // same samples.
            auto* gains = typeFadedThisBlock ? typeFadeGains.data() + start + done : fadeGains.data();
            typeChoice.fill (gains, count);
            crossfadeTypes (lanes[0], left + start + done, right != nullptr ? right + start + done : nullptr, count, frame, lowPassHandOver, gains);
        }
    }

    // The level stored is the follower's at the end of the last piece.
    envelope = sweeping ? follower.getLevel() : 0.0f;
}

void FilterDSP::crossfadeTypes (Lane& lane, float* l, float* r, int n, const Frame& frame, bool lowPassHandOver, const float* gains) noexcept
{
    // The old type's output, the new type's output, and the new one faded in over it.
    std::copy_n (l, n, oldLeft.data());
    if (r != nullptr)
        std::copy_n (r, n, oldRight.data());
    auto* oldR = r != nullptr ? oldRight.data() : nullptr;

    // The shared first section runs once: its output (12 dB) stays in old, and the second section
    // runs on a copy of it to give the 24 dB response in place. By default old is 12 dB and the
    // new signal 24 dB.
    if (lowPassHandOver)
    {
        // One pass: the first section's output is the 12 dB response, the second's the 24.
        std::array<SectionState, 1> first { lane.lowPass[0] }, second { lane.lowPass[1] };
        // One-element copies of the section states are run and written back so runSections sees
        // arrays of the coefficients' length.
        runSections (oldLeft.data(), oldR, n, lowPassCoefficients, first);
        std::copy_n (oldLeft.data(), n, l);
        if (r != nullptr)
            std::copy_n (oldRight.data(), n, r);
        runSections (l, r, n, lowPassCoefficients, second);
        lane.lowPass[0] = first[0];
        lane.lowPass[1] = second[0];
        if (typeChoice.getCurrent() == lowPass12)
        {
            // The 12 dB response is the one coming in: swap the roles.
            for (int i = 0; i < n; ++i)
                std::swap (l[i], oldLeft[static_cast<std::size_t> (i)]);
            if (r != nullptr)
                for (int i = 0; i < n; ++i)
                    std::swap (r[i], oldRight[static_cast<std::size_t> (i)]);
        }
    }
    else
    {
        // Different families use separate states, so each type filters its own copy independently.
        runType (lane, typeChoice.getPrevious(), oldLeft.data(), oldR, n, frame);
        runType (lane, typeChoice.getCurrent(), l, r, n, frame);
    }

    for (int i = 0; i < n; ++i)
    {
        const auto g = gains[i];
        // Gain 0 gives the old type, 1 the new. Example: g = 0.25, old 1.0, new 0.0 gives 0.75.
        l[i] = oldLeft[static_cast<std::size_t> (i)] + g * (l[i] - oldLeft[static_cast<std::size_t> (i)]);
        if (r != nullptr)
            r[i] = oldRight[static_cast<std::size_t> (i)] + g * (r[i] - oldRight[static_cast<std::size_t> (i)]);
    }
}

void FilterDSP::processSeries (juce::AudioBuffer<float>& bus, int numSamples) noexcept
{
    // Needs a block that was on and in series and that recorded at least one frame.
    if (! seriesThisBlock || frameCount == 0 || numSamples <= 0 || bus.getNumChannels() <= 0)
        return;

    // Coming into series: the wet path starts without the memory of its last time.
    if (! seriesRan)
        lanes[1].reset();
    seriesRan = true;

    // At most two bus channels are driven here; filtering is further limited by the prepared
    // channel count.
    const auto channels = std::min (2, bus.getNumChannels());
    const auto lowPassHandOver = isLowPass (typeChoice.getPrevious()) && isLowPass (typeChoice.getCurrent());
    int start = 0;
    for (int k = 0; k < frameCount && start < numSamples; ++k)
    {
        auto frame = frames[static_cast<std::size_t> (k)];
        // A bus shorter than the main block clips the frame, and the loop stops once the bus is
        // covered.
        frame.length = std::min (frame.length, numSamples - start);
        if (! typeFadedThisBlock)
        {
            // Without saved gains the frame is driven and filtered with blockType alone.
            runPiece (lanes[1], bus, channels, start, frame);
        }
        else
        {
            // The type's crossfade of the main path, with the same gains.
            if (frame.drive > 0.001f)
                applyDrive (bus, channels, start, frame.length, frame.drive);
            const auto q = limitedQ (frame.resonance);
            // Coefficients are redesigned per frame because the main pass left the last piece's
            // values in the shared slots.
            setCoefficients (typeChoice.getCurrent(), frame.frequency, q);
            setCoefficients (typeChoice.getPrevious(), frame.frequency, q);
            auto* left = bus.getWritePointer (0);
            auto* right = juce::jmin (channels, channelCount) > 1 ? bus.getWritePointer (1) : nullptr;
            for (int done = 0; done < frame.length; done += sweepPiece)
            {
                const auto at = start + done;
                // typeFadeGains holds one gain per block sample, so offset `at` matches the gains
                // the main path used.
                crossfadeTypes (lanes[1], left + at, right != nullptr ? right + at : nullptr, std::min (sweepPiece, frame.length - done), frame, lowPassHandOver, typeFadeGains.data() + at);
            }
        }
        start += frame.length;
    }
}

void FilterDSP::resetType (int type) noexcept
{
    // A type that comes in starts from silence; the low-pass section the two low-pass types
    // share keeps running when one of them hands over to the other.
    const auto sharesFirstSection = isLowPass (typeChoice.getPrevious());
    // Both lanes are cleared, so the wet path also starts the new type from silence.
    for (auto& lane : lanes)
    {
        switch (type)
        {
            case lowPass12:
                if (! sharesFirstSection)
                    for (auto& channel : lane.lowPass[0])
                        channel.reset();
                break;
            case lowPass24:
                for (std::size_t section = sharesFirstSection ? 1 : 0; section < 2; ++section)
                    for (auto& channel : lane.lowPass[section])
                        channel.reset();
                break;
            case highPass:
                resetStates (lane.highPass);
                break;
            case bandPass:
                resetStates (lane.bandPass);
                break;
            case notch:
                resetStates (lane.notch);
                break;
            case comb:
                lane.combFilter.reset();
                break;
            case formant:
                lane.formantFilter.reset();
                break;
            default:
                break;
        }
    }
}

void FilterDSP::setCoefficients (int type, float frequency, float q) noexcept
{
    // Only the coefficients change: the section states carry on, so a cutoff sweep does not
    // click.
    switch (type)
    {
        case lowPass12:
        case lowPass24:
            lowPassCoefficients[0] = veltrane::designs::lowPass (sampleRate, frequency, q);
            break;
        case highPass:
            highPassCoefficients[0] = veltrane::designs::highPass (sampleRate, frequency, q);
            break;
        case bandPass:
            bandPassCoefficients[0] = veltrane::designs::bandPass (sampleRate, frequency, q);
            break;
        case notch:
            notchCoefficients[0] = veltrane::designs::notch (sampleRate, frequency, q);
            break;
        default:
            break;
    }
}

void FilterDSP::applyDrive (juce::AudioBuffer<float>& buffer, int channels, int start, int length, float amount) noexcept
{
    using veltrane::simd::Float4;
    // Four samples at a time, then a scalar tail through driveSample for the last length mod 4.
    const auto d = 1.0f + 8.0f * amount;
    const auto dv = Float4::broadcast (d);
    for (int channel = 0; channel < channels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel) + start;
        int i = 0;
        for (; i + 4 <= length; i += 4)
            (veltrane::fastmath::tanh (dv * Float4::load (samples + i)) / dv).store (samples + i);
        for (; i < length; ++i)
            samples[i] = driveSample (samples[i], amount);
    }
}

void FilterDSP::runPiece (Lane& lane, juce::AudioBuffer<float>& buffer, int channels, int start, const Frame& frame) noexcept
{
    // The coefficients are designed before the drive touches the samples; the filter then runs on
    // the driven signal.
    setCoefficients (blockType, frame.frequency, limitedQ (frame.resonance));

    // The sections hold states for the two prepared channels; any further channel is silent
    // by the time it gets here.
    auto* left = buffer.getWritePointer (0) + start;
    // The drive still covers all `channels` given, even those the sections do not filter.
    auto* right = juce::jmin (channels, channelCount) > 1 ? buffer.getWritePointer (1) + start : nullptr;

    if (frame.drive > 0.001f)
        applyDrive (buffer, channels, start, frame.length, frame.drive);

    runType (lane, blockType, left, right, frame.length, frame);
}

void FilterDSP::runType (Lane& lane, int type, float* left, float* right, int length, const Frame& frame) noexcept
{
    switch (type)
    {
        case lowPass12:
        {
            // The first low-pass section alone.
            std::array<SectionState, 1> first { lane.lowPass[0] };
            runSections (left, right, length, lowPassCoefficients, first);
            lane.lowPass[0] = first[0];
            break;
        }
        case lowPass24:
        {
            // 24 dB runs two identical second-order sections in series, both from the one low-pass
            // design.
            const std::array<veltrane::BiquadCoefficients, 2> both { lowPassCoefficients[0], lowPassCoefficients[0] };
            runSections (left, right, length, both, lane.lowPass);
            break;
        }
        case highPass:
            runSections (left, right, length, highPassCoefficients, lane.highPass);
            break;
        case bandPass:
            runSections (left, right, length, bandPassCoefficients, lane.bandPass);
            break;
        case notch:
            runSections (left, right, length, notchCoefficients, lane.notch);
            break;
        case comb:
            // The comb's feedback comes from the resonance through CombFilter::feedbackFor, and
            // its tuning from the design frequency.
            lane.combFilter.process (left, right, length, frame.frequency, CombFilter::feedbackFor (frame.resonance));
            break;
        case formant:
            // The formant filter is retuned on every call so its formants follow the piece's
            // cutoff and resonance.
            lane.formantFilter.setTuning (sampleRate, frame.frequency, frame.resonance);
            lane.formantFilter.process (left, right, length);
            break;
        default:
            break; // an unknown type: the drive alone
    }
}
