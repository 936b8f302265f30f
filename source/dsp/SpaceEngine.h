#pragma once

#include "LinearSmoother.h"
#include "MotionTarget.h"
#include "PhaseRamp.h"

#include <array>
#include <vector>

/** The reverb of the wet bus: per side eight damped feedback combs in parallel into four
    all-passes in series, a slow modulation that couples each comb to the ones before it, a
    freeze that holds the tail, and an octave-up shimmer read from the reverb output. When on,
    its output replaces the bus. Decay, damping and the comb lengths are set in time, so the
    reverb sounds the same at every sample rate. The decay is the mid-band RT60: each comb's
    feedback loses 60 dB over it, its damping's loss at 750 Hz made up. Frozen, the combs take
    no input and circulate what they hold with a gain of exactly one: no damping, no coupling. Its settings (and the freeze) glide to new
    values, the comb feedback and damping sample by sample, and the motion moves them within
    the block. */
class SpaceEngine
{
public:
    struct CombFilter
    {
        std::vector<float> buffer;
        int index = 0;
        float feedback = 0.0f;
        float damping = 0.5f;
        float filterStore = 0.0f;

        float process (float input) noexcept
        {
            const auto out = buffer[static_cast<std::size_t> (index)];
            filterStore = out * (1.0f - damping) + filterStore * damping;
            buffer[static_cast<std::size_t> (index)] = input + filterStore * feedback;
            if (++index >= static_cast<int> (buffer.size()))
                index = 0;
            return out;
        }
    };

    struct AllPassFilter
    {
        std::vector<float> buffer;
        int index = 0;
        float feedback = 0.5f;

        float process (float input) noexcept
        {
            const auto b = buffer[static_cast<std::size_t> (index)];
            buffer[static_cast<std::size_t> (index)] = input + feedback * b;
            if (++index >= static_cast<int> (buffer.size()))
                index = 0;
            return b - input;
        }
    };

    /** The block's control inputs, already read from the parameters by the caller. */
    struct Settings
    {
        float coreY = 0.5f; // zurovorez.core.y
        float coreZ = 0.5f; // zurovorez.core.z
        float decay = 1.0f; // seconds
        float size = 0.5f;
        float diffusion = 0.5f;
        float shimmer = 0.0f;
        float modDepth = 0.0f;
        bool freeze = false;
        float shimmerX = 0.5f, shimmerY = 0.5f, shimmerZ = 0.5f; // zurovorez.shimmer.*
        veltrane::MotionSpan motion;
    };

    static constexpr int numCombs = 8, numAllPasses = 4;

    /** Values derived once per block from the settings. */
    struct Controls
    {
        float decayTime, roomSize, modulation, shimmer;
        // Per comb, the left side's eight then the right's (a little longer): the shorter a comb,
        // the more it keeps per pass.
        std::array<float, 2 * numCombs> combFeedback;
        float damping;
        float inputScale; // 1, down to 0 while frozen
        float coupling; // how much of the combs before it each comb hears, at the modulation's peak
    };

    /** The settings as they are before the motion acts: what glides when they change. */
    struct Base
    {
        float decayTime, roomSize, modulation, shimmer, damping, freeze;
    };

    static constexpr std::array<int, numCombs> combTunings { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    static constexpr std::array<int, numAllPasses> allPassTunings { 556, 441, 341, 225 };
    static constexpr float combSpread = 23.0f, allPassSpread = 17.0f;
    static constexpr float inputGain = 0.015f;
    /** The decay time at the product's default SIZE (its 0.72 with the SHIMMER sphere's default
        height) is DECAY itself; SIZE scales it from 0.7x (0) to 1.03x (1). */
    static constexpr float defaultRoomSize = 0.912f;
    /** The frequency at which the damping's loss is made up, and the most a comb keeps per pass
        (the lows of a long decay then ring at most about 100 s). */
    static constexpr double midBandHz = 750.0;
    /** The decay at which DIFFUSION's damping pole is voiced. Longer decays lose their highs
        that much less per pass, so the highs' decay time keeps the same share of the decay. */
    static constexpr double dampingVoicedAt = 3.5;
    /** Below this decay the damping pole shrinks with the square root of the decay. */
    static constexpr double lightDampingBelow = 1.0;
    /** The damping pole (at the reference rate) for a decay time. */
    static float dampingPoleFor (float voicedPole, double rt60) noexcept;
    static constexpr float maxCombFeedback = 0.998f;
    /** How long a comb's memory is, in seconds, at any rate. */
    static double combSeconds (int tuning, bool rightSide) noexcept { return (static_cast<double> (tuning) + (rightSide ? static_cast<double> (combSpread) : 0.0)) / 44100.0; }
    /** How long a setting glides, and the step at which the gliding controls are worked out. */
    static constexpr double glideSeconds = 0.02;
    static constexpr int controlStep = 32;

    void prepare (double newSampleRate);
    /** Silences every memory; the next block takes its settings at once. */
    void reset() noexcept;

    /** Replaces the bus with the reverb of one block; `right` may be null for a mono bus. */
    void process (float* left, float* right, int numSamples, const Settings& settings) noexcept;

    static Controls computeControls (const Settings& settings, double sampleRate) noexcept;
    static Base baseOf (const Settings& settings) noexcept;
    /** The controls for base values and a motion state: the decay sets the feedback as it would
        at 48 kHz (the combs' lengths in time are the same at every rate), and the damping
        low-pass keeps its 48 kHz corner. */
    static Controls controlsFor (const Base& base, veltrane::MotionState motion, double sampleRate) noexcept;

    /** Lengths of the delay memories at a sample rate (left side; the right adds the spread). */
    static int combLength (int tuning, double sampleRate, bool rightSide) noexcept;
    static int allPassLength (int tuning, double sampleRate, bool rightSide) noexcept;

    std::array<CombFilter, numCombs> combsL, combsR;
    std::array<AllPassFilter, numAllPasses> allPassesL, allPassesR;
    std::vector<float> shimmerBufferL, shimmerBufferR;
    int shimmerWritePosL = 0, shimmerWritePosR = 0;
    float shimmerReadPos = 0.0f;
    /** The modulation's phase, in turns of its 0.5 Hz sine. */
    veltrane::PhaseRamp modPhase;
    double sampleRate = 44100.0;

private:
    /** The block is worked through in pieces of at most this many samples, stage by stage. */
    static constexpr int maxChunk = 256;

    struct ChunkControls
    {
        std::uint32_t modStep;
        float modScale, shimmerGain, inputScale;
        bool shimmerOn;
    };

    /** Per-sample controls of a gliding step (null arrays hold still at ChunkControls). */
    struct GlidingControls
    {
        const float* combFeedback; // 2 x numCombs per sample, left then right
        const float* inputScale;
        const float* damping;
        const float* modScale;
        const float* shimmerGain;
    };

    void processChunk (float* left, float* right, int numSamples, const ChunkControls& controls, const GlidingControls* gliding = nullptr) noexcept;
    void processGliding (float* left, float* right, int numSamples, const Settings& settings) noexcept;
    /** Takes each comb memory's mean out of it (once the freeze holds them). */
    void removeHeldOffset() noexcept;
    /** Writes both sides' chunk into the shimmer rings and adds the octave-up read to them. */
    void addShimmer (int numSamples, float gain) noexcept;
    void addShimmerGliding (int numSamples, const float* gains) noexcept;
    /** Records the chunk into the shimmer rings without reading them, so that a shimmer coming
        back plays the reverb of the last half second, not what it held when it stopped. */
    void recordShimmer (int numSamples) noexcept;

    /** Runs a comb bank over the chunk: comb k's input is x + sign x m x (sum of the outputs of
        combs 0 to k - 1); `sum` receives the sum of all eight outputs. */
    static void processCombBank (std::array<CombFilter, numCombs>& bank, const float* x, const float* m, float sign, float* sum, int numSamples, const GlidingControls* gliding = nullptr) noexcept;
    static void processAllPassChain (std::array<AllPassFilter, numAllPasses>& chain, float* samples, int numSamples) noexcept;

    // Per-chunk working memory: the combs' common input, the modulation, and each side's signal.
    std::array<float, maxChunk> chunkInput {}, chunkModulation {}, chunkLeft {}, chunkRight {};

    // Gliding: the base settings and the per-sample controls of one step.
    veltrane::LinearSmoother decayTime, roomSize, modulationBase, shimmerBase, dampingBase, freezeAmount;
    Controls lastControls {};
    // What lastControls were worked out for, when they stand for a steady block's settings.
    Base controlsBase {};
    veltrane::MotionState controlsMotion {};
    bool controlsCurrent = false;
    bool snapPending = true;
    bool heldWithoutOffset = false;
    std::array<float, controlStep * 2 * numCombs> stepFeedback {};
    std::array<float, controlStep> stepDamping {}, stepModScale {}, stepShimmerGain {}, stepInputScale {};
};
