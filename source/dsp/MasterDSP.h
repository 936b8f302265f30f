#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The stage that joins the two paths: the mix of dry (with pan and tilt) and wet into the main
    buffer, the mid/side width, and the master section (glue compressor and saturation). */
class MasterDSP
{
public:
    enum Style
    {
        clean = 0,
        softTube,
        tape,
        wideCinema,
        vintagePedal
    };

    struct MixSettings
    {
        float wetGain = 1.0f;
        float dryGain = 0.0f; // 0 while the dry signal is killed
        float panX = 0.5f; // zurovorez.dry.x
        float tiltY = 0.5f; // zurovorez.dry.y
    };

    static constexpr int motionTargetWidth = 5;
    static constexpr float glueThreshold = 0.125f;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    /** Writes dry (panned, tilted, scaled) plus wet into channels 0 and 1 of the main buffer. */
    void mix (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& wet, int numSamples, const MixSettings& settings) noexcept;

    static float widthFactor (float coreX, float width, int motionTarget, float motionValue) noexcept;
    /** Mid/side width on channels 0 and 1; 0 gives mono, 1 leaves the image. */
    static void applyWidth (juce::AudioBuffer<float>& main, int numSamples, float widthFactor) noexcept;

    /** Glue compressor (channel 0 detects, every channel is scaled) and the style's curve. */
    void processMaster (juce::AudioBuffer<float>& main, int numSamples, float saturate, float glue, int style) noexcept;

    /** One sample through a saturation style at drive amount s (no shaping at s <= 0.001). */
    static float saturateSample (float y, int style, float saturate) noexcept;

    double sampleRate = 44100.0;
    float glueEnvelope = 0.0f;
    std::array<float, 2> dryToneState { 0.0f, 0.0f };
};
