/*
 * Runs the plug-in's audio path one host block at a time. `process` handles reset requests and
 * splits oversized blocks, and `processChunk` runs the stages in a fixed order on the main buffer,
 * the voice buses and the wet bus. The fades `processing`, `audible` and `inputFadeIn` carry state
 * from one block to the next. So do the flags `snapPending`, `resetPending`, `lastBlockSilent` and
 * `returningFromBypass`. `prepare` must run before `process`, because it sizes every bus and
 * scratch vector to the prepared block size that each chunk is kept within.
 */
#include "SignalChain.h"

#include "../dsp/BlockScan.h"
#include "../dsp/BusSum.h"

#include <cmath>

namespace
{
// A cleared buffer holds only zeros, so it reads as 0 without scanning its samples.
float magnitudeOrZero (const juce::AudioBuffer<float>& buffer, int channel, int numSamples)
{
    return buffer.hasBeenCleared() ? 0.0f : veltrane::peakMagnitude (buffer.getReadPointer (channel), numSamples);
}

/** A NaN or infinity from the host would settle in every feedback path (delay lines, reverb,
    filter and envelope states) and silence the session for good: such samples count as
    silence. Finite samples are not touched, and a buffer without any is not written at all. */
void silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // A cleared buffer has nothing to check, and skipping it avoids fetching write pointers, which
    // would drop the buffer's cleared state.
    if (buffer.hasBeenCleared())
        return;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        // Scanning first means a write pointer is fetched only for a channel that really has a NaN
        // or infinity.
        if (veltrane::allFinite (buffer.getReadPointer (channel), numSamples))
            continue;

        auto* writable = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (writable[i]))
                writable[i] = 0.0f;
    }
}
} // namespace

// Each parameter's raw value atomic is looked up by id once here, so `read` on the audio thread is
// a single pointer load; an id missing from the tree trips the assertion in debug builds.
SignalChain::SignalChain (juce::AudioProcessorValueTreeState& parameters)
{
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        const auto& id = veltrane::parameterTable[i].id;
        rawValues[i] = parameters.getRawParameterValue (juce::String (id.data(), id.size()));
        jassert (rawValues[i] != nullptr);
    }
}

void SignalChain::prepare (double sampleRate, int blockSize)
{
    preparedSampleRate = sampleRate;
    // A block size of 0 or less becomes 1, so buses are never empty and `process` cuts any host
    // block into pieces that fit.
    preparedBlockSize = juce::jmax (1, blockSize);

    // The spec is stereo because every bus and stage works on channels 0 and 1 only.
    const juce::dsp::ProcessSpec processSpec { sampleRate, static_cast<juce::uint32> (preparedBlockSize), 2 };
    inputGain.prepare (processSpec);
    outputGain.prepare (processSpec);
    inputGain.setRampDurationSeconds (switchFadeSeconds);
    outputGain.setRampDurationSeconds (switchFadeSeconds);

    filterDsp.prepare (sampleRate, preparedBlockSize);
    harmonyEngine.prepare (sampleRate);
    delayEngine.prepare (sampleRate);
    spaceEngine.prepare (sampleRate);
    dualVoice.prepare (sampleRate);
    dynamics.prepare (sampleRate);
    master.prepare (sampleRate);
    depthStage.prepare (sampleRate);
    dualTilt.prepare (sampleRate);
    motionSource.prepare (sampleRate);
    equaliser.reset();
    limiter.prepare (processSpec);
    // The juce limiter takes its threshold in decibels and its release in milliseconds: a ceiling
    // of -0.3 dB with a 50 ms release.
    limiter.setThreshold (-0.3f);
    limiter.setRelease (50.0f);

    // Every bus is sized to 2 channels by the prepared block size, which is the longest chunk
    // `processChunk` will ever write.
    for (auto* bus : { &dualBuffer, &harmonyBufferA, &harmonyBufferB, &wetBuffer, &stageCopy, &bypassCopy, &spaceInput })
    {
        bus->setSize (2, preparedBlockSize, false, false, false);
        bus->clear();
    }
    scratch.prepare (preparedBlockSize);
    scopeRing.prepare (sampleRate);

    // The switch fade length in samples, about 960 at 48 kHz for 0.02 s, is shared by all
    // switches, level glides and the bypass.
    const auto fade = veltrane::LinearSmoother::samplesFor (switchFadeSeconds, sampleRate);
    for (auto* module : { &dynamicsSwitch, &filterSwitch, &dualSwitch, &harmonySwitch, &delaySwitch, &spaceSwitch, &eqSwitch, &masterSwitch, &limiterSwitch })
        module->setFadeLength (fade);
    for (auto& gain : harmonyGains)
        gain.setRampLength (fade);
    drySendGain.setRampLength (fade);
    outputWidth.setRampLength (fade);
    spaceReturn.setRampLength (fade);
    processing.setFadeLength (fade);
    // The bypass fade starts where the parameter stands, so the first block does not crossfade.
    processing.snap (! isOn (veltrane::Param::bypass));
    returningFromBypass = false;
    const auto resetFade = veltrane::LinearSmoother::samplesFor (resetFadeSeconds, sampleRate);
    audible.setFadeLength (resetFade);
    inputFadeIn.setFadeLength (resetFade);
    // After preparation nothing is sounding: a reset asked for right away is done at once, and the
    // first block takes every setting without fades.
    audible.snap (true);
    inputFadeIn.snap (true);
    resetPending = false;
    lastBlockSilent = true;
    snapPending = true;

    // The equaliser's coefficients need a real sample rate, so they are left alone until one is
    // given.
    if (sampleRate > 0.0)
        updateEQCoefficients();
}

// Clearing the engines also marks the chain as silent and sets `snapPending`, so the next block
// snaps switches and glides to their targets instead of fading.
void SignalChain::resetEngines() noexcept
{
    delayEngine.reset();
    spaceEngine.reset();
    harmonyEngine.reset();
    dualVoice.reset();
    dynamics.reset();
    filterDsp.reset();
    master.reset();
    depthStage.reset();
    dualTilt.reset();
    motionSource.reset();
    equaliser.reset();
    limiter.reset();
    lastBlockSilent = true;
    snapPending = true;
}

void SignalChain::snapSwitches() noexcept
{
    using veltrane::Param;
    const std::pair<ModuleSwitch*, Param> switches[] {
        { &dynamicsSwitch, Param::dynamicsEnabled },
        { &filterSwitch, Param::filterEnabled },
        { &dualSwitch, Param::dualEnabled },
        { &harmonySwitch, Param::harmonyEnabled },
        { &delaySwitch, Param::delayEnabled },
        { &spaceSwitch, Param::spaceEnabled },
        { &eqSwitch, Param::eqEnabled },
        { &masterSwitch, Param::masterEnabled },
        { &limiterSwitch, Param::outputLimiter },
    };
    for (const auto& [module, parameter] : switches)
        module->snap (isOn (parameter));

    // `reset` on a juce Gain moves its ramp straight to the new target, so after a reset or snap
    // the gain jumps instead of gliding.
    inputGain.setGainDecibels (read (Param::inputGain));
    inputGain.reset();
    outputGain.setGainDecibels (read (Param::outputGain));
    outputGain.reset();
}

void SignalChain::process (juce::AudioBuffer<float>& buffer, int numInputChannels, juce::AudioPlayHead* playHead)
{
    // Held for the whole block, so synced stages can read the tempo from it.
    blockPlayHead = playHead;

    // `exchange` consumes the request even when a reset is already fading out, so two requests
    // lead to one reset.
    if (resetRequested.exchange (false))
    {
        // Nothing sounding (a new preparation, or silence in and out): the engines are cleared
        // at once and the block is silent, as no sound is cut. Otherwise the sound fades out
        // first and the engines are cleared once it is silent.
        if (resetPending)
        {
            // Already fading out: the reset waiting for it serves this request too.
        }
        else if (lastBlockSilent)
        {
            // The early return leaves the block silent and skips all processing, including the
            // chunk loop.
            resetEngines();
            buffer.clear();
            return;
        }
        else
        {
            resetPending = true;
            // The sound fades out over `resetFadeSeconds`; `finishFadedReset` clears the engines
            // once `audible` is silent.
            audible.setOn (false);
        }
    }

    const auto numSamples = buffer.getNumSamples();
    // Before the first `prepare`, `preparedBlockSize` is 0, so nothing is processed.
    if (numSamples <= 0 || preparedBlockSize <= 0)
        return;

    if (numSamples <= preparedBlockSize)
    {
        processChunk (buffer, numInputChannels);
        return;
    }

    // A host that exceeds the prepared size gets the block in prepared-size pieces, so no bus
    // is ever written past its end. Once a reset's fade out ends, the rest of the block is silent.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        // The piece refers to the host buffer's own memory at offset `start`, so processing it
        // writes the host block in place.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        // A reset that ends inside this piece flips `resetPending` to false. For example, with
        // 2048 samples, pieces of 512 and the fade ending in the second piece, samples 1024 to
        // 2047 are cleared and the loop stops.
        const auto fadingOut = resetPending;
        processChunk (piece, numInputChannels);
        if (fadingOut && ! resetPending)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.clear (channel, start + length, numSamples - start - length);
            break;
        }
    }
}

void SignalChain::processChunk (juce::AudioBuffer<float>& buffer, int numInputChannels)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    // Mono input is copied to channel 1 before anything reads the buffer, so every stage sees a
    // stereo pair.
    if (numInputChannels == 1 && numChannels >= 2 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    // Channels past the stereo pair that carry no input are cleared, since no stage writes them.
    for (auto channel = juce::jmax (2, numInputChannels); channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    // The switches and the bypass jump to their parameters after a prepare or reset, so settings
    // changed meanwhile do not fade in.
    if (snapPending)
    {
        snapSwitches();
        processing.snap (! isOn (veltrane::Param::bypass));
    }

    // After a reset the input comes back in with a short fade.
    if (inputFadeIn.isMoving())
        applyFade (inputFadeIn, buffer, numSamples);

    // Back from a full bypass the chain starts cleared, hearing its input fade in while its
    // output crossfades over the bypassed signal.
    const auto processed = ! isOn (veltrane::Param::bypass);
    // A chain that was fully bypassed comes back cleared and snapped. `returningFromBypass` makes
    // its input fade in with the bypass gains.
    if (processed && processing.isSilent())
    {
        resetEngines();
        dynamics.openGate(); // the input fades in: the gate fades with it, not after it
        snapSwitches();
        returningFromBypass = true;
    }
    processing.setOn (processed);

    // While fully bypassed the input passes through untouched, apart from a reset's fade. The
    // output meters then show that signal, and its peaks decide whether the block counts as
    // silent.
    if (processing.isSilent())
    {
        returningFromBypass = false;
        snapPending = false;
        if (! audible.isFullyOn())
            applyFade (audible, buffer, numSamples);
        const auto peakL = numChannels >= 1 ? magnitudeOrZero (buffer, 0, numSamples) : 0.0f;
        const auto peakR = numChannels >= 2 ? magnitudeOrZero (buffer, 1, numSamples) : peakL;
        if (numChannels >= 1)
            outputLevelL.store (peakL);
        if (numChannels >= 2)
            outputLevelR.store (peakR);
        lastBlockSilent = peakL == 0.0f && peakR == 0.0f;
        if (resetPending && audible.isSilent())
            finishFadedReset();
        return;
    }

    // While the bypass crossfades, the untouched input is kept in `bypassCopy` as the bypassed
    // side, and the gains are filled once for the whole block.
    const auto crossfadingBypass = processing.isMoving();
    auto* bypassGains = scratch.bypassGains.data();
    if (crossfadingBypass)
    {
        for (int channel = 0; channel < juce::jmin (2, numChannels); ++channel)
            bypassCopy.copyFrom (channel, 0, buffer, channel, 0, numSamples);
        processing.fill (bypassGains, numSamples);
        if (returningFromBypass)
            for (int channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), bypassGains, numSamples);
    }
    else
    {
        returningFromBypass = false;
    }

    silenceNonFiniteSamples (buffer, numSamples);

    // The gain's target follows the parameter each block and glides over `switchFadeSeconds`, as
    // set in `prepare`.
    inputGain.setGainDecibels (read (veltrane::Param::inputGain));
    {
        juce::dsp::AudioBlock<float> block (buffer);
        inputGain.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    const auto peakL = numChannels >= 1 ? magnitudeOrZero (buffer, 0, numSamples) : 0.0f;
    const auto peakR = numChannels >= 2 ? magnitudeOrZero (buffer, 1, numSamples) : peakL;
    // A one-pole smoothing per block: a peak jumping from 0 to 1 reads 0.3, then 0.51, then 0.657.
    smoothedInputPeakL = 0.7f * smoothedInputPeakL + 0.3f * peakL;
    smoothedInputPeakR = 0.7f * smoothedInputPeakR + 0.3f * peakR;
    inputLevelL.store (smoothedInputPeakL);
    inputLevelR.store (smoothedInputPeakR);

    // The order matters. The coordinates are read after the filter and held for the later stages.
    // The filter's series pass runs only once the wet bus is assembled.
    processDynamics (buffer, numSamples);
    computeMotion (buffer);
    processFilter (buffer, numSamples);
    readZurovorezCoordinates();
    processDoubler (buffer, numSamples);
    processHarmony (buffer, numSamples);
    assembleWetBus (buffer, numSamples);
    processFilterSeries (numSamples);

    processDelay (numSamples);
    processSpace (numSamples);
    processEqualiser (numSamples);
    processMixAndMaster (buffer, numSamples);
    processOutput (buffer, numSamples);

    // Gains near 0 give the bypassed input and gains near 1 the processed output.
    if (crossfadingBypass)
        crossfade (buffer, bypassCopy, bypassGains, numSamples);

    // A reset's fade out: once silent, the rest of the block stays silent and the engines are
    // cleared after it.
    if (! audible.isFullyOn())
        applyFade (audible, buffer, numSamples);

    publishOutput (buffer, numSamples);
    // A block counts as silent only if the input after the gain and `lastOutputPeak` are all zero.
    // A reverb tail therefore makes a reset fade out instead of cutting.
    lastBlockSilent = peakL == 0.0f && peakR == 0.0f && lastOutputPeak == 0.0f;
    snapPending = false;

    if (resetPending && audible.isSilent())
        finishFadedReset();
}

// `inputFadeIn` is snapped off and then set on, so the next block's input rises from silence over
// `resetFadeSeconds` while `audible` is already fully on again.
void SignalChain::finishFadedReset() noexcept
{
    resetPending = false;
    resetEngines();
    dynamics.openGate(); // the input fades in: the gate fades with it, not after it
    audible.snap (true);
    inputFadeIn.snap (false);
    inputFadeIn.setOn (true);
}

void SignalChain::applyFade (veltrane::SwitchFade& fade, juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // One gain curve is filled and applied to every channel alike. The fill must stay within the
    // prepared block size, which is the size of `scratch.gains`.
    auto* gains = scratch.gains.data();
    fade.fill (gains, numSamples);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), gains, numSamples);
}

// A linear blend per sample. With gain 0.25, original 0.8 and processed 0.4, the result is 0.8 +
// 0.25 × (0.4 − 0.8) = 0.7.
void SignalChain::crossfade (juce::AudioBuffer<float>& processed, const juce::AudioBuffer<float>& original, const float* gains, int numSamples) noexcept
{
    for (int channel = 0; channel < juce::jmin (2, processed.getNumChannels(), original.getNumChannels()); ++channel)
    {
        auto* out = processed.getWritePointer (channel);
        const auto* in = original.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
            out[i] = in[i] + gains[i] * (out[i] - in[i]);
    }
}

juce::AudioBuffer<float>& SignalChain::copyForStage (const juce::AudioBuffer<float>& source, int numSamples, const float* gains) noexcept
{
    const auto channels = juce::jmin (2, source.getNumChannels());
    for (int channel = 0; channel < 2; ++channel)
    {
        // With a mono source, `channels - 1` is 0, so both sides of the stage copy take channel 0.
        const auto* from = source.getReadPointer (juce::jmin (channel, channels - 1));
        auto* to = stageCopy.getWritePointer (channel);
        if (gains != nullptr)
            juce::FloatVectorOperations::multiply (to, from, gains, numSamples);
        else
            juce::FloatVectorOperations::copy (to, from, numSamples);
    }
    // The returned buffer is shared, so it is overwritten by the next call.
    return stageCopy;
}

void SignalChain::assembleWetBus (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const auto numChannels = buffer.getNumChannels();
    const auto wetChannels = wetBuffer.getNumChannels();

    // The dry send opens below Z 0.5; its level glides.
    const auto dryZ = read (veltrane::Param::dryZ);
    // The send grows as Z falls below 0.5: Z 0 gives 1, Z 0.25 gives 0.5, and Z 0.5 or above gives
    // 0.
    const auto sendGain = dryZ < 0.5f ? 2.0f * (0.5f - dryZ) : 0.0f;
    // After a prepare or reset the send level jumps instead of gliding.
    if (snapPending)
        drySendGain.snapTo (sendGain);
    else
        drySendGain.setTarget (sendGain);
    // A send still ramping down to 0 keeps sending, so closing it glides rather than cuts.
    const auto sending = numChannels >= 1 && (drySendGain.isRamping() || sendGain > 0.0f);
    // A mono buffer sends only channel 0.
    const auto sentChannels = numChannels == 1 ? 1 : 2;

    // With no level gliding, the bus is summed, scaled and clipped in one pass per channel,
    // to the same values as the steps below.
    const auto harmonyOn = harmonySwitch.isActive() && wetChannels >= 2;
    const auto dualOn = dualSwitch.isActive();
    // The fast path needs a stereo wet bus and no per-sample gains: no gliding voices, no doubler
    // fading out and no send ramp. Everything else takes the step-by-step path below.
    if (wetChannels == 2 && numSamples > 0 && ! (harmonyOn && harmonyGliding) && ! (dualOn && dualSwitch.isOutputFading()) && ! (sending && drySendGain.isRamping()))
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            veltrane::ScaledSources sources;
            if (harmonyOn)
            {
                sources.add (harmonyBufferA.getReadPointer (channel), channel == 0 ? wetGainsA.left : wetGainsA.right);
                sources.add (harmonyBufferB.getReadPointer (channel), channel == 0 ? wetGainsB.left : wetGainsB.right);
            }
            if (dualOn)
                sources.add (dualBuffer.getReadPointer (channel), 0.5f);
            if (sending && channel < sentChannels)
                sources.add (buffer.getReadPointer (channel), sendGain);
            veltrane::sumScaledAndClip (wetBuffer.getWritePointer (channel), sources, wetScale, numSamples);
        }
        return;
    }

    // The step-by-step path clears the bus and then adds each source into it.
    for (int channel = 0; channel < juce::jmin (2, wetChannels); ++channel)
        wetBuffer.clear (channel, 0, numSamples);

    if (harmonyOn)
        addHarmonyToWet (numSamples);

    if (dualOn && numSamples > 0)
    {
        if (dualSwitch.isOutputFading())
        {
            // Switched off, the doubler fades out of the bus.
            auto* gains = scratch.gains.data();
            dualSwitch.fillOutputGains (gains, numSamples);
            // The fade's gains are halved so that a fully open fade matches the fixed 0.5 used
            // when the doubler is not fading.
            juce::FloatVectorOperations::multiply (gains, 0.5f, numSamples);
            for (int channel = 0; channel < juce::jmin (2, wetChannels); ++channel)
                for (int i = 0; i < numSamples; ++i)
                    wetBuffer.getWritePointer (channel)[i] += dualBuffer.getReadPointer (channel)[i] * gains[i];
        }
        else
        {
            for (int channel = 0; channel < juce::jmin (2, wetChannels); ++channel)
                wetBuffer.addFrom (channel, 0, dualBuffer, channel, 0, numSamples, 0.5f);
        }
    }

    if (sending)
    {
        if (drySendGain.isRamping())
        {
            auto* gains = scratch.gains.data();
            drySendGain.fill (gains, numSamples);
            for (int channel = 0; channel < juce::jmin (sentChannels, wetChannels); ++channel)
                for (int i = 0; i < numSamples; ++i)
                    wetBuffer.getWritePointer (channel)[i] += buffer.getReadPointer (channel)[i] * gains[i];
        }
        else
        {
            for (int channel = 0; channel < juce::jmin (sentChannels, wetChannels); ++channel)
                wetBuffer.addFrom (channel, 0, buffer, channel, 0, numSamples, sendGain);
        }
    }

    // Both paths end the same way. A sum of 0.8 is scaled by `wetScale` to 1.12 and clipped to
    // 1.0.
    for (int channel = 0; channel < wetChannels; ++channel)
    {
        auto* samples = wetBuffer.getWritePointer (channel);
        juce::FloatVectorOperations::multiply (samples, wetScale, numSamples);
        juce::FloatVectorOperations::clip (samples, samples, -1.0f, 1.0f, numSamples);
    }
}
