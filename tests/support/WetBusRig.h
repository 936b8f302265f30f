#pragma once

#include "processor/PluginProcessor.h"

#include <cmath>
#include <vector>

namespace wetbus
{
constexpr double pi = 3.14159265358979323846;

/** Amplitude of the component at `frequency` over the samples, by projection onto sine and
    cosine (exact when the span holds whole cycles). */
inline double amplitudeAt (const float* samples, int count, double frequency, double sampleRate)
{
    double s = 0.0, c = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto phase = 2.0 * pi * frequency * i / sampleRate;
        s += static_cast<double> (samples[i]) * std::sin (phase);
        c += static_cast<double> (samples[i]) * std::cos (phase);
    }
    return 2.0 * std::sqrt (s * s + c * c) / count;
}

inline std::vector<float> sine (int count, double frequency, double sampleRate, float amplitude)
{
    std::vector<float> out (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t> (i)] = amplitude * static_cast<float> (std::sin (2.0 * pi * frequency * i / sampleRate));
    return out;
}

inline float peakOf (const float* samples, int count)
{
    auto peak = 0.0f;
    for (int i = 0; i < count; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

inline void setParameter (VeltraneProcessor& processor, veltrane::Param p, float plainValue)
{
    const auto id = veltrane::definition (p).id;
    auto* parameter = processor.apvts.getParameter (juce::String (id.data(), id.size()));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** A prepared processor whose dry and voice stages are idle; the dry send feeds the wet bus. */
struct ProcessorRig
{
    ProcessorRig (double rate, int block)
        : sampleRate (rate), blockSize (block)
    {
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);

        // The dry and voice stages only pass the dry signal on: no dynamics, filter, motion or voices.
        using veltrane::Param;
        for (auto p : { Param::dynamicsEnabled, Param::filterEnabled, Param::motionEnabled, Param::harmonyEnabled, Param::dualEnabled })
            set (p, 0.0f);
    }

    void set (veltrane::Param p, float value) { setParameter (processor, p, value); }

    /** Every wet stage off, the dry signal through the mix unchanged, output gain 0 dB. */
    void passDryThrough()
    {
        using veltrane::Param;
        for (auto p : { Param::delayEnabled, Param::spaceEnabled, Param::eqEnabled, Param::masterEnabled, Param::mixKillDry })
            set (p, 0.0f);
        set (Param::mixDry, 1.0f);
        set (Param::mixWet, 0.0f);
        set (Param::dryX, 0.5f);
        set (Param::dryY, 0.5f);
        set (Param::outputGain, 0.0f);
    }

    /** Renders a stereo signal (same on both sides when `right` is empty) block by block. */
    juce::AudioBuffer<float> render (const std::vector<float>& left, const std::vector<float>& right = {})
    {
        const auto total = static_cast<int> (left.size());
        juce::AudioBuffer<float> out (2, total);
        out.copyFrom (0, 0, left.data(), total);
        out.copyFrom (1, 0, right.empty() ? left.data() : right.data(), total);

        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += blockSize)
        {
            const auto length = std::min (blockSize, total - start);
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start, length);
            processor.processBlock (block, midi);
        }
        return out;
    }

    VeltraneProcessor processor;
    double sampleRate;
    int blockSize;
};
} // namespace wetbus
