#pragma once

#include "Biquad.h"
#include "CombFilter.h"
#include "EnvelopeFollower.h"
#include "FormantFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/** Multimode filter on the main buffer: a tanh drive, then one second-order section (two in
    series for the 24 dB low-pass), a feedback comb tuned by the cutoff, or a formant filter
    whose formants follow the cutoff. Each section keeps one state per channel and shares its
    coefficients between channels.

    An envelope follower on the filter's input can sweep the cutoff up or down by as much as
    four octaves (`envAmount`); while it does, the block is filtered in short pieces, each with
    its own cutoff. With `series` the same filter, with the same cutoffs, also runs over the
    wet bus (a second set of states), so the voices' output passes through it too. */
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

    FilterDSP();

    void prepare (double newSampleRate, int newBlockSize);
    void reset() noexcept;

    /** In place over numSamples of the buffer; does nothing when off. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, float motionValue, int motionTarget) noexcept;

    /** The wet bus through the filter as the last `process` ran it (same type, drive and
        cutoffs, states of its own). Does nothing unless that block was on and in series. */
    void processSeries (juce::AudioBuffer<float>& bus, int numSamples) noexcept;

    /** The cutoff after motion: swept by +-40 % of m and held to 80..18000 Hz when the motion
        target is the filter (also with motion off, which reads as target 0, m 0). */
    static float modulatedCutoff (float cutoffHz, float motionValue, int motionTarget) noexcept;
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

    /** A stretch of the last block and the design frequency it was filtered with. */
    struct Frame
    {
        int length;
        float frequency;
    };

    void setCoefficients (float frequency) noexcept;
    void runPiece (Lane& lane, juce::AudioBuffer<float>& buffer, int channels, int start, int length, float frequency) noexcept;

    // The block's settings, kept for the wet bus pass.
    int blockType = lowPass24;
    float blockQ = 0.7f, blockResonance = 0.7f, blockDrive = 0.0f;
    bool seriesThisBlock = false, seriesRan = false;

    std::array<veltrane::BiquadCoefficients, 1> lowPassCoefficients, highPassCoefficients, bandPassCoefficients, notchCoefficients;
    std::array<Lane, 2> lanes;
    EnvelopeFollower follower;
    std::vector<Frame> frames;
    int frameCount = 0;
};
