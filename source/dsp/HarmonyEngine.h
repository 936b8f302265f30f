#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

/** One harmony read head: a ring of input history played back at a changed speed. */
struct HarmonyVoice
{
    static constexpr int ringSize = 8192;
    static constexpr int windowSize = 2048;
    /** How far behind the write position the read head starts (also the unison latency). */
    static constexpr int readLatency = 2047;

    void prepare();
    void reset() noexcept;

    /** Sets the speed ratio for the coming block. The read head carries on from where it is,
        so a new ratio changes its speed, not its place. */
    void setRatio (float newRatio) noexcept;

    /** Writes m into the ring and returns the read head's sample for it. */
    float process (float m) noexcept;

    /** process() for each of `count` samples: out[i] = process (in[i]). */
    void process (const float* in, float* out, int count) noexcept;

    std::vector<float> ringBuffer;
    std::vector<float> secondBuffer; // kept with the voice for a future grain stage; unused
    std::vector<float> windowTable; // Hann window for the same stage; unused
    std::int64_t writeCounter = 0;
    float ratio = 1.0f;

    // The read position is readAnchor + (writeCounter - anchorCounter) / ratio. From a start it
    // is (writeCounter - readLatency) / ratio; re-anchoring at every change of ratio keeps the
    // humanize wobble a slight pitch change however long the voice has been running (measured
    // from the start, a ratio change of 0.1 % would move the read head by 0.1 % of all the
    // samples written so far).
    double readAnchor = 0.0;
    std::int64_t anchorCounter = 0;
    bool anchored = false;
};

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

    static const std::array<int, 10> intervalTable;
    static const std::array<std::array<int, 7>, 10> scaleIntervals;

    /** The candidate of the key's scale (one octave below to one above) nearest to semitones;
        ties go to the lower candidate. A scale outside the table leaves the input unchanged. */
    static int quantizeToScale (int semitones, int key, int scale) noexcept;

    /** Speed ratio of an interval choice after snapping: 2^(snapped / 12). */
    static float intervalRatio (int intervalChoice, int key, int scale) noexcept;

    static float effectiveHumanize (const Settings& settings, const Coordinates& coordinates) noexcept;
    static float effectiveFormant (const Settings& settings, const Coordinates& coordinates) noexcept;

    /** Gains with which a voice buffer joins the wet bus: level x mix x depth factor of the
        voice's Z, panned by its X. */
    static WetGains wetGains (float voiceLevel, float harmonyMix, float panCoordinate, float depthCoordinate) noexcept;

    void prepare (double newSampleRate);
    void reset() noexcept;

    /** Reads the mono sum of input and writes channels 0 and 1 of both voice buffers. Does
        nothing when off: voices, counters and phases stand still. */
    void process (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>& voiceABuffer, juce::AudioBuffer<float>& voiceBBuffer, const Settings& settings, const Coordinates& coordinates) noexcept;

    double sampleRate = 44100.0;
    HarmonyVoice voiceA, voiceB;
    float wobblePhaseA = 0.0f;
    float wobblePhaseB = 0.35f;

private:
    static constexpr int maxPiece = 256;
    // The mono input of a piece of the block and the two voices' ring outputs for it.
    std::array<float, maxPiece> pieceInput {}, pieceA {}, pieceB {};
};
