#include "HarmonyEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const std::array<int, 10> HarmonyEngine::intervalTable { -12, -7, -5, -3, 0, 3, 4, 5, 7, 12 };

// Seven offsets per row: the six-note blues row is completed with the octave, and the
// chromatic row only reaches the tritone.
const std::array<std::array<int, 7>, 10> HarmonyEngine::scaleIntervals { {
    { 0, 2, 4, 5, 7, 9, 11 }, // Major
    { 0, 2, 3, 5, 7, 8, 10 }, // Natural Minor
    { 0, 2, 3, 5, 7, 8, 11 }, // Harmonic Minor
    { 0, 2, 3, 5, 7, 9, 11 }, // Melodic Minor
    { 0, 2, 3, 5, 7, 9, 10 }, // Dorian
    { 0, 1, 3, 5, 7, 8, 10 }, // Phrygian
    { 0, 2, 4, 6, 7, 9, 11 }, // Lydian
    { 0, 2, 4, 5, 7, 9, 10 }, // Mixolydian
    { 0, 3, 5, 6, 7, 10, 12 }, // Blues
    { 0, 1, 2, 3, 4, 5, 6 }, // Chromatic
} };

//==============================================================================
void HarmonyVoice::prepare()
{
    ringBuffer.assign (ringSize, 0.0f);
    secondBuffer.assign (ringSize, 0.0f);
    windowTable.resize (windowSize);
    for (std::size_t i = 0; i < windowTable.size(); ++i)
        windowTable[i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * static_cast<float> (i) / static_cast<float> (windowSize - 1));
    writeCounter = 0;
    anchored = false;
}

void HarmonyVoice::reset() noexcept
{
    std::fill (ringBuffer.begin(), ringBuffer.end(), 0.0f);
    std::fill (secondBuffer.begin(), secondBuffer.end(), 0.0f);
    writeCounter = 0;
    anchored = false;
}

void HarmonyVoice::setRatio (float newRatio) noexcept
{
    if (! anchored)
    {
        readAnchor = static_cast<double> (writeCounter - readLatency) / static_cast<double> (newRatio);
        anchorCounter = writeCounter;
        anchored = true;
    }
    else if (newRatio != ratio)
    {
        readAnchor += static_cast<double> (writeCounter - anchorCounter) / static_cast<double> (ratio);
        anchorCounter = writeCounter;
    }
    ratio = newRatio;
}

float HarmonyVoice::process (float m) noexcept
{
    constexpr std::int64_t n = ringSize;
    const auto wrap = [] (std::int64_t index)
    { return static_cast<std::size_t> (((index % n) + n) % n); };

    ringBuffer[wrap (writeCounter)] = m;

    // The read head moves 1 / ratio samples per output sample, so the voice plays at 1 / ratio
    // of the input speed; no crossfade smooths its jumps around the ring.
    const auto p = readAnchor + static_cast<double> (writeCounter - anchorCounter) / static_cast<double> (ratio);
    const auto q = static_cast<std::int64_t> (p);
    const auto f = static_cast<float> (p - static_cast<double> (q));

    ++writeCounter;
    return ringBuffer[wrap (q)] * (1.0f - f) + ringBuffer[wrap (q + 1)] * f;
}

//==============================================================================
int HarmonyEngine::quantizeToScale (int semitones, int key, int scale) noexcept
{
    if (scale < 0 || scale >= static_cast<int> (scaleIntervals.size()))
        return semitones;

    auto result = semitones;
    auto bestDistance = 999;

    for (const auto octave : { -12, 0, 12 })
        for (const auto offset : scaleIntervals[static_cast<std::size_t> (scale)])
        {
            const auto candidate = key + offset + octave;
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
    voiceA.prepare();
    voiceB.prepare();
}

void HarmonyEngine::reset() noexcept
{
    voiceA.reset();
    voiceB.reset();
    wobblePhaseA = 0.0f;
    wobblePhaseB = 0.35f;
}

void HarmonyEngine::process (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>& voiceABuffer, juce::AudioBuffer<float>& voiceBBuffer, const Settings& settings, const Coordinates& coordinates) noexcept
{
    if (! settings.enabled)
        return;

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

    const auto* in0 = input.getReadPointer (0);
    const auto* in1 = numInputChannels > 1 ? input.getReadPointer (1) : nullptr;
    auto* a0 = voiceABuffer.getWritePointer (0);
    auto* a1 = voiceABuffer.getWritePointer (1);
    auto* b0 = voiceBBuffer.getWritePointer (0);
    auto* b1 = voiceBBuffer.getWritePointer (1);
    const auto spread = settings.spread;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto m = in1 != nullptr ? (in0[i] + in1[i]) / 2.0f : in0[i];

        // Voice A leans left, voice B right; spread 1 puts them hard left and hard right.
        const auto a = voiceA.process (m) * settings.levelA;
        const auto b = voiceB.process (m) * settings.levelB;
        a0[i] = a;
        a1[i] = a * (1.0f - spread);
        b0[i] = b * (1.0f - spread);
        b1[i] = b;
    }
}
