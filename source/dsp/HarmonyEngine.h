#pragma once

#include "HarmonyVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Two voices at fixed intervals snapped to a key and scale. There is no pitch detection: the
    snap works on the interval and key alone and applies to whatever is played. */
class HarmonyEngine
{
public:
    struct Settings
    {
        bool enabled = true;
        int key = 0;
        int scale = 0;
        int intervalA = 5;
        int intervalB = 8;
        float levelA = 0.8f;
        float levelB = 0.5f;
        float spread = 0.6f;
        float humanize = 0.2f;
        float formant = 0.5f; // effective value computed, no formant stage behind it
        int trackingMode = 1; // no pitch tracker behind it
    };

    /** The Y coordinates read by the engine: voice A's offsets the formant, voice B's the
        humanize of both voices. */
    struct Coordinates
    {
        float voiceAY = 0.5f, voiceBY = 0.5f;
    };

    struct WetGains
    {
        float left, right;
    };

    /** The semitone offsets of a scale above its key, in the order the snap tries them. */
    struct ScaleRow
    {
        int size;
        std::array<int, 12> offsets;
    };

    static const std::array<int, 10> intervalTable;
    static const std::array<ScaleRow, 10> scaleIntervals;

    /** The candidate of the key's scale (one octave below to one above) nearest to semitones;
        ties go to the lower candidate. A scale holding every semitone leaves every interval as it
        is, and so does a scale outside the table. */
    static int quantizeToScale (int semitones, int key, int scale) noexcept;

    /** Speed ratio of an interval choice after snapping: 2^(snapped / 12). A voice plays the input
        at this ratio of its speed, so it sounds the snapped interval above the input (below for a
        negative one). */
    static float intervalRatio (int intervalChoice, int key, int scale) noexcept;

    static float effectiveHumanize (const Settings& settings, const Coordinates& coordinates) noexcept;
    static float effectiveFormant (const Settings& settings, const Coordinates& coordinates) noexcept;

    /** Gains with which a voice buffer joins the wet bus: level x mix x depth factor of the
        voice's Z, panned by its X. */
    static WetGains wetGains (float voiceLevel, float harmonyMix, float panCoordinate, float depthCoordinate) noexcept;

    void prepare (double newSampleRate);
    void reset() noexcept;

    /** Reads the mono sum of input and writes channels 0 and 1 of both voice buffers. Does
        nothing when off: voices, counters and phases stand still; when switched on again the
        voices start from silence, as after a reset, rather than replay what they held. */
    void process (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>& voiceABuffer, juce::AudioBuffer<float>& voiceBBuffer, const Settings& settings, const Coordinates& coordinates) noexcept;

    double sampleRate = 44100.0;
    HarmonyVoice voiceA, voiceB;
    float wobblePhaseA = 0.0f;
    float wobblePhaseB = 0.35f;
    /** Set while the engine is off: the next block that runs clears the voices first. */
    bool voicesStopped = false;

private:
    static constexpr int maxPiece = 256;
    // The mono input of a piece of the block and the two voices' ring outputs for it.
    std::array<float, maxPiece> pieceInput {}, pieceA {}, pieceB {};
};
