#include "HarmonyEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const std::array<int, 10> HarmonyEngine::intervalTable { -12, -7, -5, -3, 0, 3, 4, 5, 7, 12 };

// The six-note blues row is completed with the octave; the chromatic row holds every semitone.
const std::array<HarmonyEngine::ScaleRow, 10> HarmonyEngine::scaleIntervals { {
    { 7, { 0, 2, 4, 5, 7, 9, 11 } }, // Major
    { 7, { 0, 2, 3, 5, 7, 8, 10 } }, // Natural Minor
    { 7, { 0, 2, 3, 5, 7, 8, 11 } }, // Harmonic Minor
    { 7, { 0, 2, 3, 5, 7, 9, 11 } }, // Melodic Minor
    { 7, { 0, 2, 3, 5, 7, 9, 10 } }, // Dorian
    { 7, { 0, 1, 3, 5, 7, 8, 10 } }, // Phrygian
    { 7, { 0, 2, 4, 6, 7, 9, 11 } }, // Lydian
    { 7, { 0, 2, 4, 5, 7, 9, 10 } }, // Mixolydian
    { 7, { 0, 3, 5, 6, 7, 10, 12 } }, // Blues
    { 12, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } }, // Chromatic
} };

//==============================================================================
int HarmonyEngine::quantizeToScale (int semitones, int key, int scale) noexcept
{
    if (scale < 0 || scale >= static_cast<int> (scaleIntervals.size()))
        return semitones;

    // Every semitone is a note of a scale that holds all twelve, in every key and octave.
    const auto& row = scaleIntervals[static_cast<std::size_t> (scale)];
    if (row.size >= 12)
        return semitones;

    auto result = semitones;
    auto bestDistance = 999;

    for (const auto octave : { -12, 0, 12 })
        for (int i = 0; i < row.size; ++i)
        {
            const auto candidate = key + row.offsets[static_cast<std::size_t> (i)] + octave;
            const auto distance = std::abs (candidate - semitones);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                result = candidate;
            }
        }

    return result;
}

float HarmonyEngine::intervalRatio (int intervalChoice, int key, int scale) noexcept
{
    const auto index = static_cast<std::size_t> (std::clamp (intervalChoice, 0, static_cast<int> (intervalTable.size()) - 1));
    const auto snapped = quantizeToScale (intervalTable[index], key, scale);
    return std::pow (2.0f, static_cast<float> (snapped) / 12.0f);
}

float HarmonyEngine::effectiveHumanize (const Settings& settings, const Coordinates& coordinates) noexcept
{
    return juce::jlimit (0.0f, 1.0f, settings.humanize + (coordinates.voiceBY - 0.5f));
}

float HarmonyEngine::effectiveFormant (const Settings& settings, const Coordinates& coordinates) noexcept
{
    return juce::jlimit (0.0f, 1.0f, settings.formant + 0.8f * (coordinates.voiceAY - 0.5f));
}

HarmonyEngine::WetGains HarmonyEngine::wetGains (float voiceLevel, float harmonyMix, float panCoordinate, float depthCoordinate) noexcept
{
    const auto pan = 2.0f * panCoordinate - 1.0f;
    const auto depth = 0.3f + 1.4f * depthCoordinate;
    const auto g = voiceLevel * harmonyMix * depth;
    return { pan <= 0.0f ? g : g * (1.0f - pan), pan >= 0.0f ? g : g * (1.0f + pan) };
}

//==============================================================================
void HarmonyEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    voiceA.prepare (newSampleRate);
    voiceB.prepare (newSampleRate);
    voicesStopped = false;
}

void HarmonyEngine::reset() noexcept
{
    voiceA.reset();
    voiceB.reset();
    wobblePhaseA = 0.0f;
    wobblePhaseB = 0.35f;
    voicesStopped = false;
}

void HarmonyEngine::process (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>& voiceABuffer, juce::AudioBuffer<float>& voiceBBuffer, const Settings& settings, const Coordinates& coordinates) noexcept
{
    if (! settings.enabled)
    {
        voicesStopped = true;
        return;
    }

    for (auto* voiceBuffer : { &voiceABuffer, &voiceBBuffer })
        for (int channel = 0; channel < juce::jmin (2, voiceBuffer->getNumChannels()); ++channel)
            voiceBuffer->clear (channel, 0, numSamples);

    const auto ratioA = intervalRatio (settings.intervalA, settings.key, settings.scale);
    const auto ratioB = intervalRatio (settings.intervalB, settings.key, settings.scale);
    const auto humanize = effectiveHumanize (settings, coordinates);
    [[maybe_unused]] const auto formant = effectiveFormant (settings, coordinates);

    // The wobble moves once per block, evaluated at the advanced phase.
    if (sampleRate > 0.0)
    {
        constexpr auto twoPi = juce::MathConstants<float>::twoPi;
        const auto blockLength = static_cast<float> (numSamples);
        const auto rate = static_cast<float> (sampleRate);
        wobblePhaseA += blockLength * twoPi * 3.7f / rate;
        wobblePhaseB += blockLength * twoPi * 3.7f * 1.15f / rate;
        while (wobblePhaseA >= twoPi)
            wobblePhaseA -= twoPi;
        while (wobblePhaseB >= twoPi)
            wobblePhaseB -= twoPi;
    }

    voiceA.setRatio (ratioA * (1.0f + std::sin (wobblePhaseA) * humanize * 0.003f));
    voiceB.setRatio (ratioB * (1.0f + std::sin (wobblePhaseB) * humanize * 0.003f));

    const auto numInputChannels = input.getNumChannels();
    if (numSamples <= 0 || numInputChannels <= 0 || voiceABuffer.getNumChannels() < 2 || voiceBBuffer.getNumChannels() < 2)
        return;

    // What the rings held before the engine was switched off would come back as a jump into
    // old audio; the voices start again from silence instead (keeping their ratios).
    if (voicesStopped)
    {
        voiceA.reset();
        voiceB.reset();
        voicesStopped = false;
    }

    const auto* in0 = input.getReadPointer (0);
    const auto* in1 = numInputChannels > 1 ? input.getReadPointer (1) : nullptr;
    auto* a0 = voiceABuffer.getWritePointer (0);
    auto* a1 = voiceABuffer.getWritePointer (1);
    auto* b0 = voiceBBuffer.getWritePointer (0);
    auto* b1 = voiceBBuffer.getWritePointer (1);
    const auto spread = settings.spread;

    // Each voice has its own ring, so voice A can run over a piece before voice B does.
    for (int start = 0; start < numSamples; start += maxPiece)
    {
        const auto n = std::min (maxPiece, numSamples - start);
        auto* m = pieceInput.data();
        for (int i = 0; i < n; ++i)
            m[i] = in1 != nullptr ? (in0[start + i] + in1[start + i]) / 2.0f : in0[start + i];

        voiceA.process (m, pieceA.data(), n);
        voiceB.process (m, pieceB.data(), n);

        // Voice A leans left, voice B right; spread 1 puts them hard left and hard right.
        for (int i = 0; i < n; ++i)
        {
            const auto a = pieceA[static_cast<std::size_t> (i)] * settings.levelA;
            const auto b = pieceB[static_cast<std::size_t> (i)] * settings.levelB;
            a0[start + i] = a;
            a1[start + i] = a * (1.0f - spread);
            b0[start + i] = b * (1.0f - spread);
            b1[start + i] = b;
        }
    }
}
