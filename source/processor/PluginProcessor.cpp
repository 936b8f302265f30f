#include "PluginProcessor.h"

#include "editor/PluginEditor.h"

#include <cmath>

namespace
{
float magnitudeOrZero (const juce::AudioBuffer<float>& buffer, int channel, int numSamples)
{
    return buffer.hasBeenCleared() ? 0.0f : buffer.getMagnitude (channel, 0, numSamples);
}

/** A NaN or infinity from the host would settle in every feedback path (delay lines, reverb,
    filter and envelope states) and silence the session for good: such samples count as
    silence. Finite samples are not touched, and a buffer without any is not written at all. */
void silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.hasBeenCleared())
        return;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        auto allFinite = true;
        for (int i = 0; i < numSamples; ++i)
            allFinite &= std::isfinite (samples[i]);

        if (allFinite)
            continue;

        auto* writable = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (writable[i]))
                writable[i] = 0.0f;
    }
}
} // namespace

VeltraneProcessor::VeltraneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "Veltrane", createParameterLayout())
{
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        const auto& id = veltrane::parameterTable[i].id;
        rawValues[i] = apvts.getRawParameterValue (juce::String (id.data(), id.size()));
        parameterObjects[i] = apvts.getParameter (juce::String (id.data(), id.size()));
        jassert (rawValues[i] != nullptr && parameterObjects[i] != nullptr);
    }

    bypassParameter = apvts.getParameter ("bypass");
    jassert (bypassParameter != nullptr);

    // JUCE's LV2 wrapper does not pass on what a macro writes while it applies a host's value:
    // every value is reported with the next block.
    macros.onMacroApplied = [this]
    {
        if (wrapperType == wrapperType_LV2)
            hostReportPending.store (true);
    };
}

VeltraneProcessor::~VeltraneProcessor() = default;

const juce::String VeltraneProcessor::getName() const { return "Veltrane!"; }

void VeltraneProcessor::releaseResources() {}

bool VeltraneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    return input.isDisabled() || input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
}

double VeltraneProcessor::getTailLengthSeconds() const { return 4.0; }
bool VeltraneProcessor::acceptsMidi() const { return false; }
bool VeltraneProcessor::producesMidi() const { return false; }
bool VeltraneProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* VeltraneProcessor::createEditor()
{
    return new VeltraneEditor (*this);
}

bool VeltraneProcessor::hasEditor() const { return true; }

juce::AudioProcessorParameter* VeltraneProcessor::getBypassParameter() const
{
    // JUCE's LV2 wrapper would overwrite a bypass handed to it from its "enabled" port before
    // every block, undoing the window's own switch and reporting it to the host each time. LV2
    // hosts switch the plug-in off with that port instead (the wrapper then passes the audio
    // through), and the bundle's description leaves `bypass` out, so they show one bypass.
    if (wrapperType == wrapperType_LV2)
        return nullptr;

    return bypassParameter;
}

void VeltraneProcessor::reportValuesToHost()
{
    if (wrapperType != wrapperType_LV2 && wrapperType != wrapperType_VST3)
        return;

    // `bypass` is no parameter LV2 hosts know (see getBypassParameter).
    for (auto* parameter : getParameters())
        if (wrapperType != wrapperType_LV2 || parameter != bypassParameter)
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void VeltraneProcessor::restoreValuesReplayedOverAState() noexcept
{
    // Values travel to hosts and back as normalised floats; a plain value's round trip through
    // its range may move the last bits, hence the small margin.
    constexpr float sameValue = 1.0e-6f;
    const Macros::Hold holdMacros (macros);
    for (std::size_t i = 0; i < parameterObjects.size(); ++i)
    {
        auto* parameter = parameterObjects[i];
        const auto now = parameter->getValue();
        const auto restored = restoredValues[i].load (std::memory_order_relaxed);
        if (std::abs (now - restored) > sameValue && std::abs (now - valuesBeforeRestore[i].load (std::memory_order_relaxed)) <= sameValue)
            parameter->setValueNotifyingHost (restored);
    }
}

int VeltraneProcessor::getNumPrograms() { return PresetManager::getFactoryPresetNames().size(); }
int VeltraneProcessor::getCurrentProgram() { return currentProgram; }

const juce::String VeltraneProcessor::getProgramName (int index)
{
    return PresetManager::getFactoryPresetNames()[index];
}

void VeltraneProcessor::setCurrentProgram (int index)
{
    // A program chosen after a state restore is the host's choice: its values stand.
    restoreWatchPending.store (false);

    // The clamped index is kept whatever happens next, as hosts expect.
    currentProgram = juce::jlimit (0, getNumPrograms() - 1, index);

    if (presets.loadFactoryProgram (currentProgram) && wrapperType == wrapperType_LV2)
        reportValuesToHost();
}

void VeltraneProcessor::changeProgramName (int, const juce::String&) {}

void VeltraneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (1, samplesPerBlock);

    // The LV2 wrapper prepares once, right after it starts listening: the host learns every
    // value with the first block instead of assuming its own.
    if (wrapperType == wrapperType_LV2)
        reportValuesToHost();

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
    limiter.setThreshold (-0.3f);
    limiter.setRelease (50.0f);

    for (auto* bus : { &dualBuffer, &harmonyBufferA, &harmonyBufferB, &wetBuffer, &stageCopy, &bypassCopy })
    {
        bus->setSize (2, preparedBlockSize, false, false, false);
        bus->clear();
    }
    scratch.prepare (preparedBlockSize);
    scopeRing.prepare (sampleRate);

    const auto fade = veltrane::LinearSmoother::samplesFor (switchFadeSeconds, sampleRate);
    for (auto* module : { &dynamicsSwitch, &filterSwitch, &dualSwitch, &harmonySwitch, &delaySwitch, &spaceSwitch, &eqSwitch, &masterSwitch, &limiterSwitch })
        module->setFadeLength (fade);
    for (auto& gain : harmonyGains)
        gain.setRampLength (fade);
    drySendGain.setRampLength (fade);
    outputWidth.setRampLength (fade);
    processing.setFadeLength (fade);
    processing.snap (! isOn (veltrane::Param::bypass));
    returningFromBypass = false;
    const auto resetFade = veltrane::LinearSmoother::samplesFor (resetFadeSeconds, sampleRate);
    audible.setFadeLength (resetFade);
    inputFadeIn.setFadeLength (resetFade);
    audible.snap (true);
    inputFadeIn.snap (true);
    resetPending = false;
    lastBlockSilent = true;
    snapPending = true;

    if (sampleRate > 0.0)
        updateEQCoefficients();
}

void VeltraneProcessor::resetEngines() noexcept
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

void VeltraneProcessor::snapSwitches() noexcept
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

    inputGain.setGainDecibels (read (Param::inputGain));
    inputGain.reset();
    outputGain.setGainDecibels (read (Param::outputGain));
    outputGain.reset();
}

void VeltraneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    if (restoreWatchPending.load (std::memory_order_relaxed) && restoreWatchPending.exchange (false, std::memory_order_acquire))
        restoreValuesReplayedOverAState();

    if (hostReportPending.load (std::memory_order_relaxed) && hostReportPending.exchange (false))
        reportValuesToHost();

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
            resetEngines();
            buffer.clear();
            return;
        }
        else
        {
            resetPending = true;
            audible.setOn (false);
        }
    }

    const auto numSamples = buffer.getNumSamples();
    if (numSamples <= 0 || preparedBlockSize <= 0)
        return;

    if (numSamples <= preparedBlockSize)
    {
        processChunk (buffer);
        return;
    }

    // A host that exceeds the prepared size gets the block in prepared-size pieces, so no bus
    // is ever written past its end. Once a reset's fade out ends, the rest of the block is silent.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        const auto fadingOut = resetPending;
        processChunk (piece);
        if (fadingOut && ! resetPending)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.clear (channel, start + length, numSamples - start - length);
            break;
        }
    }
}

void VeltraneProcessor::processChunk (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    const auto numInputChannels = getTotalNumInputChannels();

    if (numInputChannels == 1 && numChannels >= 2 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    for (auto channel = juce::jmax (2, numInputChannels); channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    if (snapPending)
    {
        snapSwitches();
        processing.snap (! isOn (veltrane::Param::bypass));
    }

    // After a reset the input comes back in with a short fade.
    if (inputFadeIn.isMoving())
    {
        auto* gains = scratch.gains.data();
        inputFadeIn.fill (gains, numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), gains, numSamples);
    }

    // Back from a full bypass the chain starts cleared, hearing its input fade in while its
    // output crossfades over the bypassed signal.
    const auto processed = ! isOn (veltrane::Param::bypass);
    if (processed && processing.isSilent())
    {
        resetEngines();
        dynamics.openGate(); // the input fades in: the gate fades with it, not after it
        snapSwitches();
        returningFromBypass = true;
    }
    processing.setOn (processed);

    if (processing.isSilent())
    {
        returningFromBypass = false;
        snapPending = false;
        if (! audible.isFullyOn())
        {
            auto* gains = scratch.gains.data();
            audible.fill (gains, numSamples);
            for (int channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), gains, numSamples);
        }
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

    inputGain.setGainDecibels (read (veltrane::Param::inputGain));
    {
        juce::dsp::AudioBlock<float> block (buffer);
        inputGain.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    const auto peakL = numChannels >= 1 ? magnitudeOrZero (buffer, 0, numSamples) : 0.0f;
    const auto peakR = numChannels >= 2 ? magnitudeOrZero (buffer, 1, numSamples) : peakL;
    smoothedInputPeakL = 0.7f * smoothedInputPeakL + 0.3f * peakL;
    smoothedInputPeakR = 0.7f * smoothedInputPeakR + 0.3f * peakR;
    inputLevelL.store (smoothedInputPeakL);
    inputLevelR.store (smoothedInputPeakR);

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

    if (crossfadingBypass)
        crossfade (buffer, bypassCopy, bypassGains, numSamples);

    // A reset's fade out: once silent, the rest of the block stays silent and the engines are
    // cleared after it.
    if (! audible.isFullyOn())
    {
        auto* gains = scratch.gains.data();
        audible.fill (gains, numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), gains, numSamples);
    }

    publishOutput (buffer, numSamples);
    lastBlockSilent = peakL == 0.0f && peakR == 0.0f && lastOutputPeak == 0.0f;
    snapPending = false;

    if (resetPending && audible.isSilent())
        finishFadedReset();
}

void VeltraneProcessor::finishFadedReset() noexcept
{
    resetPending = false;
    resetEngines();
    dynamics.openGate(); // the input fades in: the gate fades with it, not after it
    audible.snap (true);
    inputFadeIn.snap (false);
    inputFadeIn.setOn (true);
}

void VeltraneProcessor::crossfade (juce::AudioBuffer<float>& processed, const juce::AudioBuffer<float>& original, const float* gains, int numSamples) noexcept
{
    for (int channel = 0; channel < juce::jmin (2, processed.getNumChannels(), original.getNumChannels()); ++channel)
    {
        auto* out = processed.getWritePointer (channel);
        const auto* in = original.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
            out[i] = in[i] + gains[i] * (out[i] - in[i]);
    }
}

juce::AudioBuffer<float>& VeltraneProcessor::copyForStage (const juce::AudioBuffer<float>& source, int numSamples, const float* gains) noexcept
{
    const auto channels = juce::jmin (2, source.getNumChannels());
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* from = source.getReadPointer (juce::jmin (channel, channels - 1));
        auto* to = stageCopy.getWritePointer (channel);
        if (gains != nullptr)
            juce::FloatVectorOperations::multiply (to, from, gains, numSamples);
        else
            juce::FloatVectorOperations::copy (to, from, numSamples);
    }
    return stageCopy;
}

void VeltraneProcessor::assembleWetBus (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const auto numChannels = buffer.getNumChannels();
    const auto wetChannels = wetBuffer.getNumChannels();

    for (int channel = 0; channel < juce::jmin (2, wetChannels); ++channel)
        wetBuffer.clear (channel, 0, numSamples);

    if (harmonySwitch.isActive())
        addHarmonyToWet (numSamples);

    if (dualSwitch.isActive() && numSamples > 0)
    {
        if (dualSwitch.isOutputFading())
        {
            // Switched off, the doubler fades out of the bus.
            auto* gains = scratch.gains.data();
            dualSwitch.fillOutputGains (gains, numSamples);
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

    // The dry send opens below Z 0.5; its level glides.
    const auto dryZ = read (veltrane::Param::dryZ);
    const auto sendGain = dryZ < 0.5f ? 2.0f * (0.5f - dryZ) : 0.0f;
    if (snapPending)
        drySendGain.snapTo (sendGain);
    else
        drySendGain.setTarget (sendGain);

    if (numChannels >= 1 && (drySendGain.isRamping() || sendGain > 0.0f))
    {
        const auto sentChannels = numChannels == 1 ? 1 : 2;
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

    for (int channel = 0; channel < wetChannels; ++channel)
    {
        auto* samples = wetBuffer.getWritePointer (channel);
        juce::FloatVectorOperations::multiply (samples, 1.4f, numSamples);
        juce::FloatVectorOperations::clip (samples, samples, -1.0f, 1.0f, numSamples);
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeltraneProcessor();
}
