#include "DynamicsDSP.h"

#include "FastMath.h"

#include <algorithm>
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
    using veltrane::simd::Float4;
    namespace simd = veltrane::simd;

    const auto numChannels = buffer.getNumChannels();
    if (! settings.enabled || numSamples <= 0 || numChannels <= 0)
        return;

    const auto c = computeCoefficients (settings);
    auto* const* channels = buffer.getArrayOfWritePointers();

    constexpr int chunk = 256;
    alignas (16) float gateLevels[chunk], compLevels[chunk];
    const auto gateLevel = Float4::broadcast (c.gateLevel), threshold = Float4::broadcast (c.thresholdLevel);
    const auto exponent = Float4::broadcast (c.exponent), makeup = Float4::broadcast (c.makeup);
    const auto one = Float4::broadcast (1.0f), zero = Float4::zero();

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);

        // Both detectors follow the left channel as it comes in (a sample's gain never affects
        // a later detection), so they run over the chunk first and the gains follow four at a
        // time.
        const auto* detector = channels[0] + start;
        for (int i = 0; i < n; ++i)
        {
            const auto s = std::abs (detector[i]);

            gateEnvelope = s > gateEnvelope ? s : c.release * gateEnvelope;

            // The release decays toward zero, not toward the input.
            compEnvelope = s > compEnvelope ? c.attack * compEnvelope + (1.0f - c.attack) * s
                                            : c.release * compEnvelope;
            gateLevels[i] = gateEnvelope;
            compLevels[i] = compEnvelope;
        }

        for (int i = 0; i < n; i += 4)
        {
            const auto gateFactor = simd::select (simd::lessThan (Float4::load (gateLevels + i), gateLevel), zero, one);
            const auto level = Float4::load (compLevels + i);
            const auto compGain = simd::select (simd::greaterThan (level, threshold), veltrane::fastmath::pow (level / threshold, exponent), one);
            (gateFactor * compGain * makeup).store (gateLevels + i);
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = channels[channel] + start;
            int i = 0;
            for (; i + 4 <= n; i += 4)
                (Float4::load (samples + i) * Float4::load (gateLevels + i)).store (samples + i);
            for (; i < n; ++i)
                samples[i] *= gateLevels[i];
        }
    }
}
