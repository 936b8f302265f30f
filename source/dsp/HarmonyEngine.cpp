/*
 * Produces two pitch-shifted harmony voices from the mono sum of the input, as stereo voice
 * buffers. Each block is cut into pieces of at most maxPiece samples. The pitch tracker first runs
 * over a whole piece and queues up to eight estimates. Both voices and the formant stage then run
 * in stretches that end at each estimate's sample or on the glide grid, so note changes and
 * interval glides retune the ratios at fixed sample positions whatever the block size. Intervals
 * come from resolveInterval on the followed note and glide linearly over glideSamples, while a
 * slow per-block wobble scaled by humanize detunes each voice slightly.
 */
#include "HarmonyEngine.h"

#include "HarmonyIntervals.h"
#include "LinearSmoother.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

float HarmonyEngine::effectiveHumanize (const Settings& settings, const Coordinates& coordinates) noexcept
{
    // The Y coordinate is centred on 0.5: humanize 0.2 with voiceBY 0.9 gives 0.6, and the sum is
    // clamped to 0..1.
    return juce::jlimit (0.0f, 1.0f, settings.humanize + (coordinates.voiceBY - 0.5f));
}

float HarmonyEngine::effectiveFormant (const Settings& settings, const Coordinates& coordinates) noexcept
{
    // Only 0.8 of voice A's offset is applied: formant 0.5 with voiceAY 0 gives 0.5 - 0.4 = 0.1.
    return juce::jlimit (0.0f, 1.0f, settings.formant + 0.8f * (coordinates.voiceAY - 0.5f));
}

HarmonyEngine::WetGains HarmonyEngine::wetGains (float voiceLevel, float harmonyMix, float panCoordinate, float depthCoordinate) noexcept
{
    const auto pan = 2.0f * panCoordinate - 1.0f;
    const auto depth = 0.3f + 1.4f * depthCoordinate;
    const auto g = voiceLevel * harmonyMix * depth;
    // Pan runs -1..1 and depth 0.3..1.7, and only the side away from the pan is attenuated:
    // panCoordinate 0.75 gives pan 0.5, so left is g * 0.5 and right stays g.
    return { pan <= 0.0f ? g : g * (1.0f - pan), pan >= 0.0f ? g : g * (1.0f + pan) };
}

//==============================================================================
void HarmonyEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    voiceA.prepare (newSampleRate);
    voiceB.prepare (newSampleRate);
    tracker.prepare (newSampleRate);
    formants.prepare (newSampleRate);
    // Voices and tracking restart and the clock is zeroed, but the wobble phases carry over from
    // before.
    startFromSilence();
    sampleClock = 0;
}

void HarmonyEngine::reset() noexcept
{
    startFromSilence();
    wobblePhaseA = 0.0f;
    // Voice B's wobble starts at a different phase from voice A's.
    wobblePhaseB = 0.35f;
    sampleClock = 0;
}

void HarmonyEngine::startFromSilence() noexcept
{
    voiceA.reset();
    voiceB.reset();
    tracker.reset();
    formants.reset();
    follower.reset();
    // With no followed note, resolveIntervals falls back to the key's tonic, and a cleared
    // intervalsStarted makes the next resolve snap instead of glide.
    followedNote = -1;
    pitched = false;
    intervalsStarted = false;
    voicesStopped = false;
}

void HarmonyEngine::IntervalGlide::moveTo (float newTarget, int glideLength) noexcept
{
    // An unchanged target keeps the running step, so resolving the same interval again does not
    // restart the glide.
    if (newTarget == target)
        return;
    target = newTarget;
    // The step is a magnitude per sample: going from 0 to 4 semitones over 200 samples gives 0.02.
    // The max guards against a zero length.
    step = std::abs (target - current) / static_cast<float> (std::max (1, glideLength));
}

void HarmonyEngine::IntervalGlide::advance (int samples) noexcept
{
    const auto amount = step * static_cast<float> (samples);
    // Clamping to the target means the glide never overshoots, and isGliding turns false exactly
    // on arrival.
    current = current < target ? std::min (target, current + amount) : std::max (target, current - amount);
}

void HarmonyEngine::resolveIntervals (const Settings& settings, bool snap) noexcept
{
    // Before the first confident note the intervals are those of the key's tonic.
    const auto played = followedNote >= 0 ? followedNote : 60 + settings.key;
    const int choices[] { settings.intervalA, settings.intervalB };
    for (std::size_t v = 0; v < intervals.size(); ++v)
    {
        // The played note defaults to 60 + key, so key 2 resolves from note 62.
        const auto semitones = static_cast<float> (veltrane::harmony::resolveInterval (played, choices[v], settings.key, settings.scale));
        if (snap)
            intervals[v] = { semitones, semitones, 0.0f };
        else
            intervals[v].moveTo (semitones, glideSamples);
    }
}

void HarmonyEngine::process (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>& voiceABuffer, juce::AudioBuffer<float>& voiceBBuffer, const Settings& settings, const Coordinates& coordinates) noexcept
{
    if (! settings.enabled)
    {
        // The early return leaves the voice buffers as the caller passed them and keeps all state,
        // including the wobble phases, still.
        voicesStopped = true;
        return;
    }

    // Clearing comes before the size checks below, so a rejected block still leaves its first two
    // channels silent.
    for (auto* voiceBuffer : { &voiceABuffer, &voiceBBuffer })
        for (int channel = 0; channel < juce::jmin (2, voiceBuffer->getNumChannels()); ++channel)
            voiceBuffer->clear (channel, 0, numSamples);

    const auto humanize = effectiveHumanize (settings, coordinates);
    const auto formantShift = FormantStage::shiftFor (effectiveFormant (settings, coordinates));

    // The wobble moves once per block, evaluated at the advanced phase.
    if (sampleRate > 0.0)
    {
        constexpr auto twoPi = juce::MathConstants<float>::twoPi;
        const auto blockLength = static_cast<float> (numSamples);
        const auto rate = static_cast<float> (sampleRate);
        // The phase moves by a whole block's worth: 512 samples at 48 kHz advance A by about 0.248
        // radians, and B runs 1.15 times faster.
        wobblePhaseA += blockLength * twoPi * 3.7f / rate;
        wobblePhaseB += blockLength * twoPi * 3.7f * 1.15f / rate;
        while (wobblePhaseA >= twoPi)
            wobblePhaseA -= twoPi;
        while (wobblePhaseB >= twoPi)
            wobblePhaseB -= twoPi;
    }
    // At humanize 1 the ratio swings by at most 0.3 percent.
    const auto wobbleA = 1.0f + std::sin (wobblePhaseA) * humanize * 0.003f;
    const auto wobbleB = 1.0f + std::sin (wobblePhaseB) * humanize * 0.003f;

    const auto numInputChannels = input.getNumChannels();
    if (numSamples <= 0 || numInputChannels <= 0 || voiceABuffer.getNumChannels() < 2 || voiceBBuffer.getNumChannels() < 2)
        return;

    // What the rings held before the engine was switched off would come back as a jump into
    // old audio; the voices start again from silence instead, and so does the tracking.
    if (voicesStopped)
        startFromSilence();

    const auto mode = std::clamp (settings.trackingMode, 0, 3);
    glideSamples = veltrane::LinearSmoother::samplesFor (NoteFollower::glideSeconds (mode), sampleRate);
    // Only the first block after a start snaps; later blocks glide toward their newly resolved
    // intervals.
    resolveIntervals (settings, ! intervalsStarted);
    intervalsStarted = true;

    const auto ratioOf = [] (float semitones, float wobble)
    { return static_cast<float> (std::exp2 (static_cast<double> (semitones) / 12.0)) * wobble; };
    auto ratioA = ratioOf (intervals[0].current, wobbleA);
    auto ratioB = ratioOf (intervals[1].current, wobbleB);
    voiceA.setRatio (ratioA);
    voiceB.setRatio (ratioB);

    const auto* in0 = input.getReadPointer (0);
    const auto* in1 = numInputChannels > 1 ? input.getReadPointer (1) : nullptr;
    auto* a0 = voiceABuffer.getWritePointer (0);
    auto* a1 = voiceABuffer.getWritePointer (1);
    auto* b0 = voiceBBuffer.getWritePointer (0);
    auto* b1 = voiceBBuffer.getWritePointer (1);
    const auto spread = settings.spread;

    for (int start = 0; start < numSamples; start += maxPiece)
    {
        // A block of 600 samples runs as pieces of 256, 256 and 88.
        const auto n = std::min (maxPiece, numSamples - start);
        auto* m = pieceInput.data();
        if (in1 != nullptr)
            for (int i = 0; i < n; ++i)
                m[i] = (in0[start + i] + in1[start + i]) / 2.0f;
        else
            std::copy_n (in0 + start, n, m);

        // The tracker runs ahead over the piece; a new note takes effect from the sample after the
        // estimate that named it, whatever the block size.
        struct Estimate
        {
            int end, note; // note -1: no new note
            bool voiced;
        };
        // Estimates beyond eight in a piece still update the follower but are not queued for
        // retuning.
        std::array<Estimate, 8> estimates {};
        auto numEstimates = 0;
        tracker.process (m, n, [&] (PitchTracker::Estimate estimate, int index)
                         {
                             // Refined on voice A's ring, which holds the input up to this piece:
                             // a fixed distance behind the estimate, so any block size gives the same.
                             if (estimate.isVoiced())
                                 estimate.frequency = tracker.refineFrequency (voiceA.ringBuffer.data(), voiceA.ringMask, voiceA.writeCounter + index + 1 - maxPiece, estimate);
                             const auto newNote = follower.update (estimate, mode, settings.key, settings.scale);
                             if (numEstimates < static_cast<int> (estimates.size()))
                                 estimates[static_cast<std::size_t> (numEstimates++)] = { index + 1, newNote ? follower.getNote() : -1, estimate.isVoiced() }; });

        // Each voice has its own ring, so voice A can run over a stretch before voice B does.
        auto done = 0;
        auto next = 0;
        while (done < n)
        {
            auto end = n;
            if (next < numEstimates)
                end = std::min (end, estimates[static_cast<std::size_t> (next)].end);
            const auto gliding = intervals[0].isGliding() || intervals[1].isGliding();
            if (gliding)
                end = std::min (end, done + glideTick - static_cast<int> (sampleClock % glideTick));

            const auto length = end - done;
            voiceA.process (m + done, pieceA.data() + done, length);
            voiceB.process (m + done, pieceB.data() + done, length);
            // A zero frequency is passed whenever the latest estimate was unvoiced.
            formants.process (m + done, pieceA.data() + done, pieceB.data() + done, length, ratioA, ratioB, formantShift, pitched ? followedFrequency : 0.0f);
            sampleClock += length;
            done = end;

            if (gliding)
                for (auto& interval : intervals)
                    interval.advance (length);

            auto retune = gliding;
            // An estimate is consumed only once the stretch has run up to its end sample.
            if (next < numEstimates && estimates[static_cast<std::size_t> (next)].end == done)
            {
                const auto& estimate = estimates[static_cast<std::size_t> (next++)];
                pitched = estimate.voiced;
                if (estimate.note >= 0)
                {
                    followedNote = estimate.note;
                    // Equal-tempered from A4: note 57 gives 220 Hz.
                    followedFrequency = 440.0f * std::exp2 (static_cast<float> (followedNote - 69) / 12.0f);
                    resolveIntervals (settings, false);
                    retune = true;
                }
            }

            if (retune)
            {
                ratioA = ratioOf (intervals[0].current, wobbleA);
                ratioB = ratioOf (intervals[1].current, wobbleB);
                voiceA.setRatio (ratioA);
                voiceB.setRatio (ratioB);
            }
        }

        // Voice A leans left, voice B right; spread 1 puts them hard left and hard right.
        using Vectors = juce::FloatVectorOperations;
        // Each voice keeps full level on its own side and is scaled by 1 - spread on the other:
        // levelA 0.8 with spread 0.6 gives 0.8 left and 0.32 right.
        Vectors::copyWithMultiply (a0 + start, pieceA.data(), settings.levelA, n);
        Vectors::copyWithMultiply (a1 + start, a0 + start, 1.0f - spread, n);
        Vectors::copyWithMultiply (b1 + start, pieceB.data(), settings.levelB, n);
        Vectors::copyWithMultiply (b0 + start, b1 + start, 1.0f - spread, n);
    }
}
