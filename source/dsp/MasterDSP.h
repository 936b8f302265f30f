#pragma once

#include "CrossfadedChoice.h"
#include "LinearSmoother.h"
#include "MotionTarget.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The stage that joins the two paths: the mix of dry (with pan and tilt) and wet into the main
    buffer, the mid/side width, and the master section (glue compressor and saturation). Levels,
    pan, tilt, width, saturation and glue glide to new values, the motion moves the width within
    the block, and a new saturation style crossfades from the old curve. */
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

    static constexpr float glueThreshold = 0.125f;
    /** How long a level, pan, tilt, width, saturation or glue change glides, and a style fades. */
    static constexpr double glideSeconds = 0.02;
    /** The dry tilt's one-pole coefficient at 48 kHz (corner near 1.24 kHz). */
    static constexpr float tiltCoefficientAtReference = 0.15f;

    void prepare (double newSampleRate) noexcept;
    /** Zeroes the glue envelope and the tilt states; the next block takes its settings at once. */
    void reset() noexcept;

    /** Writes dry (panned, tilted, scaled) plus wet into channels 0 and 1 of the main buffer. */
    void mix (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& wet, int numSamples, const MixSettings& settings) noexcept;

    static float widthFactor (float coreX, float width, veltrane::MotionTarget motionTarget, float motionValue) noexcept;
    /** Mid/side width on channels 0 and 1; 0 gives mono, 1 leaves the image. */
    static void applyWidth (juce::AudioBuffer<float>& main, int numSamples, float widthFactor) noexcept;
    /** The same with a width factor for every sample. */
    static void applyWidth (juce::AudioBuffer<float>& main, int numSamples, const float* widthFactors) noexcept;
    /** The width of the block: (1.2 x core X + 0.6) x width, gliding, times the motion's factor,
        which moves sample by sample. */
    void applyWidth (juce::AudioBuffer<float>& main, int numSamples, float coreX, float width, const veltrane::MotionSpan& motion) noexcept;

    /** Glue compressor (channel 0 detects, every channel is scaled) and the style's curve. */
    void processMaster (juce::AudioBuffer<float>& main, int numSamples, float saturate, float glue, int style) noexcept;

    /** One sample through a saturation style at drive amount s (no shaping at s <= 0.001). */
    static float saturateSample (float y, int style, float saturate) noexcept;

    /** The tilt's one-pole coefficient at a sample rate: 0.15 at 48 kHz, the same corner at
        every other rate. */
    static float tiltCoefficientFor (double sampleRate) noexcept;

    double sampleRate = 44100.0;
    float glueEnvelope = 0.0f;
    std::array<float, 2> dryToneState { 0.0f, 0.0f };
    float tiltCoefficient = tiltCoefficientAtReference;

private:
    void mixGliding (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& wet, int numSamples) noexcept;
    void processMasterGliding (juce::AudioBuffer<float>& main, int numSamples, float saturate, float glue) noexcept;
    /** A sample through the curve of a style with drive s, faded in from the untouched sample
        between s = 0.001 and 0.002 (at 0.001 the curves do not start from it). */
    static float shapedSample (float y, int style, float saturate) noexcept;

    veltrane::LinearSmoother dryLeft, dryRight, wetLevel, tilt, widthBase, saturateAmount, glueAmount;
    veltrane::CrossfadedChoice<int> styleChoice { -1 };
    bool mixSnapPending = true, widthSnapPending = true, masterSnapPending = true;
};
