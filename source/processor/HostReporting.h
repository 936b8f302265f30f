#pragma once

#include "Macros.h"
#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** What the host is told about the parameter values, beyond what the framework's wrappers tell
    it. LV2 and VST3 only: at the moments below, the host hears every value again, where the
    wrapper would leave it with values the plug-in no longer holds. JUCE's LV2 wrapper reports
    only changes it listened to, each as a patch:Set with the next block (none at
    instantiation, none for what a macro writes while it applies a host's value); JUCE's VST3
    wrapper ignores changes during a state restore but still sends, with the next block, the
    values a program change queued just before it (Ardour sets the program, then the state,
    when it opens a session).

    It also mends one host habit: a host may replay, with the first block after a state
    restore, values it was told before the restore (Ardour 8 sets the saved program, restores
    the state over it, then replays what the program change reported). In that first block, a
    parameter that went back to exactly what it held before the restore takes the restored
    value again; any other change a host makes, and a program set after the restore, stand. */
class HostReporting
{
public:
    HostReporting (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters, Macros& macros);

    /** The parameter a VST3 host knows as the plug-in's bypass; LV2 hosts have none (see
        VeltraneProcessor::getBypassParameter). */
    juce::AudioProcessorParameter* getBypassParameter() const noexcept { return bypassParameter; }

    /** The plug-in was prepared (the LV2 wrapper prepares once, right after it starts
        listening: the host learns every value with the first block instead of assuming its own). */
    void prepared();
    /** A factory program was loaded. */
    void programLoaded();
    /** A macro applied a host's value (message thread). */
    void macroApplied();

    /** Around a state restore: the values before and after it are noted for the replay mend. */
    void stateRestoreStarting() noexcept;
    void stateRestored();
    /** A program chosen after a state restore is the host's choice: its values stand. */
    void programChosen() noexcept { restoreWatchPending.store (false); }

    /** Audio thread, at the start of every block: the replay mend and any pending report. */
    void blockStarting();

private:
    bool isLv2() const noexcept { return processor.wrapperType == juce::AudioProcessor::wrapperType_LV2; }
    bool isVst3() const noexcept { return processor.wrapperType == juce::AudioProcessor::wrapperType_VST3; }
    void reportAll();
    void restoreValuesReplayedOverAState() noexcept;

    juce::AudioProcessor& processor;
    Macros& macros;
    juce::AudioProcessorParameter* bypassParameter = nullptr;

    // Set where a report can only be heard from the audio thread (an LV2 host's macro change, a
    // VST3 state restore); the next block reports every value.
    std::atomic<bool> reportPending { false };

    std::array<juce::AudioProcessorParameter*, veltrane::numParameters> parameterObjects {};
    std::array<std::atomic<float>, veltrane::numParameters> valuesBeforeRestore {}, restoredValues {};
    std::atomic<bool> restoreWatchPending { false };

    JUCE_DECLARE_NON_COPYABLE (HostReporting)
};
