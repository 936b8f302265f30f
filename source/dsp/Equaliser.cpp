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

    // The gain moves in 0.1 dB steps: anything closer to 0 than half a step is flat, and a flat
    // band leaves the chain (its sections would pass the signal through unchanged). A band that
    // leaves forgets its state, so it starts clean when it comes back; a flat section's state
    // is zero anyway.
    const float gainsDbNow[] { lowGainDb, midGainDb, highGainDb, presenceGainDb };
    for (std::size_t band = 0; band < bands.size(); ++band)
    {
        const auto wanted = std::abs (gainsDbNow[band]) >= 0.05f;
        if (wanted && ! bandOn[band])
            for (auto& state : states[band])
                state.reset();
        bandOn[band] = wanted;
    }

    const auto frequency = [sampleRate] (float f)
    { return belowNyquist (f, sampleRate); };
    const auto gain = [] (float db)
    { return juce::Decibels::decibelsToGain (db); };
    if (bandOn[lowBand])
        bands[lowBand] = veltrane::designs::lowShelf (sampleRate, frequency (lowFrequency), lowQ, gain (lowGainDb));
    if (bandOn[midBand])
        bands[midBand] = veltrane::designs::peak (sampleRate, frequency (midFrequency), midQ, gain (midGainDb));
    if (bandOn[presenceBand])
        bands[presenceBand] = veltrane::designs::peak (sampleRate, frequency (presenceFrequency), presenceQ, gain (presenceGainDb));
    if (bandOn[highBand])
        bands[highBand] = veltrane::designs::highShelf (sampleRate, frequency (highFrequency), highQ, gain (highGainDb));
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

    // The bands that are not flat, in the chain's order: low, mid, presence, high.
    std::array<std::size_t, 4> order {};
    std::size_t count = 0;
    for (const auto band : { lowBand, midBand, presenceBand, highBand })
        if (bandOn[band])
            order[count++] = band;

    switch (count)
    {
        case 1:
            runBands<1> (bus, channels, start, numSamples, { order[0] });
            break;
        case 2:
            runBands<2> (bus, channels, start, numSamples, { order[0], order[1] });
            break;
        case 3:
            runBands<3> (bus, channels, start, numSamples, { order[0], order[1], order[2] });
            break;
        case 4:
            runBands<4> (bus, channels, start, numSamples, order);
            break;
        default:
            break;
    }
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
