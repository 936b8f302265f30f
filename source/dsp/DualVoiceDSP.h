#pragma once

#include "CrossfadedChoice.h"
#include "LinearSmoother.h"
#include "PhaseRamp.h"
#include "SmoothRandom.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

/** The "dual" voice: a short-delayed copy of the mono input, pitched DETUNE cents up on the left
    and as far down on the right, whose level drifts slightly and differently on each side; a
    mid/side width control takes the two sides from identical (both copies in each) to apart.
    Width, drift and detune glide to new values and a new delay time crossfades from the old one.

    Each side's pitch comes from two taps reading behind the delay, whose delays move at the rate
    the pitch asks for (a falling delay plays higher) across a span of at most `maxSpanMs`; as
    one tap reaches the end of the span it fades out while the other, half a span away, carries
    the sound, and then jumps back silently. At 0 cents the span is empty and the copy is the
    plain delayed input. */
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

    /** The pitch taps: a cycle of the two taps lasts at most `longestCycleSeconds`, and less
        where the span would grow past `maxSpanMs` (above about 9 cents); each tap fades over
        `crossfadeShare` of a cycle, and sounds alone for the rest of its half. */
    static constexpr double longestCycleSeconds = 2.0;
    static constexpr double maxSpanMs = 20.0;
    static constexpr float crossfadeShare = 0.2f;
    /** The level drift's swing, -1 to 1, at a sample of the drift clock: a sine-like parabola at
        0.8 Hz on the left and 0.824 Hz half a turn on on the right, worked out every
        `driftStep` samples and joined by straight lines (it moves the level by at most 0.2 %). */
    static float driftSwing (std::uint64_t sample, bool left, double sampleRate) noexcept;
    static constexpr int driftStep = 32;
    /** A side's pitch factor for a detune in cents: up on the left, down on the right. */
    static double pitchFactor (float detuneCents, bool left) noexcept;
    /** The cycle of a side's taps, in seconds, and the span their delays sweep, in ms. */
    static double cycleSeconds (float detuneCents) noexcept;
    static double spanMs (float detuneCents) noexcept;
    /** The gain of the first tap at a cycle phase 0 to 1 (the second has 1 minus it). */
    static float tapGain (float phase) noexcept;

    /** Reads the mono sum of input, writes channels 0 and 1 of output over numSamples. Does
        nothing when off: the lines hold still. */
    void process (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>& output, const Settings& settings, const Coordinates& coordinates) noexcept;

    double sampleRate = 44100.0;
    /** The mono input's history, a power of two long (the delay, the span and a piece fit),
        kept twice in a row so that four neighbouring samples read as one. */
    std::vector<float> line;
    int writeIndex = 0;
    int lineLength() const noexcept { return static_cast<int> (line.size() / 2); }
    /** The longest delay plus one, in samples (50 ms). */
    int historyLength = 2;
    /** The tap cycle's phase, 0 to 1, shared by the sides (their taps sweep opposite ways). */
    veltrane::PhaseRamp tapPhase;
    /** Samples played since the reset (held while off): the drift is a function of it. */
    std::uint64_t driftClock = 0;
    veltrane::SmoothRandom wanderL { 0x2545f491u }, wanderR { 0x6c8e9cf5u };

private:
    static constexpr int maxPiece = 256;

    /** One side's copy over a piece whose samples were just written to the line from `first`:
        two taps above the per-sample base delays, swept across the per-sample span by the
        per-sample cycle phases, faded by the first tap's gains. */
    void readPitched (int first, const float* baseDelays, const float* spans, const float* phases, const float* gains, bool falling, float* out, int count) const noexcept;
    /** Fills `swing` with a side's drift swing for the `count` samples after the drift clock. */
    void fillDrift (bool left, float* swing, int count) const noexcept;
    /** Fills `delays` with the base delay plus the side's random wander over one piece. */
    void wanderingDelays (veltrane::SmoothRandom& wander, double rateHz, float baseDelay, float wanderSamples, float maxDelay, float* delays, int count) noexcept;

    // Working memory of one piece: the mono input, each side's delayed signal and drift swing.
    std::array<float, maxPiece> pieceInput {}, pieceLeft {}, pieceRight {}, pieceSwingL {}, pieceSwingR {};
    std::array<float, maxPiece> pieceDelayL {}, pieceDelayR {}, pieceSpans {}, tapPhases {}, tapGains {};

    // Gliding: the settings, the delay crossfade and their per-sample values for one piece.
    veltrane::LinearSmoother widthAmount, driftDepth, spanSmoother;
    veltrane::CrossfadedChoice<int> delayChoice { 1 };
    bool snapPending = true;
    std::array<float, maxPiece> fromLeft {}, fromRight {}, fromDelays {}, widths {}, depths {}, fades {};
};
