#pragma once

#include "Biquad.h"
#include "LinearSmoother.h"
#include "MotionTarget.h"
#include "SwitchFade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Multimode filter on the main buffer: a tanh drive, then one second-order section (two in
    series for the 24 dB low-pass). Each section keeps one state per channel and shares its
    coefficients between channels. Cutoff, resonance and drive glide to new values and the
    motion moves the cutoff a few samples at a time, the coefficients following in small steps;
    a change of type crossfades from the old response to the new one. */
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

    /** How long a cutoff, resonance or drive change glides, and a change of type crossfades. */
    static constexpr double glideSeconds = 0.02;
    /** While anything moves, the coefficients follow every this many samples. */
    static constexpr int controlStep = 8;

    FilterDSP();

    void prepare (double newSampleRate, int newBlockSize);
    /** Clears the section states; the next block takes its settings at once, with no glide. */
    void reset() noexcept;

    /** In place over numSamples of the buffer; does nothing when off. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, const veltrane::MotionSpan& motion) noexcept;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, veltrane::MotionState motion = {}) noexcept
    {
        process (buffer, numSamples, settings, veltrane::MotionSpan::steady (motion));
    }

    /** The cutoff after motion: swept by +-40 % of m and held to 80..18000 Hz when the motion
        target is the filter (also with motion off, which reads as the filter target, m 0). */
    static float modulatedCutoff (float cutoffHz, float motionValue, veltrane::MotionTarget motionTarget) noexcept;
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
    void resetType (int type) noexcept;
    /** Runs the sections of `type` over a stretch of both channels (`right` may be null). */
    void runType (int type, float* left, float* right, int numSamples) noexcept;
    void applyDrive (juce::AudioBuffer<float>& buffer, int start, int numSamples, float drive) noexcept;
    void processGliding (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, const veltrane::MotionSpan& motion) noexcept;

    veltrane::LinearSmoother logCutoff, logResonance, drive; // cutoff and Q glide in octaves
    veltrane::SwitchFade typeFade; // from fadingType (gain 0) to activeType (gain 1)
    int activeType = -1, fadingType = -1;
    bool snapPending = true;
    std::array<float, controlStep> fadeGains {}, driveValues {}, oldLeft {}, oldRight {};
};
