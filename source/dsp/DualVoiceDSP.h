#pragma once

#include "LinearSmoother.h"
#include "SwitchFade.h"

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
        float humanize = 0.2f; // read with the rest, has no audible use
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

    /** Reads the mono sum of input, writes channels 0 and 1 of output over numSamples. Does
        nothing when off: the lines hold still. */
    void process (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>& output, const Settings& settings, const Coordinates& coordinates) noexcept;

    double sampleRate = 44100.0;
    std::vector<float> delayLineL, delayLineR;
    int writeIndexL = 0, writeIndexR = 0;
    float driftPhaseL = 0.0f;
    float driftPhaseR = juce::MathConstants<float>::pi;

private:
    static constexpr int maxPiece = 256;

    /** The samples `delay` behind each of `count` new ones: from the line for the first ones,
        from the new piece itself after that. */
    static void readDelayed (const std::vector<float>& line, int writeIndex, int delay, const float* piece, float* out, int count) noexcept;
    static void writeToLine (std::vector<float>& line, int& writeIndex, const float* piece, int count) noexcept;

    // Working memory of one piece: the mono input, each side's delayed signal and drift sine.
    std::array<float, maxPiece> pieceInput {}, pieceLeft {}, pieceRight {}, pieceSineL {}, pieceSineR {};

    // Gliding: the settings, the delay crossfade and their per-sample values for one piece.
    veltrane::LinearSmoother widthAmount, driftDepth, detuneLeft, detuneRight;
    veltrane::SwitchFade delayFade; // from fromDelay (gain 0) to currentDelay (gain 1)
    int currentDelay = 1, fromDelay = 1;
    bool snapPending = true;
    std::array<float, maxPiece> fromLeft {}, fromRight {}, widths {}, depths {}, factorsL {}, factorsR {}, fades {};
};
