#pragma once

#include "LinearSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

/** A gentle tilt around 800 Hz for a stereo bus: positive amounts lift the highs and lower the
    lows (up to +-6 dB at 1 and -1), negative ones do the opposite. At 0 the bus is not touched
    and the stage costs nothing. A change of amount glides (the two gains in 20 ms). */
class ToneTilt
{
public:
    static constexpr float pivotHz = 800.0f, maxDb = 6.0f;
    static constexpr double glideSeconds = 0.02;

    void prepare (double newSampleRate) noexcept
    {
        const auto rate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
        coefficient = static_cast<float> (1.0 - std::exp (-juce::MathConstants<double>::twoPi * static_cast<double> (pivotHz) / rate));
        const auto glide = veltrane::LinearSmoother::samplesFor (glideSeconds, rate);
        lowGain.setRampLength (glide);
        highGain.setRampLength (glide);
        reset();
    }

    /** Clears the filter; the next block takes its amount at once. */
    void reset() noexcept
    {
        lowState = { 0.0f, 0.0f };
        snapPending = true;
    }

    /** Channels 0 and 1 of the bus over numSamples. */
    void process (juce::AudioBuffer<float>& bus, int numSamples, float amount) noexcept
    {
        const auto flat = std::abs (amount) < 0.0005f;
        const auto lowTarget = flat ? 1.0f : juce::Decibels::decibelsToGain (-maxDb * amount);
        const auto highTarget = flat ? 1.0f : juce::Decibels::decibelsToGain (maxDb * amount);
        if (snapPending)
        {
            lowGain.snapTo (lowTarget);
            highGain.snapTo (highTarget);
            snapPending = false;
        }
        else
        {
            lowGain.setTarget (lowTarget);
            highGain.setTarget (highTarget);
        }

        const auto gliding = lowGain.isRamping() || highGain.isRamping();
        if ((flat && ! gliding) || numSamples <= 0)
        {
            lowState = { 0.0f, 0.0f }; // it comes back without memory of the last time
            return;
        }

        const auto channels = std::min (2, bus.getNumChannels());
        if (! gliding)
        {
            for (int channel = 0; channel < channels; ++channel)
                run (bus.getWritePointer (channel), numSamples, channel, nullptr, nullptr);
            return;
        }

        // The gains of each short piece, sample by sample, for both channels.
        for (int start = 0; start < numSamples; start += piece)
        {
            const auto n = std::min (piece, numSamples - start);
            lowGain.fill (lowGains.data(), n);
            highGain.fill (highGains.data(), n);
            for (int channel = 0; channel < channels; ++channel)
                run (bus.getWritePointer (channel) + start, n, channel, lowGains.data(), highGains.data());
        }
    }

private:
    static constexpr int piece = 64;

    void run (float* samples, int numSamples, int channel, const float* lows, const float* highs) noexcept
    {
        auto low = lowState[static_cast<std::size_t> (channel)];
        const auto lowTarget = lowGain.getTarget(), highTarget = highGain.getTarget();
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            low += coefficient * (x - low);
            samples[i] = (lows != nullptr ? lows[i] : lowTarget) * low + (highs != nullptr ? highs[i] : highTarget) * (x - low);
        }
        lowState[static_cast<std::size_t> (channel)] = low;
    }

    float coefficient = 0.1f;
    std::array<float, 2> lowState { 0.0f, 0.0f };
    veltrane::LinearSmoother lowGain, highGain;
    bool snapPending = true;
    std::array<float, piece> lowGains {}, highGains {};
};
