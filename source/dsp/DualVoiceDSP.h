#pragma once

#include "CrossfadedChoice.h"
#include "LinearSmoother.h"
#include "SmoothRandom.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/** The "dual" voice: a short-delayed copy of the mono input whose level drifts slightly and
    differently on each side, spread by a mid/side width control. Width, drift and detune glide
    to new values and a new delay time crossfades from the old one. */
class DualVoiceDSP
{
public:
    struct Settings
    {
        bool enabled = true;
        float detuneCents = 8.0f;
        float drift = 0.2f;
        float delayMs = 6.0f;
        float humanize = 0.2f; // slow random wander of the delay above 0.2
        float width = 0.8f;
    };

    /** The `zurovorez.dual` coordinates: X scales the width, Y the detune, Z the delay time. */
    struct Coordinates
    {
        float x = 0.5f, y = 0.5f, z = 0.5f;
    };

    /** How long a setting glides and a new delay time crossfades. */
    static constexpr double glideSeconds = 0.02;

    void prepare (double newSampleRate);
    /** Clears the lines; the next block takes its settings at once. */
    void reset() noexcept;

    /** Delay in whole samples for an effective delay time: at least 1, at most the line length - 1. */
    int delayInSamples (float effectiveDelayMs) const noexcept;

    static float effectiveDetune (const Settings& settings, const Coordinates& coordinates) noexcept;
    static float effectiveDelayMs (const Settings& settings, const Coordinates& coordinates) noexcept;
    static float effectiveWidth (const Settings& settings, const Coordinates& coordinates) noexcept;

    /** How far humanize moves the delay, 0 to 1: nothing up to 0.2 (the default, and where the
        factory presets sit), then rising to 1 at 1. */
    static float humanizeAmount (float humanize) noexcept;
    /** The largest wander of each side's delay at full humanize, in ms. */
    static constexpr float maxWanderMs = 1.5f;
    /** The rates of the two sides' random wander, in Hz. */
    static constexpr double wanderRateL = 0.6, wanderRateR = 0.73;

    /** Reads the mono sum of input, writes channels 0 and 1 of output over numSamples. Does
        nothing when off: the lines hold still. */
    void process (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>& output, const Settings& settings, const Coordinates& coordinates) noexcept;

    double sampleRate = 44100.0;
    std::vector<float> delayLineL, delayLineR;
    int writeIndexL = 0, writeIndexR = 0;
    float driftPhaseL = 0.0f;
    float driftPhaseR = juce::MathConstants<float>::pi;
    veltrane::SmoothRandom wanderL { 0x2545f491u }, wanderR { 0x6c8e9cf5u };

private:
    static constexpr int maxPiece = 256;

    /** The samples `delay` behind each of `count` new ones: from the line for the first ones,
        from the new piece itself after that. */
    static void readDelayed (const std::vector<float>& line, int writeIndex, int delay, const float* piece, float* out, int count) noexcept;
    static void writeToLine (std::vector<float>& line, int& writeIndex, const float* piece, int count) noexcept;
    /** Reads `count` samples at per-sample fractional delays (at least 1) from a line whose
        newest `count` samples, ending before `writeIndexAfter`, are the piece just written. */
    static void readWandering (const std::vector<float>& line, int writeIndexAfter, const float* delays, float* out, int count) noexcept;
    /** Fills `delays` with the base delay plus the side's random wander over one piece. */
    void wanderingDelays (veltrane::SmoothRandom& wander, double rateHz, float baseDelay, float wanderSamples, float maxDelay, float* delays, int count) noexcept;

    // Working memory of one piece: the mono input, each side's delayed signal and drift sine.
    std::array<float, maxPiece> pieceInput {}, pieceLeft {}, pieceRight {}, pieceSineL {}, pieceSineR {};
    std::array<float, maxPiece> pieceDelayL {}, pieceDelayR {};

    // Gliding: the settings, the delay crossfade and their per-sample values for one piece.
    veltrane::LinearSmoother widthAmount, driftDepth, detuneLeft, detuneRight;
    veltrane::CrossfadedChoice<int> delayChoice { 1 };
    bool snapPending = true;
    std::array<float, maxPiece> fromLeft {}, fromRight {}, fromDelays {}, widths {}, depths {}, factorsL {}, factorsR {}, fades {};
};
