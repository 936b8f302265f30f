#include "DualVoiceDSP.h"

#include <algorithm>
#include <cmath>

namespace
{
float depthFactor (float coordinate) noexcept { return 0.3f + 1.4f * coordinate; }

void advanceWrapped (float& phase, float increment) noexcept
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    phase += increment;
    while (phase >= twoPi)
        phase -= twoPi;
}
} // namespace

void DualVoiceDSP::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // 50 ms of history; two samples at the least so a delay of one sample always fits.
    const auto length = static_cast<std::size_t> (juce::jmax (2, static_cast<int> (0.05 * sampleRate)));
    delayLineL.assign (length, 0.0f);
    delayLineR.assign (length, 0.0f);
    writeIndexL = 0;
    writeIndexR = 0;
}

void DualVoiceDSP::reset() noexcept
{
    std::fill (delayLineL.begin(), delayLineL.end(), 0.0f);
    std::fill (delayLineR.begin(), delayLineR.end(), 0.0f);
    writeIndexL = 0;
    writeIndexR = 0;
    driftPhaseL = 0.0f;
    driftPhaseR = juce::MathConstants<float>::pi;
}

float DualVoiceDSP::effectiveDetune (const Settings& settings, const Coordinates& coordinates) noexcept
{
    return settings.detuneCents * depthFactor (coordinates.y);
}

float DualVoiceDSP::effectiveDelayMs (const Settings& settings, const Coordinates& coordinates) noexcept
{
    return settings.delayMs * depthFactor (coordinates.z);
}

float DualVoiceDSP::effectiveWidth (const Settings& settings, const Coordinates& coordinates) noexcept
{
    return juce::jlimit (0.0f, 1.0f, settings.width * depthFactor (coordinates.x));
}

int DualVoiceDSP::delayInSamples (float delayMs) const noexcept
{
    const auto lineLength = static_cast<int> (delayLineL.size());
    const auto d = static_cast<int> (static_cast<double> (delayMs) * sampleRate / 1000.0);
    return d > 0 ? juce::jmin (d, lineLength - 1) : 1;
}

void DualVoiceDSP::process (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>& output, const Settings& settings, const Coordinates& coordinates) noexcept
{
    if (! settings.enabled)
        return;

    for (int channel = 0; channel < juce::jmin (2, output.getNumChannels()); ++channel)
        output.clear (channel, 0, numSamples);

    const auto numInputChannels = input.getNumChannels();
    if (numSamples <= 0 || numInputChannels <= 0 || output.getNumChannels() < 2 || delayLineL.empty() || sampleRate <= 0.0)
        return;

    const auto detune = effectiveDetune (settings, coordinates);
    const auto width = effectiveWidth (settings, coordinates);
    const auto d = delayInSamples (effectiveDelayMs (settings, coordinates));

    const auto increment = juce::MathConstants<float>::twoPi * 0.8f / static_cast<float> (sampleRate);
    // The detune scales the depth of each side's level drift (a little over 1 on the left,
    // under 1 on the right); it does not change the playback speed.
    const auto detuneL = std::pow (2.0f, detune / 2400.0f);
    const auto detuneR = std::pow (2.0f, -detune / 2400.0f);
    const auto driftDepth = 0.002f * settings.drift;

    const auto lengthL = static_cast<int> (delayLineL.size());
    const auto lengthR = static_cast<int> (delayLineR.size());
    const auto* in0 = input.getReadPointer (0);
    const auto* in1 = numInputChannels >= 2 ? input.getReadPointer (1) : nullptr;
    auto* out0 = output.getWritePointer (0);
    auto* out1 = output.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = in1 != nullptr ? (in0[i] + in1[i]) / 2.0f : in0[i];

        advanceWrapped (driftPhaseL, increment);
        advanceWrapped (driftPhaseR, 1.03f * increment);

        delayLineL[static_cast<std::size_t> (writeIndexL)] = x;
        delayLineR[static_cast<std::size_t> (writeIndexR)] = x;

        const auto delayedL = delayLineL[static_cast<std::size_t> ((writeIndexL - d + lengthL) % lengthL)];
        const auto delayedR = delayLineR[static_cast<std::size_t> ((writeIndexR - d + lengthR) % lengthR)];

        const auto yL = delayedL * (1.0f + driftDepth * std::sin (driftPhaseL) * detuneL);
        const auto yR = delayedR * (1.0f + driftDepth * std::sin (driftPhaseR) * detuneR);

        const auto mid = (yL + yR) / 2.0f;
        const auto side = (yL - yR) / 2.0f * width;
        out0[i] = mid + side;
        out1[i] = mid - side;

        if (++writeIndexL >= lengthL)
            writeIndexL = 0;
        if (++writeIndexR >= lengthR)
            writeIndexR = 0;
    }
}
