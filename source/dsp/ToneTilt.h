#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

/** A gentle tilt around 800 Hz for a stereo bus: positive amounts lift the highs and lower the
    lows (up to +-6 dB at 1 and -1), negative ones do the opposite. At 0 the bus is not touched
    and the stage costs nothing. */
class ToneTilt
{
public:
    static constexpr float pivotHz = 800.0f, maxDb = 6.0f;

    void prepare (double newSampleRate) noexcept
    {
        const auto rate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
        coefficient = static_cast<float> (1.0 - std::exp (-juce::MathConstants<double>::twoPi * static_cast<double> (pivotHz) / rate));
        reset();
    }

    void reset() noexcept { lowState = { 0.0f, 0.0f }; }

    /** Channels 0 and 1 of the bus over numSamples. */
    void process (juce::AudioBuffer<float>& bus, int numSamples, float amount) noexcept
    {
        if (std::abs (amount) < 0.0005f || numSamples <= 0)
        {
            reset(); // it comes back without memory of the last time
            return;
        }

        const auto lowGain = juce::Decibels::decibelsToGain (-maxDb * amount);
        const auto highGain = juce::Decibels::decibelsToGain (maxDb * amount);
        for (int channel = 0; channel < std::min (2, bus.getNumChannels()); ++channel)
        {
            auto* samples = bus.getWritePointer (channel);
            auto low = lowState[static_cast<std::size_t> (channel)];
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = samples[i];
                low += coefficient * (x - low);
                samples[i] = lowGain * low + highGain * (x - low);
            }
            lowState[static_cast<std::size_t> (channel)] = low;
        }
    }

private:
    float coefficient = 0.1f;
    std::array<float, 2> lowState { 0.0f, 0.0f };
};
