#pragma once

#include "Biquad.h"
#include "CombFilter.h"
#include "CrossfadedChoice.h"
#include "EnvelopeFollower.h"
#include "FormantFilter.h"
#include "LinearSmoother.h"
#include "MotionTarget.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/** Multimode filter on the main buffer: a tanh drive, then one second-order section (two in
    series for the 24 dB low-pass), a feedback comb tuned by the cutoff, or a formant filter
    whose formants follow the cutoff. Each section keeps one state per channel and shares its
    coefficients between channels.

    An envelope follower on the filter's input can sweep the cutoff up or down by as much as
    four octaves (`envAmount`); while it does, the block is filtered in short pieces, each with
    its own cutoff. Cutoff, resonance and drive glide to new values and the motion moves the
    cutoff a few samples at a time, the coefficients following in small steps; a change of type
    crossfades from the old response to the new one. With `series` the same filter, with the
    same cutoffs, also runs over the wet bus (a second set of states), so the voices' output
    passes through it too. */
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
        float envAmount = 0.0f; // -1 to 1: the envelope's sweep, up to four octaves either way
        bool series = false; // the wet bus passes through the filter too
    };

    /** One state per channel of a section (`[channel]`). */
    using SectionState = std::array<veltrane::BiquadState, 2>;

    /** The samples of one cutoff while the envelope sweeps it. */
    static constexpr int sweepPiece = 32;
    static constexpr float sweepOctaves = 4.0f;
    /** How long a cutoff, resonance or drive change glides, and a change of type crossfades. */
    static constexpr double glideSeconds = 0.02;
    /** A cutoff change longer than glideSeconds allows at this speed glides longer. */
    static constexpr double maxGlideOctavesPerSecond = 40.0;
    /** While anything glides, the coefficients follow every this many samples. */
    static constexpr int controlStep = 8;

    FilterDSP();

    void prepare (double newSampleRate, int newBlockSize);
    /** Clears every state; the next block takes its settings at once. */
    void reset() noexcept;

    /** In place over numSamples of the buffer; does nothing when off. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, const veltrane::MotionSpan& motion) noexcept;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, veltrane::MotionState motion = {}) noexcept
    {
        process (buffer, numSamples, settings, veltrane::MotionSpan::steady (motion));
    }

    /** The wet bus through the filter as the last `process` ran it (same type, drive and
        cutoffs, states of its own). Does nothing unless that block was on and in series. */
    void processSeries (juce::AudioBuffer<float>& bus, int numSamples) noexcept;
    /** True when the last `process` asked for the wet bus to pass through the filter. */
    bool runsSeries() const noexcept { return seriesThisBlock && frameCount > 0; }

    /** The cutoff after motion: swept by +-40 % of m and held to 80..18000 Hz when the motion
        target is the filter (also with motion off, which reads as the filter target, m 0). */
    static float modulatedCutoff (float cutoffHz, float motionValue, veltrane::MotionTarget motionTarget) noexcept;
    /** The cutoff after the envelope: up to four octaves up (amount 1) or down (-1) at full
        level (the follower's normalised level, 0 to 1). */
    static float envelopeCutoff (float cutoffHz, float envAmount, float normalisedLevel) noexcept;
    /** The design frequency: at least 20 Hz and at most 0.49 x the sample rate. */
    static float designFrequency (float cutoffHz, double sampleRate) noexcept;
    static float limitedQ (float resonance) noexcept;
    /** The drive curve: tanh (d x s) / d with d = 1 + 8 x drive. */
    static float driveSample (float sample, float drive) noexcept;

    /** The design frequency of the last piece processed. */
    float lastFrequency() const noexcept { return frameCount > 0 ? frames[static_cast<std::size_t> (frameCount - 1)].frequency : 0.0f; }

    double sampleRate = 44100.0;
    int blockSize = 512;
    int channelCount = 2;
    float envelope = 0.0f; // the follower's level at the end of the last block

private:
    /** Everything that holds signal: one per path (0 the main buffer, 1 the wet bus). */
    struct Lane
    {
        std::array<SectionState, 2> lowPass {};
        std::array<SectionState, 1> highPass {}, bandPass {}, notch {};
        CombFilter combFilter;
        FormantFilter formantFilter;

        void reset() noexcept;
    };

    /** A stretch of the last block and what it was filtered with. */
    struct Frame
    {
        int length = 0;
        float frequency = 0.0f;
        float resonance = 0.7f; // the resonance as set (the sections use it limited)
        float drive = 0.0f;
    };

    void setCoefficients (int type, float frequency, float q) noexcept;
    /** Drives a stretch of the buffer with one amount. */
    static void applyDrive (juce::AudioBuffer<float>& buffer, int channels, int start, int length, float drive) noexcept;
    /** Runs the sections (or the comb or formants) of `type` over a stretch; `right` may be null. */
    void runType (Lane& lane, int type, float* left, float* right, int length, const Frame& frame) noexcept;
    /** Drive and type of a frame over a stretch of the buffer. */
    void runPiece (Lane& lane, juce::AudioBuffer<float>& buffer, int channels, int start, const Frame& frame) noexcept;
    static bool isLowPass (int type) noexcept { return type == lowPass12 || type == lowPass24; }
    /** A type that fades in starts from silence (the section two low-pass types share excepted). */
    void resetType (int type) noexcept;
    /** A stretch of at most `sweepPiece` samples of one lane through the old and the new type,
        the new one faded in over the old with the gains given. */
    void crossfadeTypes (Lane& lane, float* left, float* right, int numSamples, const Frame& frame, bool lowPassHandOver, const float* gains) noexcept;
    /** The block in short pieces while anything glides or the envelope sweeps. */
    void processPieces (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, const veltrane::MotionSpan& motion, bool gliding) noexcept;

    // The block's settings, kept for the wet bus pass.
    int blockType = lowPass24;
    bool seriesThisBlock = false, seriesRan = false;

    std::array<veltrane::BiquadCoefficients, 1> lowPassCoefficients, highPassCoefficients, bandPassCoefficients, notchCoefficients;
    std::array<Lane, 2> lanes;
    EnvelopeFollower follower;
    std::vector<Frame> frames;
    int frameCount = 0;

    veltrane::LinearSmoother logCutoff, logResonance, drive; // cutoff and Q glide in octaves
    int glideSamples = 960;
    veltrane::CrossfadedChoice<int> typeChoice { -1 };
    bool snapPending = true;
    std::array<float, sweepPiece> fadeGains {}, driveValues {}, oldLeft {}, oldRight {};
    std::vector<float> typeFadeGains; // the type fade's gains of this block, for the wet bus pass
    bool typeFadedThisBlock = false;
};
