#pragma once

#include "CompareSlots.h"
#include "EditorSettings.h"
#include "HostReporting.h"
#include "Macros.h"
#include "MidiControl.h"
#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The plug-in's saved state: every parameter's value, as the parameter tree's XML, with where
    the settings came from (the preset box's name), the A/B slots, the MIDI controller bindings and the window's size and
    theme, and its
    restore from a block a host hands back (untrusted). */
class ProcessorState
{
public:
    /** The saved state's format, written as the root's "version": a later format reads an
        earlier one by it. A state without it is of the first format (saved before versions were
        written), which reads as format 1. */
    static constexpr int formatVersion = 1;

    ProcessorState (juce::AudioProcessorValueTreeState& parameters, Macros& macros, PresetManager& presets, CompareSlots& compareSlots, MidiControl& midiControl, EditorSettings& editorSettings, HostReporting& hostReporting, std::atomic<bool>& resetRequested);

    void save (juce::MemoryBlock& destination) const;
    /** Restores what `save` wrote; anything else is ignored, and a field that is no number keeps
        its parameter's value. */
    void restore (const void* data, int sizeInBytes);

private:
    juce::AudioProcessorValueTreeState& apvts;
    Macros& macros;
    PresetManager& presets;
    CompareSlots& compareSlots;
    MidiControl& midiControl;
    EditorSettings& editorSettings;
    HostReporting& hostReporting;
    std::atomic<bool>& resetRequested;
};
