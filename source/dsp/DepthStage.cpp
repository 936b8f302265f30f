/*
 * Applies the depth setting to a mono or stereo buffer in place. shapeFor turns depth into direct
 * and reflection gains plus two shelf gains. Each block, process designs a low and a high shelf
 * from that shape, adds early reflections read from a circular line of the mid signal when the
 * shape calls for them, and then runs the shelf cascade. prepare must run first to size the line,
 * since an empty line leaves the audio untouched. The stage clears its memory each time it comes
 * back from neutral.
 */
#include "DepthStage.h"

#include "BiquadDesigns.h"
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float lowShelfHz = 150.0f, highShelfHz = 5000.0f, shelfQ = 0.7f;
// Each later reflection is a little weaker than the one before.
constexpr std::array<float, DepthStage::numReflections> reflectionLevels { 0.55f, 0.5f, 0.42f, 0.36f, 0.3f, 0.25f };
} // namespace

DepthStage::Shape DepthStage::shapeFor (float depth) noexcept
{
    // Worked values: depth 0.25 gives d = -0.5, which means no reflections and a 2 dB lift on both
    // shelves. Depth 1 gives d = 1, which means 0.75 direct, 0.45 reflections, a 3 dB cut on the
    // lows and a 9 dB cut on the highs.
    const auto d = std::clamp (2.0f * (depth - neutral), -1.0f, 1.0f);
    if (d < 0.0f)
        return { 1.0f, 0.0f, -4.0f * d, -4.0f * d }; // closer: proximity lows and air
    return { 1.0f - 0.25f * d, 0.45f * d, -3.0f * d, -9.0f * d }; // farther
}

void DepthStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // The extra sample lets the longest reflection, clamped to length - 1, fit. At 48 kHz the line
    // holds 1920 + 1 = 1921 samples, and it is never shorter than 2.
    const auto length = std::max (2, static_cast<int> (std::ceil (static_cast<double> (maxReflectionMs) * 0.001 * std::max (newSampleRate, 1.0))) + 1);
    line.assign (static_cast<std::size_t> (length), 0.0f);
    reset();
}

void DepthStage::reset() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
    writeIndex = 0;
    for (auto& section : shelfStates)
        for (auto& state : section)
            state.reset();
}

void DepthStage::process (juce::AudioBuffer<float>& buffer, int numSamples, float depth) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    // Marking the stage inactive makes the next non-neutral block start from cleared memory.
    if (isNeutral (depth) || numSamples <= 0 || numChannels <= 0 || line.empty() || ! (sampleRate > 0.0))
    {
        active = false;
        return;
    }

    // Coming back from neutral: no reflections or filter memory from the last time it ran.
    if (! active)
        reset();
    active = true;

    const auto shape = shapeFor (depth);
    const auto nyquistSafe = [this] (float hz)
    { return std::min (hz, static_cast<float> (0.45 * sampleRate)); };
    shelves[0] = veltrane::designs::lowShelf (sampleRate, nyquistSafe (lowShelfHz), shelfQ, juce::Decibels::decibelsToGain (shape.lowShelfDb));
    shelves[1] = veltrane::designs::highShelf (sampleRate, nyquistSafe (highShelfHz), shelfQ, juce::Decibels::decibelsToGain (shape.highShelfDb));

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    const auto length = static_cast<int> (line.size());

    // On the closer side the reflection gain is zero, so the line is not written and only the
    // shelves act.
    if (shape.reflectionGain > 0.0f)
    {
        std::array<int, numReflections> delays {};
        for (std::size_t k = 0; k < delays.size(); ++k)
            delays[k] = std::clamp (static_cast<int> (static_cast<double> (reflectionMs[k]) * 0.001 * sampleRate), 1, length - 1);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto l = left[i];
            const auto r = right != nullptr ? right[i] : l;
            // The sample is written before the reads, which is safe because every delay is at
            // least 1. This means no reflection reads the sample just written.
            line[static_cast<std::size_t> (writeIndex)] = 0.5f * (l + r);

            std::array<float, 2> reflected { 0.0f, 0.0f };
            for (std::size_t k = 0; k < delays.size(); ++k)
            {
                auto index = writeIndex - delays[k];
                if (index < 0)
                    index += length;
                reflected[static_cast<std::size_t> (reflectionSide[k])] += reflectionLevels[k] * line[static_cast<std::size_t> (index)];
            }
            if (++writeIndex >= length)
                writeIndex = 0;

            // A mono buffer takes the average of both sides' reflections.
            left[i] = shape.directGain * l + shape.reflectionGain * (right != nullptr ? reflected[0] : 0.5f * (reflected[0] + reflected[1]));
            if (right != nullptr)
                right[i] = shape.directGain * r + shape.reflectionGain * reflected[1];
        }
    }

    if (right != nullptr)
        veltrane::processStereoCascade (left, right, numSamples, shelves, shelfStates);
    else
        veltrane::processMonoCascade (left, numSamples, shelves, shelfStates, 0);

    for (auto& section : shelfStates)
        for (auto& state : section)
            state.snapToZero();
}
