#pragma once

#include "CompareSlots.h"
#include "EditHistory.h"
#include "EditorSettings.h"
#include "HostReporting.h"
#include "Macros.h"
#include "MidiControl.h"
#include "ParameterTable.h"
#include "PresetManager.h"
#include "ProcessorState.h"
#include "SignalChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in as hosts see it. It composes the parts of the audio side, each with one job:
    - the parameters (`apvts`, built from the parameter table),
    - the signal chain (every engine and the audio path, audio thread),
    - the macros (choices that write other parameters, message thread),
    - the presets (factory and user presets, the preset loaded last),
    - the A/B slots and the edit history (undo and redo of the user's changes),
    - the MIDI control (program changes, learned controllers),
    - the state (the saved settings and their restore),
    - the host reporting (what hosts are told beyond what the framework's wrappers say). */
class VeltraneProcessor : public juce::AudioProcessor
{
public:
    VeltraneProcessor();
    ~VeltraneProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The `bypass` parameter, so that a host's bypass and ours are one parameter (a VST3 host
        then shows one "Bypass"). None for LV2, whose hosts use the plug-in's "enabled" port:
        see the definition. */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    // Shared with the editor and the message thread
    juce::AudioProcessorValueTreeState apvts;

    /** The audio path; its meters, scope and reset request are what other threads may touch. */
    SignalChain& getChain() noexcept { return chain; }

    /** The macro choices and what they write (message thread). */
    Macros& getMacros() noexcept { return macros; }

    /** The factory and user presets, and the preset the settings came from last. */
    PresetManager& getPresets() noexcept { return presets; }

    /** The window's last size and theme, saved with the state. */
    EditorSettings& getEditorSettings() noexcept { return editorSettings; }

    /** A/B compare: two settings, kept with the state. */
    CompareSlots& getCompareSlots() noexcept { return compareSlots; }

    /** Undo and redo of the user's changes (message thread); kept while windows come and go. */
    EditHistory& getHistory() noexcept { return history; }

    /** Program changes and learned controllers from MIDI input. */
    MidiControl& getMidiControl() noexcept { return midiControl; }

    /** Loads program `program` of the list a Program Change chooses from: the factory presets,
        then the user presets in the list's order. Out of range: nothing. True when it loaded. */
    bool loadListedProgram (int program);

private:
    EditorSettings editorSettings;
    SignalChain chain { apvts };
    Macros macros { apvts };
    PresetManager presets { *this, apvts, macros, chain.resetRequested };
    HostReporting hostReporting { *this, apvts, macros };
    CompareSlots compareSlots { apvts, macros, chain.resetRequested };
    EditHistory history { *this, apvts, macros, presets, compareSlots, chain.resetRequested };
    MidiControl midiControl { apvts, history };
    ProcessorState state { apvts, macros, presets, compareSlots, midiControl, editorSettings, hostReporting, chain.resetRequested };

    int currentProgram = 0; // message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltraneProcessor)
};
