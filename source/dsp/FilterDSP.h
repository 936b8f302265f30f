#pragma once

#include "Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Multimode filter on the main buffer: a tanh drive, then one second-order section (two in
    series for the 24 dB low-pass). Each section keeps one state per channel and shares its
    coefficients between channels. */
class FilterDSP
{
public:
    enum Type
    {
        lowPass12 = 0,
        lowPass24,
        highPass,
        bandPass,
        notch,
        comb,
        formant
    };

    struct Settings
    {
        bool enabled = true;
        int type = lowPass24;
        float cutoffHz = 6000.0f;
        float resonance = 0.7f;
        float drive = 0.0f;
        float envAmount = 0.0f; // no envelope follower runs behind it
    };

    /** One state per channel of a section (`[channel]`). */
    using SectionState = std::array<veltrane::BiquadState, 2>;

    FilterDSP();

    void prepare (double newSampleRate, int newBlockSize);
    void reset() noexcept;

    /** In place over numSamples of the buffer; does nothing when off. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, float motionValue, int motionTarget) noexcept;

    /** The cutoff after motion: swept by +-40 % of m and held to 80..18000 Hz when the motion
        target is the filter (also with motion off, which reads as target 0, m 0). */
    static float modulatedCutoff (float cutoffHz, float motionValue, int motionTarget) noexcept;
    /** The design frequency: at least 20 Hz and at most 0.49 x the sample rate. */
    static float designFrequency (float cutoffHz, double sampleRate) noexcept;
    static float limitedQ (float resonance) noexcept;
    /** The drive curve: tanh (d x s) / d with d = 1 + 8 x drive. */
    static float driveSample (float sample, float drive) noexcept;

    // The five sections: two low-pass sections in series (sharing their coefficients), then one
    // each for high-pass, band-pass and notch. Each keeps its state while another type plays.
    std::array<veltrane::BiquadCoefficients, 1> lowPassCoefficients, highPassCoefficients, bandPassCoefficients, notchCoefficients;
    std::array<SectionState, 2> lowPassStates {};
    std::array<SectionState, 1> highPassStates {}, bandPassStates {}, notchStates {};
    double sampleRate = 44100.0;
    int blockSize = 512;
    int channelCount = 2;
    float envelope = 0.0f;

private:
    void updateCoefficients (int type, float frequency, float q) noexcept;
};
