#include "Equaliser.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace
{
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;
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
        bands[presenceBand] = BiquadCoefficients::fromDesign (ArrayCoefficients::makePeakFilter (sampleRate, belowNyquist (presenceFrequency, sampleRate), presenceQ, juce::Decibels::decibelsToGain (presenceGainDb)));

    const auto low = juce::Decibels::decibelsToGain (lowGainDb);
    const auto mid = juce::Decibels::decibelsToGain (midGainDb);
    const auto high = juce::Decibels::decibelsToGain (highGainDb);

    bands[lowBand] = BiquadCoefficients::fromDesign (ArrayCoefficients::makeLowShelf (sampleRate, belowNyquist (lowFrequency, sampleRate), lowQ, low));
    bands[midBand] = BiquadCoefficients::fromDesign (ArrayCoefficients::makePeakFilter (sampleRate, belowNyquist (midFrequency, sampleRate), midQ, mid));
    bands[highBand] = BiquadCoefficients::fromDesign (ArrayCoefficients::makeHighShelf (sampleRate, belowNyquist (highFrequency, sampleRate), highQ, high));
}

void Equaliser::reset() noexcept
{
    for (auto& band : states)
        for (auto& state : band)
            state.reset();
}

void Equaliser::process (juce::AudioBuffer<float>& bus, int numSamples) noexcept
{
    const auto channels = std::min (bus.getNumChannels(), numChannels);
    if (numSamples <= 0 || channels <= 0)
        return;

    if (presenceOn)
        runBands<4> (bus, channels, numSamples, { lowBand, midBand, presenceBand, highBand });
    else
        runBands<3> (bus, channels, numSamples, { lowBand, midBand, highBand });
}

template <std::size_t N>
void Equaliser::runBands (juce::AudioBuffer<float>& bus, int channels, int numSamples, const std::array<std::size_t, N>& order) noexcept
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
        veltrane::processStereoCascade (bus.getWritePointer (0), bus.getWritePointer (1), numSamples, chainBands, chainStates);
    else
        veltrane::processMonoCascade (bus.getWritePointer (0), numSamples, chainBands, chainStates, 0);

    // Each filter flushes states near zero after a block, as the framework's filters do.
    for (std::size_t k = 0; k < N; ++k)
    {
        for (int channel = 0; channel < channels; ++channel)
            chainStates[k][static_cast<std::size_t> (channel)].snapToZero();
        states[order[k]] = chainStates[k];
    }
}
