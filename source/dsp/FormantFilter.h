#pragma once

#include "Biquad.h"

#include <array>

/** A vowel-like filter: three resonances in parallel, shaped like the formants of an open "ah"
    (the second at 1.49 and the third at 3.34 times the first, each quieter than the one
    below). The first formant sits at the tuning frequency, so all three move with it. The
    resonance sets how narrow they are. */
class FormantFilter
{
public:
    static constexpr int numFormants = 3;
    static constexpr std::array<float, numFormants> ratios { 1.0f, 1.49f, 3.34f };
    static constexpr std::array<float, numFormants> gains { 1.0f, 0.5f, 0.25f };

    /** The formants' Q from the filter's resonance (0.1 to 18): 2 to 29. */
    static float formantQ (float resonance) noexcept;
    /** Formant k's frequency for a tuning, kept below 0.49 x the sample rate. */
    static float formantFrequency (int k, float tuningHz, double sampleRate) noexcept;

    void reset() noexcept;

    /** Sets the three resonances for a tuning frequency and resonance. */
    void setTuning (double sampleRate, float tuningHz, float resonance) noexcept;

    /** In place over numSamples of one or two channels (`right` may be null). */
    void process (float* left, float* right, int numSamples) noexcept;

private:
    std::array<std::array<veltrane::BiquadCoefficients, 1>, numFormants> sections {};
    std::array<std::array<std::array<veltrane::BiquadState, 2>, 1>, numFormants> states {};
};
