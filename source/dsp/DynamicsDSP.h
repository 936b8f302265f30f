#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Hard gate and hard-knee downward compressor sharing one sample loop. Both detectors listen
    to the left channel and drive one gain factor that multiplies every channel, so the stereo
    image never shifts. */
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
    };

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    Coefficients computeCoefficients (const Settings& settings) const noexcept;

    /** In place over numSamples of every channel; does nothing (envelopes frozen) when off. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings) noexcept;

    double sampleRate = 44100.0;
    float gateEnvelope = 0.0f;
    float compEnvelope = 0.0f;
};
