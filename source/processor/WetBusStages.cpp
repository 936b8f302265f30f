#include "PluginProcessor.h"

#include "../dsp/OutputStage.h"

using veltrane::Param;

// "Space Mix" has no audio function: the factory presets set it while it did nothing, and a
// reverb return read from it would upset their balance.

std::optional<double> VeltraneProcessor::readHostBpm() const
{
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm())
                return *bpm;
    return std::nullopt;
}

void VeltraneProcessor::processDelay (int numSamples)
{
    if (! isOn (Param::delayEnabled))
        return;

    // The sphere coordinates first: the chain holds them from before the voices.
    DelayEngine::Settings settings;
    settings.widthX = read (Param::delayX);
    settings.toneY = read (Param::delayY);
    settings.timeMs = read (Param::delayTime);
    settings.sync = isOn (Param::delaySync);
    settings.division = choiceIndex (Param::delayDivision);
    if (settings.sync)
        settings.hostBpm = readHostBpm();
    settings.feedbackZ = read (Param::delayZ);
    settings.feedback = read (Param::delayFeedback);
    settings.pingPong = isOn (Param::delayPingPong);
    settings.ducking = read (Param::delayDucking);
    settings.tone = read (Param::delayTone);
    settings.width = read (Param::delayWidth);
    settings.motionTarget = motionTargetIndex;
    settings.motionValue = motionValue;
    settings.mode = choiceIndex (Param::delayMode);
    settings.reverse = isOn (Param::delayReverse);

    auto* right = wetBuffer.getNumChannels() > 1 ? wetBuffer.getWritePointer (1) : nullptr;
    delayEngine.process (wetBuffer.getWritePointer (0), right, numSamples, settings);
}

void VeltraneProcessor::processSpace (int numSamples)
{
    if (! isOn (Param::spaceEnabled))
        return;

    SpaceEngine::Settings settings;
    settings.shimmerX = read (Param::shimmerX);
    settings.shimmerY = read (Param::shimmerY);
    settings.shimmerZ = read (Param::shimmerZ);
    settings.coreY = read (Param::coreY);
    settings.coreZ = read (Param::coreZ);
    settings.decay = read (Param::spaceDecay);
    settings.size = read (Param::spaceSize);
    settings.diffusion = read (Param::spaceDiffusion);
    settings.shimmer = read (Param::spaceShimmer);
    settings.modDepth = read (Param::spaceModDepth);
    settings.freeze = isOn (Param::spaceFreeze);
    settings.motionTarget = motionTargetIndex;
    settings.motionValue = motionValue;

    auto* right = wetBuffer.getNumChannels() > 1 ? wetBuffer.getWritePointer (1) : nullptr;
    spaceEngine.process (wetBuffer.getWritePointer (0), right, numSamples, settings);
}

void VeltraneProcessor::updateEQCoefficients() noexcept
{
    // The rate the filters run at: the one of the last preparation.
    equaliser.updateCoefficients (preparedSampleRate,
                                  read (Param::eqLowGain),
                                  read (Param::eqMidGain),
                                  read (Param::eqHighGain),
                                  read (Param::eqPresenceGain));
}

void VeltraneProcessor::processEqualiser (int numSamples)
{
    if (! isOn (Param::eqEnabled))
        return;

    updateEQCoefficients();
    equaliser.process (wetBuffer, numSamples);
}

void VeltraneProcessor::processMixAndMaster (juce::AudioBuffer<float>& buffer, int numSamples)
{
    MasterDSP::MixSettings mix;
    mix.panX = read (Param::dryX);
    mix.tiltY = read (Param::dryY);
    mix.wetGain = read (Param::mixWet);
    mix.dryGain = isOn (Param::mixKillDry) ? 0.0f : read (Param::mixDry);
    master.mix (buffer, wetBuffer, numSamples, mix);

    const auto coreX = read (Param::coreX);
    const auto width = read (Param::masterWidth);
    MasterDSP::applyWidth (buffer, numSamples, MasterDSP::widthFactor (coreX, width, motionTargetIndex, motionValue));

    if (! isOn (Param::masterEnabled))
        return;

    depthStage.process (buffer, numSamples, read (Param::masterDepth));

    const auto saturate = read (Param::masterSaturate);
    const auto glue = read (Param::masterGlue);
    const auto style = choiceIndex (Param::masterStyle);
    master.processMaster (buffer, numSamples, saturate, glue, style);
}

void VeltraneProcessor::processOutput (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const auto numChannels = buffer.getNumChannels();
    if (numChannels < 1 || numSamples < 1)
        return;

    juce::dsp::AudioBlock<float> block (buffer);
    outputGain.setGainDecibels (read (Param::outputGain));
    outputGain.process (juce::dsp::ProcessContextReplacing<float> (block));

    // Out width: mid/side on the final signal, before the limiter sees it (1 leaves it alone).
    MasterDSP::applyWidth (buffer, numSamples, read (Param::outputWidth));

    if (isOn (Param::outputLimiter))
    {
        // The limiter is prepared for a stereo bus; channels beyond the second are silent anyway.
        auto stereo = block.getSubsetChannelBlock (0, static_cast<std::size_t> (juce::jmin (numChannels, 2)));
        limiter.process (juce::dsp::ProcessContextReplacing<float> (stereo));
    }

    veltrane::repairSilentRightChannel (buffer, numSamples);

    const auto peaks = veltrane::measureOutputPeaks (buffer, numSamples);
    outputPeakSmoothL = veltrane::smoothMeter (outputPeakSmoothL, peaks.left);
    outputPeakSmoothR = veltrane::smoothMeter (outputPeakSmoothR, peaks.right);
    outputLevelL.store (outputPeakSmoothL);
    outputLevelR.store (outputPeakSmoothR);

    const auto* left = buffer.getReadPointer (0);
    scopeRing.push (left, numChannels > 1 ? buffer.getReadPointer (1) : left, numSamples);
}
