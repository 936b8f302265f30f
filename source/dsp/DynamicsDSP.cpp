#include "DynamicsDSP.h"

#include <cmath>

namespace
{
// A level in dB to a linear factor, silent at or below -100 dB.
float levelToGain (float decibels) noexcept { return juce::Decibels::decibelsToGain (decibels, -100.0f); }

// One-pole coefficient for a time constant in ms; the sample count is formed in double.
float timeCoefficient (float milliseconds, double sampleRate) noexcept
{
    const auto samples = static_cast<float> (static_cast<double> (milliseconds) * sampleRate / 1000.0);
    return std::exp (-1.0f / samples);
}
} // namespace

void DynamicsDSP::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void DynamicsDSP::reset() noexcept
{
    gateEnvelope = 0.0f;
    compEnvelope = 0.0f;
}

DynamicsDSP::Coefficients DynamicsDSP::computeCoefficients (const Settings& settings) const noexcept
{
    return { levelToGain (settings.gateThresholdDb),
             levelToGain (settings.compThresholdDb),
             levelToGain (settings.makeupDb),
             timeCoefficient (settings.attackMs, sampleRate),
             timeCoefficient (settings.releaseMs, sampleRate),
             1.0f / settings.ratio - 1.0f };
}

void DynamicsDSP::process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    if (! settings.enabled || numSamples <= 0 || numChannels <= 0)
        return;

    const auto c = computeCoefficients (settings);
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto s = std::abs (channels[0][i]);

        gateEnvelope = s > gateEnvelope ? s : c.release * gateEnvelope;

        // The release decays toward zero, not toward the input.
        compEnvelope = s > compEnvelope ? c.attack * compEnvelope + (1.0f - c.attack) * s
                                        : c.release * compEnvelope;

        const auto gateFactor = gateEnvelope < c.gateLevel ? 0.0f : 1.0f;
        const auto compGain = compEnvelope > c.thresholdLevel ? std::pow (compEnvelope / c.thresholdLevel, c.exponent) : 1.0f;
        const auto gain = gateFactor * compGain * c.makeup;

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] *= gain;
    }
}
