#pragma once

#include "Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <vector>

/** The master's "Depth": how far away the mix sounds. At 0.5 it does nothing. Toward 0 the
    sound comes closer (a proximity lift of the lows and more air on top); toward 1 it moves
    away: the direct sound drops a little, early reflections from a small room join it, and the
    highs and some of the body fade as they do over distance. */
class DepthStage
{
public:
    static constexpr float neutral = 0.5f;
    static constexpr int numReflections = 6;
    /** Reflection times in ms and the side each one arrives from (0 left, 1 right). */
    static constexpr std::array<float, numReflections> reflectionMs { 7.3f, 11.9f, 17.1f, 23.7f, 29.3f, 37.1f };
    static constexpr std::array<int, numReflections> reflectionSide { 0, 1, 1, 0, 0, 1 };
    static constexpr float maxReflectionMs = 40.0f;

    /** The stage's settings for one depth value. */
    struct Shape
    {
        float directGain, reflectionGain, lowShelfDb, highShelfDb;
    };

    /** Distance d = 2 (depth - 0.5): below 0 closer, above 0 farther. */
    static Shape shapeFor (float depth) noexcept;
    static bool isNeutral (float depth) noexcept { return std::abs (depth - neutral) < 0.0005f; }

    void prepare (double newSampleRate);
    void reset() noexcept;

    /** In place on channels 0 and 1 (channel 0 alone for a mono buffer); nothing at 0.5. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, float depth) noexcept;

private:
    double sampleRate = 44100.0;
    std::vector<float> line; // the mid signal, for the reflections
    int writeIndex = 0;
    bool active = false;
    std::array<veltrane::BiquadCoefficients, 2> shelves {};
    std::array<std::array<veltrane::BiquadState, 2>, 2> shelfStates {};
};
