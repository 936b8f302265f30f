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
    using veltrane::LinearSmoother;
    gateOpenSamples = LinearSmoother::samplesFor (gateAttackSeconds, sampleRate);
    gateOpenStep = 1.0f / static_cast<float> (gateOpenSamples);
    gateCloseStep = 1.0f / static_cast<float> (LinearSmoother::samplesFor (gateReleaseSeconds, sampleRate));
    for (auto* smoother : { &threshold, &exponent, &makeup })
        smoother->setRampLength (LinearSmoother::samplesFor (glideSeconds, sampleRate));
    reset();
}

void DynamicsDSP::reset() noexcept
{
    gateEnvelope = 0.0f;
    compEnvelope = 0.0f;
    gatePosition = 0.0f;
    samplesSinceReset = 0;
    snapPending = true;
}

void DynamicsDSP::openGate() noexcept
{
    gatePosition = 1.0f;
    samplesSinceReset = gateOpenSamples;
}

DynamicsDSP::Coefficients DynamicsDSP::computeCoefficients (const Settings& settings) const noexcept
{
    return { levelToGain (settings.gateThresholdDb),
             levelToGain (settings.compThresholdDb),
             levelToGain (settings.makeupDb),
             timeCoefficient (settings.attackMs, sampleRate),
             timeCoefficient (settings.releaseMs, sampleRate),
             1.0f / settings.ratio - 1.0f,
             timeCoefficient (std::min (settings.attackMs, onsetAttackMs), sampleRate) };
}

void DynamicsDSP::process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings) noexcept
{
    using veltrane::simd::Float4;
    namespace simd = veltrane::simd;

    const auto numChannels = buffer.getNumChannels();
    if (! settings.enabled || numSamples <= 0 || numChannels <= 0)
        return;

    const auto c = computeCoefficients (settings);
    if (snapPending)
    {
        threshold.snapTo (c.thresholdLevel);
        exponent.snapTo (c.exponent);
        makeup.snapTo (c.makeup);
        snapPending = false;
    }
    else
    {
        threshold.setTarget (c.thresholdLevel);
        exponent.setTarget (c.exponent);
        makeup.setTarget (c.makeup);
    }
    const auto gliding = threshold.isRamping() || exponent.isRamping() || makeup.isRamping();

    auto* const* channels = buffer.getArrayOfWritePointers();

    constexpr int chunk = 256;
    alignas (16) float gateLevels[chunk], compLevels[chunk];
    alignas (16) float thresholds[chunk], exponents[chunk], makeups[chunk];
    const auto one = Float4::broadcast (1.0f), two = Float4::broadcast (2.0f), three = Float4::broadcast (3.0f);

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);

        // Both detectors follow the louder channel as it comes in (a sample's gain never affects
        // a later detection), so they run over the chunk first and the gains follow four at a
        // time. Identical channels are detected exactly as one.
        const auto* detectorL = channels[0] + start;
        const auto* detectorR = (numChannels > 1 ? channels[1] : channels[0]) + start;
        // The louder channel's magnitude first, four at a time; the detectors then step through it.
        {
            int i = 0;
            for (; i + 4 <= n; i += 4)
                simd::max (simd::abs (Float4::load (detectorL + i)), simd::abs (Float4::load (detectorR + i))).store (compLevels + i);
            for (; i < n; ++i)
                compLevels[i] = std::max (std::abs (detectorL[i]), std::abs (detectorR[i]));
        }
        for (int i = 0; i < n; ++i)
        {
            const auto s = compLevels[i];

            gateEnvelope = s > gateEnvelope ? s : c.release * gateEnvelope;

            // The release decays toward zero, not toward the input.
            const auto attack = s > onsetRatio * compEnvelope ? c.onsetAttack : c.attack;
            compEnvelope = s > compEnvelope ? attack * compEnvelope + (1.0f - attack) * s
                                            : c.release * compEnvelope;
            gateLevels[i] = gateEnvelope;
            compLevels[i] = compEnvelope;
        }

        // A gate standing open with its detector above the threshold all through the chunk stays
        // open; otherwise it moves toward open or closed at its own pace instead of switching
        // (right after a reset it follows its detector at once).
        auto standsOpen = gatePosition >= 1.0f && samplesSinceReset >= gateOpenSamples;
        if (standsOpen)
        {
            // The lowest detector level of the chunk, four at a time.
            auto lowest = Float4::broadcast (c.gateLevel);
            int i = 0;
            for (; i + 4 <= n; i += 4)
                lowest = veltrane::simd::min (lowest, Float4::load (gateLevels + i));
            alignas (16) float lanes[4];
            lowest.store (lanes);
            auto lowestLevel = std::min ({ lanes[0], lanes[1], lanes[2], lanes[3] });
            for (; i < n; ++i)
                lowestLevel = std::min (lowestLevel, gateLevels[i]);
            standsOpen = lowestLevel >= c.gateLevel;
        }
        if (! standsOpen)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto closing = gateLevels[i] < c.gateLevel;
                if (samplesSinceReset >= gateOpenSamples)
                {
                    gatePosition = closing ? std::max (0.0f, gatePosition - gateCloseStep) : std::min (1.0f, gatePosition + gateOpenStep);
                }
                else
                {
                    gatePosition = closing ? 0.0f : 1.0f;
                    ++samplesSinceReset;
                }
                gateLevels[i] = gatePosition;
            }
        }

        if (gliding)
        {
            threshold.fill (thresholds, n);
            exponent.fill (exponents, n);
            makeup.fill (makeups, n);
        }

        const auto thresholdNow = Float4::broadcast (threshold.getCurrent()), exponentNow = Float4::broadcast (exponent.getCurrent());
        const auto makeupNow = Float4::broadcast (makeup.getCurrent());
        if (standsOpen && ! gliding && makeup.getCurrent() == 1.0f)
        {
            // The common case, an open gate and no make-up: the compressor's gain alone.
            for (int i = 0; i < n; i += 4)
            {
                const auto level = Float4::load (compLevels + i);
                simd::select (simd::greaterThan (level, thresholdNow), veltrane::fastmath::pow (level / thresholdNow, exponentNow), one).store (gateLevels + i);
            }
        }
        else
            for (int i = 0; i < n; i += 4)
            {
                const auto position = Float4::load (gateLevels + i);
                const auto gateGain = standsOpen ? one : position * position * (three - two * position);
                const auto level = Float4::load (compLevels + i);
                const auto t = gliding ? Float4::load (thresholds + i) : thresholdNow;
                const auto e = gliding ? Float4::load (exponents + i) : exponentNow;
                const auto m = gliding ? Float4::load (makeups + i) : makeupNow;
                const auto compGain = simd::select (simd::greaterThan (level, t), veltrane::fastmath::pow (level / t, e), one);
                (gateGain * compGain * m).store (gateLevels + i);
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
