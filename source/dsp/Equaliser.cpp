#include "Equaliser.h"

#include "BiquadDesigns.h"
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace
{
using veltrane::BiquadCoefficients;

// Keeps a band below Nyquist: at very low sample rates the design would otherwise break down.
float belowNyquist (float frequency, double sampleRate) noexcept
{
    return std::min (frequency, static_cast<float> (0.45 * sampleRate));
}
} // namespace

void Equaliser::updateCoefficients (double sampleRate, float lowGainDb, float midGainDb, float highGainDb, float presenceGainDb) noexcept
{
    if (! (sampleRate > 0.0))
        return;

    // The gain moves in 0.1 dB steps: anything closer to 0 than half a step is flat. A band that
    // leaves the chain forgets its state, so it starts clean when it comes back.
    const auto presenceWanted = std::abs (presenceGainDb) >= 0.05f;
    if (presenceWanted && ! presenceOn)
        for (auto& state : states[presenceBand])
            state.reset();
    presenceOn = presenceWanted;
    if (presenceOn)
        bands[presenceBand] = veltrane::designs::peak (sampleRate, belowNyquist (presenceFrequency, sampleRate), presenceQ, juce::Decibels::decibelsToGain (presenceGainDb));

    const auto low = juce::Decibels::decibelsToGain (lowGainDb);
    const auto mid = juce::Decibels::decibelsToGain (midGainDb);
    const auto high = juce::Decibels::decibelsToGain (highGainDb);

    bands[lowBand] = veltrane::designs::lowShelf (sampleRate, belowNyquist (lowFrequency, sampleRate), lowQ, low);
    bands[midBand] = veltrane::designs::peak (sampleRate, belowNyquist (midFrequency, sampleRate), midQ, mid);
    bands[highBand] = veltrane::designs::highShelf (sampleRate, belowNyquist (highFrequency, sampleRate), highQ, high);
}

void Equaliser::reset() noexcept
{
    for (auto& band : states)
        for (auto& state : band)
            state.reset();
    snapPending = true;
}

void Equaliser::process (juce::AudioBuffer<float>& bus, int numSamples, double sampleRate, float lowGainDb, float midGainDb, float highGainDb, float presenceGainDb) noexcept
{
    const float targets[] { lowGainDb, midGainDb, highGainDb, presenceGainDb };
    auto gliding = false;
    for (std::size_t band = 0; band < gainsDb.size(); ++band)
    {
        if (snapPending)
            gainsDb[band].snapTo (targets[band]);
        else
            gainsDb[band].setTarget (targets[band]);
        gainsDb[band].setRampLength (veltrane::LinearSmoother::samplesFor (glideSeconds, sampleRate));
        gliding = gliding || gainsDb[band].isRamping();
    }
    snapPending = false;

    if (! gliding)
    {
        updateCoefficients (sampleRate, lowGainDb, midGainDb, highGainDb, presenceGainDb);
        process (bus, numSamples);
        return;
    }

    // The coefficients of each short step are those of its last sample.
    for (int done = 0; done < numSamples;)
    {
        const auto length = std::min (controlStep, numSamples - done);
        for (auto& gain : gainsDb)
            gain.skip (length);
        updateCoefficients (sampleRate, gainsDb[0].getCurrent(), gainsDb[1].getCurrent(), gainsDb[2].getCurrent(), gainsDb[3].getCurrent());
        filter (bus, done, length);
        done += length;
    }
    snapStatesToZero (std::min (bus.getNumChannels(), numChannels));
}

void Equaliser::process (juce::AudioBuffer<float>& bus, int numSamples) noexcept
{
    const auto channels = std::min (bus.getNumChannels(), numChannels);
    if (numSamples <= 0 || channels <= 0)
        return;

    filter (bus, 0, numSamples);
    snapStatesToZero (channels);
}

void Equaliser::filter (juce::AudioBuffer<float>& bus, int start, int numSamples) noexcept
{
    const auto channels = std::min (bus.getNumChannels(), numChannels);
    if (numSamples <= 0 || channels <= 0)
        return;

    if (presenceOn)
        runBands<4> (bus, channels, start, numSamples, { lowBand, midBand, presenceBand, highBand });
    else
        runBands<3> (bus, channels, start, numSamples, { lowBand, midBand, highBand });
}

template <std::size_t N>
void Equaliser::runBands (juce::AudioBuffer<float>& bus, int channels, int start, int numSamples, const std::array<std::size_t, N>& order) noexcept
{
    std::array<veltrane::BiquadCoefficients, N> chainBands;
    std::array<std::array<veltrane::BiquadState, numChannels>, N> chainStates;
    for (std::size_t k = 0; k < N; ++k)
    {
        chainBands[k] = bands[order[k]];
        chainStates[k] = states[order[k]];
    }

    // Both channels through the bands in one pass.
    if (channels == 2)
        veltrane::processStereoCascade (bus.getWritePointer (0) + start, bus.getWritePointer (1) + start, numSamples, chainBands, chainStates);
    else
        veltrane::processMonoCascade (bus.getWritePointer (0) + start, numSamples, chainBands, chainStates, 0);

    for (std::size_t k = 0; k < N; ++k)
        states[order[k]] = chainStates[k];
}

void Equaliser::snapStatesToZero (int channels) noexcept
{
    // Each filter flushes states near zero after a block, as the framework's filters do.
    for (auto& band : states)
        for (int channel = 0; channel < channels; ++channel)
            band[static_cast<std::size_t> (channel)].snapToZero();
}
