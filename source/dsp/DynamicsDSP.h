#pragma once

#include "LinearSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Gate and hard-knee downward compressor sharing one sample loop. Both detectors listen to the
    louder of the two channels (linked, so a signal on either side is heard and the stereo image
    never shifts) and drive one gain factor that multiplies every channel. The gate opens and
    closes with a short fade; threshold, ratio and make-up glide to new values. */
class DynamicsDSP
{
public:
    struct Settings
    {
        bool enabled = true;
        float gateThresholdDb = -60.0f;
        float compThresholdDb = -24.0f;
        float ratio = 2.5f;
        float attackMs = 10.0f;
        float releaseMs = 120.0f;
        float makeupDb = 0.0f;
    };

    /** Values derived once per block from the settings. */
    struct Coefficients
    {
        float gateLevel, thresholdLevel, makeup, attack, release, exponent;
        float onsetAttack; // the attack for a level far above where the detector stands
    };

    /** How long the gate takes to open and to close, and a threshold, ratio or make-up change. */
    static constexpr double gateAttackSeconds = 0.002, gateReleaseSeconds = 0.02, glideSeconds = 0.02;
    /** A level more than onsetRatio times (6 dB) above the compressor's detector, as the first
        note after a pause meets it (the detector has released toward silence), is caught within
        onsetAttackMs until it is within 6 dB; the set attack does the rest. Otherwise that note
        plays its first tens of milliseconds uncompressed and jumps out of the phrase. Smaller
        rises, the notes within a phrase, keep the set attack and their punch. */
    static constexpr float onsetRatio = 2.0f, onsetAttackMs = 1.0f;

    void prepare (double newSampleRate) noexcept;
    /** Zeroes both envelopes; the next block takes its settings at once, with no glide. For the
        gate's opening time after a reset the gate follows its detector at once: that is the start
        of the stream, where a fade would only cut into the first note. */
    void reset() noexcept;
    /** Stands the gate open, fading as usual from there (for a start on an input that fades in). */
    void openGate() noexcept;

    Coefficients computeCoefficients (const Settings& settings) const noexcept;

    /** In place over numSamples of every channel; does nothing (envelopes frozen) when off. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings) noexcept;

    double sampleRate = 44100.0;
    float gateEnvelope = 0.0f;
    float compEnvelope = 0.0f;
    /** Where the gate stands, 0 closed to 1 open; its gain is the S-shaped fade of this. */
    float gatePosition = 0.0f;
    int samplesSinceReset = 0;

private:
    veltrane::LinearSmoother threshold, exponent, makeup;
    float gateOpenStep = 1.0f, gateCloseStep = 1.0f;
    int gateOpenSamples = 1;
    bool snapPending = true;
};
