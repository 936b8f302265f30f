#pragma once

#include "Biquad.h"

#include <array>
#include <vector>

/** Keeps the harmony voices' formants where the input has them, or moves them by the Formant
    control. A voice played at ratio r is the input resampled, so its spectral envelope is the
    input's stretched by r: a fifth up moves a sung vowel's formants up by half again. This stage
    finds the input's two lowest formants (linear prediction on a copy decimated to about 12 kHz,
    every 53 ms, over 27 ms) and gives each voice two sections, one per formant, that take the
    formant out where the voice has it (r times its frequency and bandwidth) and put it back at
    `shift` times them: the input's place at a shift of 1. Each section is a ratio of two
    resonators, each normalised to unit gain at 0 Hz, so the envelope below the formants stays
    (the third formant and up still move with the voice). Moving a formant up lifts the voice's
    top; a high shelf around 3 kHz takes that back, so a voice never gains top it did not have,
    and no formant moves up by more than an octave. A pure tone has no formant above its
    fundamental, and notes above 500 Hz have their harmonics too far apart to show formants: both
    pass unchanged. Everything is sized in prepare: process allocates nothing. */
class FormantStage
{
public:
    static constexpr int numFormants = 2;
    /** Linear prediction order at the decimated rate: up to five resonances below 6 kHz. */
    static constexpr int order = 10;

    struct Formant
    {
        float frequency = 0.0f, bandwidth = 0.0f; // Hz
    };

    /** The formant shift for the Formant control's value: 2^(x |x|) octaves with x = 2 value - 1.
        Neutral at 0.5, an octave up at 1 and down at 0, and within 3 % of neutral from 0.4 to 0.6,
        where the factory presets keep their voices natural. */
    static float shiftFor (float formant) noexcept;

    void prepare (double sampleRate);
    void reset() noexcept;

    /** Corrects `count` samples of both voices in place. `input` is the mono input of the same
        samples, analysed for the formants; `ratioA` and `ratioB` are the voices' speed ratios,
        `shift` the formant shift, `playedFrequency` the fundamental of the note the voices
        follow while the input has a confident pitch, 0 while it has none: formants are looked
        for above one and a half times it. */
    void process (const float* input, float* voiceA, float* voiceB, int count, float ratioA, float ratioB, float shift, float playedFrequency) noexcept;

private:
    /** One formant as the sections follow it: gliding to the analysis' value, faded in and out
        by `strength` (at 0 the section passes the voice unchanged). */
    struct Slot
    {
        Formant current, target;
        float strength = 0.0f;
        bool targetOn = false;
        bool missed = false; // not found by the latest analysis
        int glideLeft = 0; // ticks until current reaches target
    };

    void push (const float* input, int count, float playedFrequency) noexcept;
    void analyse (float playedFrequency) noexcept;
    void assignToSlots (const std::array<Formant, numFormants>& formants, int count) noexcept;
    void setTopShelf (int voice, float gainAtTop) noexcept;
    void filter (float* voiceA, float* voiceB, int count) noexcept;
    void updateSections (float ratioA, float ratioB, float shift) noexcept;

    double sampleRate = 48000.0, decimatedRate = 12000.0;
    int decimation = 4, decimationPhase = 0;
    float pendingSum = 0.0f;
    // Decimated input: a power-of-two ring, written at `written`.
    std::vector<float> ring;
    int ringMask = 0, written = 0, sinceAnalysis = 0;
    int windowLength = 320, hopLength = 640;
    std::vector<float> window, frame, linear;
    std::array<double, order + 1> lagWindow {};
    // cos and sin of the analysis grid's frequencies times 1 .. order.
    std::vector<float> gridCos, gridSin;
    std::vector<float> gridFrequencies, gridPower;

    /** Analyses of silence in a row, and how many (about 130 ms) let the formants go. */
    int silentAnalyses = 0;
    static constexpr int analysesBeforeRelease = 6;

    std::array<Slot, numFormants> slots {};
    int tickLength = 64, tickPhase = 0;
    /** The ratios and the shift the sections were last designed for. */
    std::array<float, 3> designedFor { -1.0f, -1.0f, -1.0f };
    int glideTicks = 15; // 20 ms
    float strengthStep = 0.05f;
    std::array<std::array<veltrane::BiquadCoefficients, 2>, numFormants> coefficients {};
    std::array<std::array<veltrane::BiquadState, 2>, numFormants> states {};
    /** The shelf that takes back what moving formants up lifts at the top: a state-variable
        filter, voice A in lane 0 and voice B in lane 1 (lanes 2 and 3 carry copies). */
    struct TopShelf
    {
        std::array<float, 4> a1 {}, a2 {}, a3 {}, m0 {}, m1 {}, m2 {}, ic1 {}, ic2 {};
        std::array<bool, 2> cutting {};
    };
    TopShelf top;
    float shelfWarp = 0.2f;
    bool filtering = false;
};
