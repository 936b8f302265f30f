#pragma once

#include "Biquad.h"
#include "LinearSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Fixed tone control of the wet bus: low shelf 200 Hz, peak 2 kHz, presence peak 5 kHz, high
    shelf 8 kHz; only the gains move. Both channels share each band's coefficients and keep their
    own filter states. A band runs only while its gain is not 0 dB, so a flat equaliser costs
    nothing. A gain change glides, the coefficients following in small steps. */
class Equaliser
{
public:
    static constexpr float lowFrequency = 200.0f, lowQ = 0.7f;
    static constexpr float midFrequency = 2000.0f, midQ = 1.0f;
    static constexpr float presenceFrequency = 5000.0f, presenceQ = 1.0f;
    static constexpr float highFrequency = 8000.0f, highQ = 0.7f;
    static constexpr int numChannels = 2;
    /** How long a gain change glides, and the step at which the coefficients follow it. */
    static constexpr double glideSeconds = 0.02;
    static constexpr int controlStep = 32;

    /** Recomputes the bands in place (no allocation); the filter states are kept. */
    void updateCoefficients (double sampleRate, float lowGainDb, float midGainDb, float highGainDb, float presenceGainDb = 0.0f) noexcept;

    /** True while the presence band is part of the chain (its gain is not 0 dB). */
    bool presenceActive() const noexcept { return bandOn[presenceBand]; }

    /** Clears the filter states; the coefficients stay, and the next gains are taken at once. */
    void reset() noexcept;

    /** Filters channels 0 and 1 of the bus in place over numSamples. */
    void process (juce::AudioBuffer<float>& bus, int numSamples) noexcept;

    /** Filters the bus with the bands' gains gliding to the ones given (at once after a reset). */
    void process (juce::AudioBuffer<float>& bus, int numSamples, double sampleRate, float lowGainDb, float midGainDb, float highGainDb, float presenceGainDb = 0.0f) noexcept;

private:
    /** Runs the bands in `order` over a stretch of the bus; the states are not flushed. */
    template <std::size_t N>
    void runBands (juce::AudioBuffer<float>& bus, int channels, int start, int numSamples, const std::array<std::size_t, N>& order) noexcept;
    void filter (juce::AudioBuffer<float>& bus, int start, int numSamples) noexcept;
    void snapStatesToZero (int channels) noexcept;

    std::array<veltrane::LinearSmoother, 4> gainsDb; // low, mid, high, presence
    bool snapPending = true;

    // Low shelf, peak, high shelf, presence peak; out of the chain until the first update. The
    // presence band is processed between the mid peak and the high shelf.
    static constexpr std::size_t lowBand = 0, midBand = 1, highBand = 2, presenceBand = 3;
    std::array<veltrane::BiquadCoefficients, 4> bands {};
    std::array<std::array<veltrane::BiquadState, numChannels>, 4> states {};
    std::array<bool, 4> bandOn {};
};
