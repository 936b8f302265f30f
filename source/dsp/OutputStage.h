#pragma once

#include "BlockScan.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace veltrane
{
/** A right channel more than 60 dB below a live left one is treated as missing: the left is
    copied over it. */
inline void repairSilentRightChannel (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.getNumChannels() < 2 || numSamples < 1 || buffer.hasBeenCleared())
        return;

    const auto left = peakMagnitude (buffer.getReadPointer (0), numSamples);
    if (left > 0.00001f && peakMagnitude (buffer.getReadPointer (1), numSamples) < 0.001f * left)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
}

struct StereoPeaks
{
    float left, right;
};

/** Block peaks of channels 0 and 1 (the left again for a mono buffer; 0 when cleared). */
inline StereoPeaks measureOutputPeaks (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.hasBeenCleared() || buffer.getNumChannels() < 1)
        return { 0.0f, 0.0f };

    const auto left = peakMagnitude (buffer.getReadPointer (0), numSamples);
    return { left, buffer.getNumChannels() >= 2 ? peakMagnitude (buffer.getReadPointer (1), numSamples) : left };
}

/** Per-block meter smoothing: a steady peak p shows p (1 - 0.7^k) after k blocks. */
constexpr float smoothMeter (float previous, float peak) noexcept { return 0.7f * previous + 0.3f * peak; }
} // namespace veltrane
