#include "Equaliser.h"

#include <algorithm>

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

Coefficients::Ptr makePassThroughBiquad()
{
    // Second order from the start, so updating in place never changes a filter's order.
    return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

// Keeps a band below Nyquist: at very low sample rates the design would otherwise break down.
float belowNyquist (float frequency, double sampleRate) noexcept
{
    return std::min (frequency, static_cast<float> (0.45 * sampleRate));
}
} // namespace

Equaliser::Equaliser()
    : lowShelf (makePassThroughBiquad()), midPeak (makePassThroughBiquad()), highShelf (makePassThroughBiquad())
{
    for (auto& chain : chains)
    {
        chain.get<0>().coefficients = lowShelf;
        chain.get<1>().coefficients = midPeak;
        chain.get<2>().coefficients = highShelf;
        chain.reset();
    }
}

void Equaliser::updateCoefficients (double sampleRate, float lowGainDb, float midGainDb, float highGainDb) noexcept
{
    if (! (sampleRate > 0.0))
        return;

    const auto low = juce::Decibels::decibelsToGain (lowGainDb);
    const auto mid = juce::Decibels::decibelsToGain (midGainDb);
    const auto high = juce::Decibels::decibelsToGain (highGainDb);

    *lowShelf = ArrayCoefficients::makeLowShelf (sampleRate, belowNyquist (lowFrequency, sampleRate), lowQ, low);
    *midPeak = ArrayCoefficients::makePeakFilter (sampleRate, belowNyquist (midFrequency, sampleRate), midQ, mid);
    *highShelf = ArrayCoefficients::makeHighShelf (sampleRate, belowNyquist (highFrequency, sampleRate), highQ, high);
}

void Equaliser::reset() noexcept
{
    for (auto& chain : chains)
        chain.reset();
}

void Equaliser::process (juce::AudioBuffer<float>& bus, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    juce::dsp::AudioBlock<float> block (bus);
    const auto channels = std::min (static_cast<int> (block.getNumChannels()), numChannels);
    for (int channel = 0; channel < channels; ++channel)
    {
        auto channelBlock = block.getSingleChannelBlock (static_cast<std::size_t> (channel))
                                .getSubBlock (0, static_cast<std::size_t> (numSamples));
        chains[static_cast<std::size_t> (channel)].process (juce::dsp::ProcessContextReplacing<float> (channelBlock));
    }
}
