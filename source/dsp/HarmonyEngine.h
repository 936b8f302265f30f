#pragma once

#include "FormantStage.h"
#include "HarmonyVoice.h"
#include "NoteFollower.h"
#include "PitchTracker.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Two voices that follow the played note in a key and scale. A pitch tracker on the mono
    input names the played note (the tracking mode decides when a new note counts); each voice
    plays its interval choice resolved in the scale from that note, and glides to a new interval
    in a few milliseconds. Until the first confident note the voices play their intervals as
    resolved from the key's tonic. */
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
        float formant = 0.5f;
        int trackingMode = NoteFollower::smooth;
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

    /** The played note the voices follow (MIDI numbering), -1 before the first confident one. */
    int getFollowedNote() const noexcept { return followedNote; }

    double sampleRate = 44100.0;
    HarmonyVoice voiceA, voiceB;
    float wobblePhaseA = 0.0f;
    float wobblePhaseB = 0.35f;
    /** Set while the engine is off: the next block that runs clears the voices first. */
    bool voicesStopped = false;

private:
    /** A voice's interval in semitones as it glides to a newly resolved one. */
    struct IntervalGlide
    {
        float current = 0.0f, target = 0.0f, step = 0.0f;
        bool isGliding() const noexcept { return current != target; }
        void moveTo (float newTarget, int glideSamples) noexcept;
        void advance (int samples) noexcept;
    };

    void resolveIntervals (const Settings& settings, bool snap) noexcept;
    /** Voices, tracking and formants as after a reset, the wobble and the clock left alone. */
    void startFromSilence() noexcept;

    static constexpr int maxPiece = 256;
    /** While an interval glides, the ratios are set again on this grid of samples. */
    static constexpr int glideTick = 16;

    PitchTracker tracker;
    NoteFollower follower;
    FormantStage formants;
    int followedNote = -1; // the note the intervals were resolved from
    float followedFrequency = 0.0f; // of followedNote, equal-tempered
    bool pitched = false; // whether the latest estimate found a confident pitch
    std::array<IntervalGlide, 2> intervals;
    bool intervalsStarted = false;
    std::int64_t sampleClock = 0; // samples processed since the last reset
    int glideSamples = 1;
    // The mono input of a piece of the block and the two voices' ring outputs for it.
    std::array<float, maxPiece> pieceInput {}, pieceA {}, pieceB {};
};
