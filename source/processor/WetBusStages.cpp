#include "SignalChain.h"

#include "../dsp/OutputStage.h"

using veltrane::Param;

// "Space Mix" has no audio function: the factory presets set it while it did nothing, and a
// reverb return read from it would upset their balance.

std::optional<double> SignalChain::readHostBpm() const
{
    if (auto* host = blockPlayHead)
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm())
                return *bpm;
    return std::nullopt;
}

template <typename Stage>
void SignalChain::runSwitchedWetStage (ModuleSwitch& stageSwitch, int numSamples, Stage&& stage)
{
    if (! stageSwitch.isInputFading() && ! stageSwitch.isOutputFading())
    {
        stage();
        return;
    }

    // The stage makes Y of its input gIn x bus (the delay adds its echoes to it, the reverb
    // replaces it); the bus becomes bus + gOut x (Y - gIn x bus), so a fading input is heard only
    // through the stage and the stage's own output fades as a whole.
    const auto& bus = copyForStage (wetBuffer, numSamples);
    auto* inputGains = scratch.switchInputGains.data();
    auto* outputGains = scratch.switchOutputGains.data();
    stageSwitch.fillInputGains (inputGains, numSamples);
    stageSwitch.fillOutputGains (outputGains, numSamples);
    for (int channel = 0; channel < juce::jmin (2, wetBuffer.getNumChannels()); ++channel)
        juce::FloatVectorOperations::multiply (wetBuffer.getWritePointer (channel), inputGains, numSamples);

    stage();

    for (int channel = 0; channel < juce::jmin (2, wetBuffer.getNumChannels()); ++channel)
    {
        auto* out = wetBuffer.getWritePointer (channel);
        const auto* in = bus.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
            out[i] = in[i] + outputGains[i] * (out[i] - inputGains[i] * in[i]);
    }
}

void SignalChain::processDelay (int numSamples)
{
    // Back from silence the lines start empty and hear the bus fade in; switched off, the
    // echoes fade out of it.
    if (! startStage (delaySwitch, Param::delayEnabled, [this]
                      { delayEngine.reset(); }))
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
    settings.motion = motionSpan;
    settings.mode = choiceIndex (Param::delayMode);
    settings.reverse = isOn (Param::delayReverse);

    auto* right = wetBuffer.getNumChannels() > 1 ? wetBuffer.getWritePointer (1) : nullptr;
    runSwitchedWetStage (delaySwitch, numSamples, [&]
                         { delayEngine.process (wetBuffer.getWritePointer (0), right, numSamples, settings); });
}

void SignalChain::processSpace (int numSamples)
{
    // Back from silence the reverb starts empty and hears the bus fade in; switched off, it
    // crossfades back to the bus it replaced.
    if (! startStage (spaceSwitch, Param::spaceEnabled, [this]
                      { spaceEngine.reset(); }))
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
    settings.motion = motionSpan;

    // The mix panel's SPACE is the reverb's return level g, its default (g = 1) the reverb as it
    // comes. The reverb replaces the bus, so below the default the bus it heard fills the rest
    // (1 - g): less SPACE is less reverb around the voices, not quieter voices.
    // (The stored default may come back a rounding away from it: that is the default too.)
    const auto exactLevel = read (Param::mixSpace) / veltrane::definition (Param::mixSpace).defaultValue;
    const auto returnLevel = std::abs (exactLevel - 1.0f) < 1.0e-4f ? 1.0f : exactLevel;
    if (snapPending)
        spaceReturn.snapTo (returnLevel);
    else
        spaceReturn.setTarget (returnLevel);

    const auto channels = juce::jmin (2, wetBuffer.getNumChannels());
    auto* right = channels > 1 ? wetBuffer.getWritePointer (1) : nullptr;
    runSwitchedWetStage (spaceSwitch, numSamples, [&]
                         {
                             const auto atUnity = ! spaceReturn.isRamping() && spaceReturn.getCurrent() == 1.0f;
                             if (atUnity)
                             {
                                 spaceEngine.process (wetBuffer.getWritePointer (0), right, numSamples, settings);
                                 return;
                             }
                             for (int c = 0; c < channels; ++c)
                                 spaceInput.copyFrom (c, 0, wetBuffer, c, 0, numSamples);
                             spaceEngine.process (wetBuffer.getWritePointer (0), right, numSamples, settings);

                             auto* gains = scratch.levelGains.data();
                             spaceReturn.fill (gains, numSamples);
                             for (int c = 0; c < channels; ++c)
                             {
                                 auto* out = wetBuffer.getWritePointer (c);
                                 const auto* heard = spaceInput.getReadPointer (c);
                                 for (int i = 0; i < numSamples; ++i)
                                     out[i] = gains[i] * out[i] + std::max (0.0f, 1.0f - gains[i]) * heard[i];
                             } });
}

void SignalChain::updateEQCoefficients() noexcept
{
    // The rate the filters run at: the one of the last preparation.
    equaliser.updateCoefficients (preparedSampleRate,
                                  read (Param::eqLowGain),
                                  read (Param::eqMidGain),
                                  read (Param::eqHighGain),
                                  read (Param::eqPresenceGain));
}

void SignalChain::processEqualiser (int numSamples)
{
    if (! startStage (eqSwitch, Param::eqEnabled, [this]
                      { equaliser.reset(); }))
        return;

    const auto low = read (Param::eqLowGain), mid = read (Param::eqMidGain), high = read (Param::eqHighGain), presence = read (Param::eqPresenceGain);
    runFadingOutput (eqSwitch, wetBuffer, numSamples, scratch.levelGains.data(), [&]
                     { equaliser.process (wetBuffer, numSamples, preparedSampleRate, low, mid, high, presence); });
}

void SignalChain::processMixAndMaster (juce::AudioBuffer<float>& buffer, int numSamples)
{
    MasterDSP::MixSettings mix;
    mix.panX = read (Param::dryX);
    mix.tiltY = read (Param::dryY);
    mix.wetGain = read (Param::mixWet);
    mix.dryGain = isOn (Param::mixKillDry) ? 0.0f : read (Param::mixDry);
    master.mix (buffer, wetBuffer, numSamples, mix);

    const auto coreX = read (Param::coreX);
    const auto width = read (Param::masterWidth);
    master.applyWidth (buffer, numSamples, coreX, width, motionSpan);

    // The master section's switch crossfades; its glue envelope stands still while it is off.
    masterSwitch.update (isOn (Param::masterEnabled));
    if (! masterSwitch.isActive())
        return;

    const auto saturate = read (Param::masterSaturate);
    const auto glue = read (Param::masterGlue);
    const auto style = choiceIndex (Param::masterStyle);
    runFadingOutput (masterSwitch, buffer, numSamples, scratch.levelGains.data(), [&]
                     {
                         depthStage.process (buffer, numSamples, read (Param::masterDepth));
                         master.processMaster (buffer, numSamples, saturate, glue, style); });
}

void SignalChain::processOutput (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const auto numChannels = buffer.getNumChannels();
    if (numChannels < 1 || numSamples < 1)
        return;

    juce::dsp::AudioBlock<float> block (buffer);
    outputGain.setGainDecibels (read (Param::outputGain));
    if (outputGain.isSmoothing() || outputGain.getGainLinear() != 1.0f) // at unity it changes nothing
        outputGain.process (juce::dsp::ProcessContextReplacing<float> (block));

    // Out width: mid/side on the final signal, before the limiter sees it (1 leaves it alone);
    // a change glides.
    const auto width = read (Param::outputWidth);
    if (snapPending)
        outputWidth.snapTo (width);
    else
        outputWidth.setTarget (width);
    if (! outputWidth.isRamping())
    {
        MasterDSP::applyWidth (buffer, numSamples, width);
    }
    else
    {
        auto* widths = scratch.levelGains.data();
        outputWidth.fill (widths, numSamples);
        MasterDSP::applyWidth (buffer, numSamples, widths);
    }

    // The limiter's switch crossfades; back from silence it starts from a reset.
    if (startStage (limiterSwitch, Param::outputLimiter, [this]
                    { limiter.reset(); }))
    {
        // The limiter is prepared for a stereo bus; channels beyond the second are silent anyway.
        auto stereo = block.getSubsetChannelBlock (0, static_cast<std::size_t> (juce::jmin (numChannels, 2)));
        runFadingOutput (limiterSwitch, buffer, numSamples, scratch.levelGains.data(), [&]
                         { limiter.process (juce::dsp::ProcessContextReplacing<float> (stereo)); });
    }

    veltrane::repairSilentRightChannel (buffer, numSamples);
}

void SignalChain::publishOutput (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const auto numChannels = buffer.getNumChannels();
    if (numChannels < 1 || numSamples < 1)
        return;

    const auto peaks = veltrane::measureOutputPeaks (buffer, numSamples);
    outputPeakSmoothL = veltrane::smoothMeter (outputPeakSmoothL, peaks.left);
    outputPeakSmoothR = veltrane::smoothMeter (outputPeakSmoothR, peaks.right);
    outputLevelL.store (outputPeakSmoothL);
    outputLevelR.store (outputPeakSmoothR);
    lastOutputPeak = std::max (peaks.left, peaks.right);

    const auto* left = buffer.getReadPointer (0);
    scopeRing.push (left, numChannels > 1 ? buffer.getReadPointer (1) : left, numSamples);
}
