#pragma once

#include "Biquad.h"
#include "LinearSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Fixed three-band tone control of the wet bus: low shelf 200 Hz, peak 2 kHz, high shelf
    8 kHz; only the gains move. Both channels share each band's coefficients and keep their own
    filter states. A gain change glides, the coefficients following in small steps. */
class Equaliser
{
public:
    static constexpr float lowFrequency = 200.0f, lowQ = 0.7f;
    static constexpr float midFrequency = 2000.0f, midQ = 1.0f;
    static constexpr float highFrequency = 8000.0f, highQ = 0.7f;
    static constexpr int numChannels = 2;
    /** How long a gain change glides, and the step at which the coefficients follow it. */
    static constexpr double glideSeconds = 0.02;
    static constexpr int controlStep = 32;

    /** Recomputes the three bands in place (no allocation); the filter states are kept. */
    void updateCoefficients (double sampleRate, float lowGainDb, float midGainDb, float highGainDb) noexcept;

    /** Clears the filter states; the coefficients stay, and the next gains are taken at once. */
    void reset() noexcept;

    /** Filters channels 0 and 1 of the bus in place over numSamples. */
    void process (juce::AudioBuffer<float>& bus, int numSamples) noexcept;

    /** Filters the bus with the bands' gains gliding to the ones given (at once after a reset). */
    void process (juce::AudioBuffer<float>& bus, int numSamples, double sampleRate, float lowGainDb, float midGainDb, float highGainDb) noexcept;

private:
    void filter (juce::AudioBuffer<float>& bus, int start, int numSamples) noexcept;
    void snapStatesToZero (int channels) noexcept;

    std::array<veltrane::LinearSmoother, 3> gainsDb;
    bool snapPending = true;

    // Low shelf, peak, high shelf, in processing order; pass-through until the first update.
    std::array<veltrane::BiquadCoefficients, 3> bands {};
    std::array<std::array<veltrane::BiquadState, numChannels>, 3> states {};
};
