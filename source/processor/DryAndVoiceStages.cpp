#include "SignalChain.h"

#include "../dsp/MotionModulator.h"

using veltrane::Param;

void SignalChain::processDynamics (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // The first stage of the chain notes the block length for the motion step, which has no
    // buffer of its own.
    currentBlockLength = numSamples;

    // Back from silence the detectors start empty; switched off, the stage fades out.
    if (! startStage (dynamicsSwitch, Param::dynamicsEnabled, [this]
                      { dynamics.reset(); }))
        return;

    DynamicsDSP::Settings settings;
    settings.gateThresholdDb = read (Param::gateThreshold);
    settings.compThresholdDb = read (Param::compThreshold);
    settings.ratio = read (Param::compRatio);
    settings.attackMs = read (Param::compAttack);
    settings.releaseMs = read (Param::compRelease);
    settings.makeupDb = read (Param::compMakeup);

    runFadingOutput (dynamicsSwitch, buffer, numSamples, scratch.gains.data(), [&]
                     { dynamics.process (buffer, numSamples, settings); });
}

void SignalChain::computeMotion (const juce::AudioBuffer<float>& buffer)
{
    // The block starts where the last one ended (or, right after a reset, where this one ends).
    const auto start = motionSpan.end;

    veltrane::MotionState end;
    if (isOn (Param::motionEnabled))
    {
        const auto freeRate = read (Param::motionRate);
        const auto sync = isOn (Param::motionSync);

        std::optional<double> bpm;
        auto division = 0;
        if (sync)
        {
            bpm = readHostBpm();

            // Motion and delay always share one division.
            division = choiceIndex (Param::delayDivision);
        }

        const auto rate = veltrane::motion::rateHz (freeRate, sync, bpm, division);
        motionPhase = veltrane::motion::advancePhase (motionPhase, currentBlockLength, rate, preparedSampleRate);
        const auto cycles = preparedSampleRate > 0.0 ? currentBlockLength * rate / preparedSampleRate : 0.0;
        end.value = motionSource.blockValue (choiceIndex (Param::motionType), read (Param::motionShape), motionPhase, cycles, rate, read (Param::motionDepth), buffer, currentBlockLength);
        end.target = veltrane::motionTargetFromIndex (choiceIndex (Param::motionTarget));
    }
    else
    {
        motionSource.reset();
        motionPhase = 0.0f;
    }

    motionSpan = { snapPending ? end : start, end };
}

void SignalChain::processFilter (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (filterSwitch.update (isOn (Param::filterEnabled)))
        filterDsp.reset();

    FilterDSP::Settings settings;
    if (! filterSwitch.isActive())
    {
        // The filter notes that it was off, so the wet bus does not pass through it either.
        settings.enabled = false;
        filterDsp.process (buffer, numSamples, settings, motionSpan);
        return;
    }

    settings.type = choiceIndex (Param::filterType);
    settings.cutoffHz = read (Param::filterCutoff);
    settings.resonance = read (Param::filterResonance);
    settings.drive = read (Param::filterDrive);
    settings.envAmount = read (Param::filterEnvAmount);
    settings.series = isOn (Param::filterSeries);

    // Noted for the wet bus pass: the fade may end within this block.
    // The gains are kept for the wet bus, which fades through the filter the same way.
    filterFadesThisBlock = filterSwitch.isOutputFading();
    runFadingOutput (filterSwitch, buffer, numSamples, scratch.filterSwitchGains.data(), [&]
                     { filterDsp.process (buffer, numSamples, settings, motionSpan); });
}

void SignalChain::processFilterSeries (int numSamples)
{
    // With "Filter Series" the assembled wet bus passes through the filter as well; the filter
    // knows whether this block asked for it.
    if (! filterDsp.runsSeries())
        return;
    if (! filterFadesThisBlock)
    {
        filterDsp.processSeries (wetBuffer, numSamples);
        return;
    }

    const auto& bus = copyForStage (wetBuffer, numSamples);
    filterDsp.processSeries (wetBuffer, numSamples);
    crossfade (wetBuffer, bus, scratch.filterSwitchGains.data(), numSamples);
}

void SignalChain::readZurovorezCoordinates()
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

void SignalChain::processDoubler (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    // Back from silence the doubler starts with empty lines and hears its input fade in.
    if (! startStage (dualSwitch, Param::dualEnabled, [this]
                      {
                          dualVoice.reset();
                          dualTilt.reset(); }))
        return;

    DualVoiceDSP::Settings settings;
    settings.detuneCents = read (Param::dualDetune);
    settings.drift = read (Param::dualDrift);
    settings.delayMs = read (Param::dualDelayMs);
    settings.humanize = read (Param::dualHumanize);
    settings.width = read (Param::dualWidth);

    const DualVoiceDSP::Coordinates coordinates { heldCoordinates.dualX, heldCoordinates.dualY, heldCoordinates.dualZ };
    if (! dualSwitch.isInputFading())
    {
        dualVoice.process (buffer, numSamples, dualBuffer, settings, coordinates);
    }
    else
    {
        auto* gains = scratch.gains.data();
        dualSwitch.fillInputGains (gains, numSamples);
        dualVoice.process (copyForStage (buffer, numSamples, gains), numSamples, dualBuffer, settings, coordinates);
    }
    dualTilt.process (dualBuffer, numSamples, read (Param::dualToneOffset));
}

void SignalChain::processHarmony (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    // Back from silence the voices start with empty rings and hear their input fade in.
    const auto starting = harmonySwitch.update (isOn (Param::harmonyEnabled));
    if (starting)
        harmonyEngine.reset();

    HarmonyEngine::Settings settings;
    if (! harmonySwitch.isActive())
    {
        // The engine notes that it was off, so its voices start from silence when switched on.
        settings.enabled = false;
        harmonyEngine.process (buffer, numSamples, harmonyBufferA, harmonyBufferB, settings, {});
        followedNote.store (-1, std::memory_order_relaxed);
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

    // Each voice channel reaches the wet bus at its level (which the engine applies), the
    // spread (likewise) and its pan and mix gain. While any of them glides, or the voices fade
    // out, the engine leaves level and spread alone and the whole gain is applied here.
    const auto harmonyMix = read (Param::mixHarmony);
    wetGainsA = HarmonyEngine::wetGains (settings.levelA, harmonyMix, read (Param::voiceAX), heldCoordinates.voiceAZ);
    wetGainsB = HarmonyEngine::wetGains (settings.levelB, harmonyMix, read (Param::voiceBX), heldCoordinates.voiceBZ);
    const float totals[] { settings.levelA * wetGainsA.left,
                           settings.levelA * (1.0f - settings.spread) * wetGainsA.right,
                           settings.levelB * (1.0f - settings.spread) * wetGainsB.left,
                           settings.levelB * wetGainsB.right };
    harmonyGliding = harmonySwitch.isOutputFading();
    for (std::size_t k = 0; k < harmonyGains.size(); ++k)
    {
        if (starting || snapPending)
            harmonyGains[k].snapTo (totals[k]);
        else
            harmonyGains[k].setTarget (totals[k]);
        harmonyGliding = harmonyGliding || harmonyGains[k].isRamping();
    }
    if (harmonyGliding)
    {
        settings.levelA = settings.levelB = 1.0f;
        settings.spread = 0.0f;
    }

    const HarmonyEngine::Coordinates coordinates { heldCoordinates.voiceAY, heldCoordinates.voiceBY };
    if (! harmonySwitch.isInputFading())
    {
        harmonyEngine.process (buffer, numSamples, harmonyBufferA, harmonyBufferB, settings, coordinates);
    }
    else
    {
        auto* gains = scratch.gains.data();
        harmonySwitch.fillInputGains (gains, numSamples);
        harmonyEngine.process (copyForStage (buffer, numSamples, gains), numSamples, harmonyBufferA, harmonyBufferB, settings, coordinates);
    }
    followedNote.store (harmonyEngine.getFollowedNote(), std::memory_order_relaxed);
}

void SignalChain::addHarmonyToWet (int numSamples)
{
    if (numSamples <= 0 || wetBuffer.getNumChannels() < 2)
        return;

    if (! harmonyGliding)
    {
        // Voice A first, then voice B.
        wetBuffer.addFrom (0, 0, harmonyBufferA, 0, 0, numSamples, wetGainsA.left);
        wetBuffer.addFrom (1, 0, harmonyBufferA, 1, 0, numSamples, wetGainsA.right);
        wetBuffer.addFrom (0, 0, harmonyBufferB, 0, 0, numSamples, wetGainsB.left);
        wetBuffer.addFrom (1, 0, harmonyBufferB, 1, 0, numSamples, wetGainsB.right);
        return;
    }

    auto* fade = scratch.gains.data();
    if (harmonySwitch.isOutputFading())
        harmonySwitch.fillOutputGains (fade, numSamples);
    else
        std::fill_n (fade, numSamples, 1.0f);

    const juce::AudioBuffer<float>* sources[] { &harmonyBufferA, &harmonyBufferA, &harmonyBufferB, &harmonyBufferB };
    for (std::size_t k = 0; k < harmonyGains.size(); ++k)
    {
        auto* gains = scratch.levelGains.data();
        harmonyGains[k].fill (gains, numSamples);
        const auto channel = static_cast<int> (k % 2);
        const auto* voice = sources[k]->getReadPointer (channel);
        auto* wet = wetBuffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            wet[i] += voice[i] * gains[i] * fade[i];
    }
}
