#pragma once

#include "processor/PluginProcessor.h"

#include <cmath>
#include <memory>

namespace veltrane::test
{
/** Writes a plain value to a parameter the way presets and hosts do. */
inline void setPlain (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float plainValue)
{
    auto* parameter = apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float getPlain (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    return apvts.getRawParameterValue (id)->load();
}

/** A stereo buffer filled with a sine of the given amplitude and frequency. */
inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, float amplitude, double frequency, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, i, value);
    }
    return buffer;
}

/** Switches off every module, so that a processed block is the input after input gain only. */
inline void switchOffAllModules (juce::AudioProcessorValueTreeState& apvts)
{
    for (const auto* id : { "filter.enabled", "harmony.enabled", "dual.enabled", "delay.enabled", "space.enabled", "eq.enabled", "dynamics.enabled", "motion.enabled", "master.enabled" })
        setPlain (apvts, id, 0.0f);
}
/** Settings under which a block whose channels are identical leaves the processor as
    input x input gain: every module off, dry at unity, no wet, no output gain. */
inline void makeTransparent (juce::AudioProcessorValueTreeState& apvts)
{
    switchOffAllModules (apvts);
    setPlain (apvts, "mix.killDry", 0.0f);
    setPlain (apvts, "mix.dry", 1.0f);
    setPlain (apvts, "mix.wet", 0.0f);
    setPlain (apvts, "zurovorez.dry.x", 0.5f);
    setPlain (apvts, "zurovorez.dry.y", 0.5f);
    setPlain (apvts, "output.gain", 0.0f);
    setPlain (apvts, "output.limiter", 0.0f);
}
} // namespace veltrane::test
