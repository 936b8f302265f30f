#pragma once

#include "../dsp/DelayEngine.h"
#include "../dsp/DepthStage.h"
#include "../dsp/DualVoiceDSP.h"
#include "../dsp/DynamicsDSP.h"
#include "../dsp/Equaliser.h"
#include "../dsp/FilterDSP.h"
#include "../dsp/HarmonyEngine.h"
#include "../dsp/LinearSmoother.h"
#include "../dsp/MasterDSP.h"
#include "../dsp/ModuleSwitch.h"
#include "../dsp/MotionSource.h"
#include "../dsp/MotionTarget.h"
#include "../dsp/ScopeRing.h"
#include "../dsp/SpaceEngine.h"
#include "../dsp/SwitchFade.h"
#include "../dsp/ToneTilt.h"
#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

/** The audio path: the engines in their order, the switches that fade them in and out, the
    buses between them, the bypass and the reset. It reads the parameters itself (audio thread)
    and publishes meters and the scope through atomics and the scope ring.

    The stages, in order: input gain, dynamics, motion, filter (main path), doubler and harmony
    (voice buses), wet bus assembly, filter series pass, delay, space, equaliser (wet bus),
    mix and master, output. The dry and voice stages live in DryAndVoiceStages.cpp, the wet
    bus, master and output stages in WetBusStages.cpp. */
class SignalChain
{
public:
    explicit SignalChain (juce::AudioProcessorValueTreeState& parameters);

    void prepare (double sampleRate, int blockSize);

    /** One host block: `numInputChannels` of the buffer's channels carry input (one: mono, copied
        to both sides); the play head, if any, gives the tempo for synced stages. A block longer
        than the prepared size is processed in prepared-size pieces. */
    void process (juce::AudioBuffer<float>& buffer, int numInputChannels, juce::AudioPlayHead* playHead);

    /** Set by the message thread after many parameters changed at once; the audio thread
        clears every engine and outputs one silent block when it finds it set. */
    std::atomic<bool> resetRequested { false };

    std::atomic<float> inputLevelL { 0.0f }, inputLevelR { 0.0f };
    /** The played note the harmony voices follow (MIDI numbering), -1 for none or harmony off. */
    std::atomic<int> followedNote { -1 };
    std::atomic<float> outputLevelL { 0.0f }, outputLevelR { 0.0f };

    /** The output's mid signal, decimated for the scope; the editor is its one reader. */
    ScopeRing& getScopeRing() noexcept { return scopeRing; }

    // Analysis (tests and tools)
    /** The wet bus as the last processed block left it (assembled, then through the delay,
        space and equaliser stages that are on). */
    const juce::AudioBuffer<float>& getWetBus() const noexcept { return wetBuffer; }

    /** The motion value and target of the last processed block. */
    float getMotionValue() const noexcept { return motionSpan.end.value; }
    int getMotionTarget() const noexcept { return static_cast<int> (motionSpan.end.target); }

    /** How long a switch, the bypass and a level change take to fade or glide, and how long the
        sound takes to fade out before a reset clears the engines (and to fade in after it). */
    static constexpr double switchFadeSeconds = 0.02, resetFadeSeconds = 0.005;
    /** The wet bus's gain before it is clipped to full scale. */
    static constexpr float wetScale = 1.4f;

    /** The block size given to the last prepare (0 before the first). */
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

private:
    using ModuleSwitch = veltrane::ModuleSwitch;

    // Per-block parameter reads through pointers fetched once at construction.
    float read (veltrane::Param p) const noexcept { return rawValues[veltrane::index (p)]->load (std::memory_order_relaxed); }
    bool isOn (veltrane::Param p) const noexcept { return read (p) > 0.5f; }
    int choiceIndex (veltrane::Param p) const noexcept { return static_cast<int> (read (p)); }

    void processChunk (juce::AudioBuffer<float>& buffer, int numInputChannels);
    /** Clears every engine; the chain takes its settings at once at the next block. */
    void resetEngines() noexcept;
    /** Clears the engines once a reset's fade out is over; the input then fades back in. */
    void finishFadedReset() noexcept;
    /** Puts every switch where its parameter stands, with no fade (after a reset). */
    void snapSwitches() noexcept;
    /** Multiplies every channel by the next gains of a fade. */
    void applyFade (veltrane::SwitchFade& fade, juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void assembleWetBus (juce::AudioBuffer<float>& buffer, int numSamples);
    /** `processed` = `original` + gain x (`processed` - `original`) over channels 0 and 1. */
    static void crossfade (juce::AudioBuffer<float>& processed, const juce::AudioBuffer<float>& original, const float* gains, int numSamples) noexcept;
    /** Copies channels 0 and 1 of `source` into the stage copy, optionally scaled sample by sample. */
    juce::AudioBuffer<float>& copyForStage (const juce::AudioBuffer<float>& source, int numSamples, const float* gains = nullptr) noexcept;

    /** Every stage's start: its switch follows its parameter, and a stage coming back from
        silence starts cleared (`clear`). Returns whether the stage runs in this block. */
    template <typename Clear>
    bool startStage (ModuleSwitch& stageSwitch, veltrane::Param enabled, Clear&& clear);
    /** Runs a stage in place on `buffer`; while its switch fades the output, the result
        crossfades with what went in, the fade's gains written to `gains`. */
    template <typename Stage>
    void runFadingOutput (ModuleSwitch& stageSwitch, juce::AudioBuffer<float>& buffer, int numSamples, float* gains, Stage&& stage);
    /** Runs a wet bus stage (the delay or the reverb) under its switch: while the switch fades,
        the stage hears its input fade and its output crossfades with the bus. */
    template <typename Stage>
    void runSwitchedWetStage (ModuleSwitch& stageSwitch, int numSamples, Stage&& stage);

    // Dry and voice stages (main buffer and voice buses).
    void processDynamics (juce::AudioBuffer<float>& buffer, int numSamples);
    void computeMotion (const juce::AudioBuffer<float>& buffer);
    void processFilter (juce::AudioBuffer<float>& buffer, int numSamples);
    void processFilterSeries (int numSamples);
    void readZurovorezCoordinates();
    void processDoubler (const juce::AudioBuffer<float>& buffer, int numSamples);
    void processHarmony (const juce::AudioBuffer<float>& buffer, int numSamples);
    void addHarmonyToWet (int numSamples);

    // Wet bus stages (wet bus, mix, master and output).
    void processDelay (int numSamples);
    void processSpace (int numSamples);
    void processEqualiser (int numSamples);
    void processMixAndMaster (juce::AudioBuffer<float>& buffer, int numSamples);
    void processOutput (juce::AudioBuffer<float>& buffer, int numSamples);
    /** Output meters and the scope, from the block as it leaves the chain. */
    void publishOutput (juce::AudioBuffer<float>& buffer, int numSamples);

    /** Recomputes the equaliser bands from the gain parameters (audio callbacks only). */
    void updateEQCoefficients() noexcept;
    /** The block's tempo from the host play head, if it reports one. */
    std::optional<double> readHostBpm() const;

    std::array<std::atomic<float>*, veltrane::numParameters> rawValues {};
    juce::AudioPlayHead* blockPlayHead = nullptr; // the play head of the block being processed

    // Engines
    FilterDSP filterDsp;
    HarmonyEngine harmonyEngine;
    DelayEngine delayEngine;
    SpaceEngine spaceEngine;
    DualVoiceDSP dualVoice;
    DynamicsDSP dynamics;
    MasterDSP master;
    Equaliser equaliser;
    juce::dsp::Limiter<float> limiter;
    DepthStage depthStage;
    ToneTilt dualTilt;

    // Block state of the dry and voice stages
    MotionSource motionSource;
    float motionPhase = 0.0f;
    veltrane::MotionSpan motionSpan; // from the previous block's end to this block's end
    int currentBlockLength = 0; // noted by the dynamics step for the motion step

    /** The Zurovorez coordinates read once per block after the filter, held for the rest of
        it (written at every block before any stage uses them). */
    struct HeldCoordinates
    {
        float dryX = 0, dryY = 0, dryZ = 0;
        float voiceAY = 0, voiceAZ = 0;
        float voiceBY = 0, voiceBZ = 0;
        float dualX = 0, dualY = 0, dualZ = 0;
        float delayX = 0, delayY = 0;
        float shimmerX = 0, shimmerY = 0, shimmerZ = 0;
    };
    HeldCoordinates heldCoordinates;

    // Block state of the wet bus stages
    float outputPeakSmoothL = 0.0f, outputPeakSmoothR = 0.0f;
    ScopeRing scopeRing;

    // Frame
    juce::dsp::Gain<float> inputGain, outputGain;
    juce::AudioBuffer<float> dualBuffer, harmonyBufferA, harmonyBufferB, wetBuffer;
    float smoothedInputPeakL = 0.0f, smoothedInputPeakR = 0.0f;
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    // Transitions. Switches that fade, a bypass that crossfades, the reset that fades out first
    // and in after, and the levels of the voice and dry sends that glide.
    ModuleSwitch dynamicsSwitch { ModuleSwitch::StartFade::output }, filterSwitch { ModuleSwitch::StartFade::output };
    ModuleSwitch dualSwitch { ModuleSwitch::StartFade::input }, harmonySwitch { ModuleSwitch::StartFade::input };
    ModuleSwitch delaySwitch { ModuleSwitch::StartFade::input }, spaceSwitch { ModuleSwitch::StartFade::input };
    ModuleSwitch eqSwitch { ModuleSwitch::StartFade::output }, masterSwitch { ModuleSwitch::StartFade::output };
    ModuleSwitch limiterSwitch { ModuleSwitch::StartFade::output };
    veltrane::SwitchFade processing; // on: the chain is heard; off: the bypass
    bool returningFromBypass = false;
    veltrane::SwitchFade audible, inputFadeIn; // the reset's fade out, and the fade in after it
    bool resetPending = false; // a reset waits for the fade out
    bool lastBlockSilent = true; // nothing went in or came out in the last block
    float lastOutputPeak = 0.0f;
    bool snapPending = true; // the next block takes every setting at once
    bool filterFadesThisBlock = false; // the filter switch's gains wait in scratch.filterSwitchGains
    std::array<veltrane::LinearSmoother, 4> harmonyGains; // A left, A right, B left, B right
    HarmonyEngine::WetGains wetGainsA {}, wetGainsB {};
    bool harmonyGliding = false; // the voices' level and spread are applied here, not by the engine
    veltrane::LinearSmoother drySendGain, outputWidth, spaceReturn;
    juce::AudioBuffer<float> stageCopy, bypassCopy;
    juce::AudioBuffer<float> spaceInput; // the bus as the reverb hears it, while SPACE mixes it back
    /** Per-sample gains worked out for one block, each buffer sized in prepare. */
    struct ScratchBuffers
    {
        std::vector<float> gains; // a stage's own fades, used up within the stage
        std::vector<float> levelGains; // gliding levels and widths of the voices and the wet stages
        std::vector<float> switchInputGains, switchOutputGains; // a switched wet stage's fades
        std::vector<float> filterSwitchGains; // kept from the filter to the wet bus pass
        std::vector<float> bypassGains;

        void prepare (int blockSize)
        {
            for (auto* buffer : { &gains, &levelGains, &switchInputGains, &switchOutputGains, &filterSwitchGains, &bypassGains })
                buffer->assign (static_cast<std::size_t> (blockSize), 0.0f);
        }
    };
    ScratchBuffers scratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignalChain)
};

template <typename Clear>
inline bool SignalChain::startStage (ModuleSwitch& stageSwitch, veltrane::Param enabled, Clear&& clear)
{
    if (stageSwitch.update (isOn (enabled)))
        clear();
    return stageSwitch.isActive();
}

template <typename Stage>
inline void SignalChain::runFadingOutput (ModuleSwitch& stageSwitch, juce::AudioBuffer<float>& buffer, int numSamples, float* gains, Stage&& stage)
{
    if (! stageSwitch.isOutputFading())
    {
        stage();
        return;
    }

    const auto& original = copyForStage (buffer, numSamples);
    stage();
    stageSwitch.fillOutputGains (gains, numSamples);
    crossfade (buffer, original, gains, numSamples);
}
