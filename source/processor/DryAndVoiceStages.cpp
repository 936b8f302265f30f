#include "PluginProcessor.h"

#include "../dsp/MotionModulator.h"

using veltrane::Param;

void VeltraneProcessor::processDynamics (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // The first stage of the chain notes the block length for the motion step, which has no
    // buffer of its own.
    currentBlockLength = numSamples;

    DynamicsDSP::Settings settings;
    settings.enabled = isOn (Param::dynamicsEnabled);
    if (! settings.enabled)
        return;

    settings.gateThresholdDb = read (Param::gateThreshold);
    settings.compThresholdDb = read (Param::compThreshold);
    settings.ratio = read (Param::compRatio);
    settings.attackMs = read (Param::compAttack);
    settings.releaseMs = read (Param::compRelease);
    settings.makeupDb = read (Param::compMakeup);
    dynamics.process (buffer, numSamples, settings);
}

void VeltraneProcessor::computeMotion (const juce::AudioBuffer<float>& buffer)
{
    if (! isOn (Param::motionEnabled))
    {
        motionSource.reset();
        motionPhase = 0.0f;
        motionValue = 0.0f;
        motionTargetIndex = 0;
        return;
    }

    const auto freeRate = read (Param::motionRate);
    const auto sync = isOn (Param::motionSync);

    std::optional<double> bpm;
    auto division = 0;
    if (sync)
    {
        if (auto* hostPlayHead = getPlayHead())
            if (const auto position = hostPlayHead->getPosition())
                if (const auto hostBpm = position->getBpm())
                    bpm = *hostBpm;

        // Motion and delay always share one division.
        division = choiceIndex (Param::delayDivision);
    }

    const auto rate = veltrane::motion::rateHz (freeRate, sync, bpm, division);
    motionPhase = veltrane::motion::advancePhase (motionPhase, currentBlockLength, rate, preparedSampleRate);
    const auto cycles = preparedSampleRate > 0.0 ? currentBlockLength * rate / preparedSampleRate : 0.0;
    motionValue = motionSource.blockValue (choiceIndex (Param::motionType), read (Param::motionShape), motionPhase, cycles, rate, read (Param::motionDepth), buffer, currentBlockLength);
    motionTargetIndex = choiceIndex (Param::motionTarget);
}

void VeltraneProcessor::processFilter (juce::AudioBuffer<float>& buffer, int numSamples)
{
    FilterDSP::Settings settings;
    settings.enabled = isOn (Param::filterEnabled);
    if (! settings.enabled)
    {
        filterDsp.process (buffer, numSamples, settings, motionValue, motionTargetIndex);
        return;
    }

    settings.type = choiceIndex (Param::filterType);
    settings.cutoffHz = read (Param::filterCutoff);
    settings.resonance = read (Param::filterResonance);
    settings.drive = read (Param::filterDrive);
    settings.envAmount = read (Param::filterEnvAmount);
    settings.series = isOn (Param::filterSeries);
    filterDsp.process (buffer, numSamples, settings, motionValue, motionTargetIndex);
}

void VeltraneProcessor::processFilterSeries (int numSamples)
{
    // With "Filter Series" the assembled wet bus passes through the filter as well; the filter
    // knows whether this block asked for it.
    filterDsp.processSeries (wetBuffer, numSamples);
}

void VeltraneProcessor::readZurovorezCoordinates()
{
    auto& c = heldCoordinates;
    c.dryX = read (Param::dryX);
    c.dryY = read (Param::dryY);
    c.dryZ = read (Param::dryZ);
    c.voiceAY = read (Param::voiceAY);
    c.voiceAZ = read (Param::voiceAZ);
    c.voiceBY = read (Param::voiceBY);
    c.voiceBZ = read (Param::voiceBZ);
    c.dualX = read (Param::dualX);
    c.dualY = read (Param::dualY);
    c.dualZ = read (Param::dualZ);
    c.delayX = read (Param::delayX);
    c.delayY = read (Param::delayY);
    c.shimmerX = read (Param::shimmerX);
    c.shimmerY = read (Param::shimmerY);
    c.shimmerZ = read (Param::shimmerZ);
}

void VeltraneProcessor::processDoubler (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    DualVoiceDSP::Settings settings;
    settings.enabled = isOn (Param::dualEnabled);
    if (! settings.enabled)
        return;

    settings.detuneCents = read (Param::dualDetune);
    settings.drift = read (Param::dualDrift);
    settings.delayMs = read (Param::dualDelayMs);
    settings.humanize = read (Param::dualHumanize);
    settings.width = read (Param::dualWidth);

    const DualVoiceDSP::Coordinates coordinates { heldCoordinates.dualX, heldCoordinates.dualY, heldCoordinates.dualZ };
    dualVoice.process (buffer, numSamples, dualBuffer, settings, coordinates);
    dualTilt.process (dualBuffer, numSamples, read (Param::dualToneOffset));
}

void VeltraneProcessor::processHarmony (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    HarmonyEngine::Settings settings;
    settings.enabled = isOn (Param::harmonyEnabled);
    if (! settings.enabled)
    {
        // The engine notes that it was off, so its voices start from silence when switched on.
        harmonyEngine.process (buffer, numSamples, harmonyBufferA, harmonyBufferB, settings, {});
        return;
    }

    settings.key = choiceIndex (Param::harmonyKey);
    settings.scale = choiceIndex (Param::harmonyScale);
    settings.intervalA = choiceIndex (Param::harmonyVoiceAInterval);
    settings.intervalB = choiceIndex (Param::harmonyVoiceBInterval);
    settings.levelA = read (Param::harmonyVoiceALevel);
    settings.levelB = read (Param::harmonyVoiceBLevel);
    settings.spread = read (Param::harmonySpread);
    settings.humanize = read (Param::harmonyHumanize);
    settings.formant = read (Param::harmonyFormant);
    settings.trackingMode = choiceIndex (Param::harmonyTrackingMode);

    const HarmonyEngine::Coordinates coordinates { heldCoordinates.voiceAY, heldCoordinates.voiceBY };
    harmonyEngine.process (buffer, numSamples, harmonyBufferA, harmonyBufferB, settings, coordinates);
}

void VeltraneProcessor::addHarmonyToWet (int numSamples)
{
    if (numSamples <= 0 || wetBuffer.getNumChannels() < 2)
        return;

    const auto harmonyMix = read (Param::mixHarmony);
    const auto gainsA = HarmonyEngine::wetGains (read (Param::harmonyVoiceALevel), harmonyMix, read (Param::voiceAX), heldCoordinates.voiceAZ);
    const auto gainsB = HarmonyEngine::wetGains (read (Param::harmonyVoiceBLevel), harmonyMix, read (Param::voiceBX), heldCoordinates.voiceBZ);

    // Voice A first, then voice B.
    wetBuffer.addFrom (0, 0, harmonyBufferA, 0, 0, numSamples, gainsA.left);
    wetBuffer.addFrom (1, 0, harmonyBufferA, 1, 0, numSamples, gainsA.right);
    wetBuffer.addFrom (0, 0, harmonyBufferB, 0, 0, numSamples, gainsB.left);
    wetBuffer.addFrom (1, 0, harmonyBufferB, 1, 0, numSamples, gainsB.right);
}
