#pragma once

#include "LoadedPreset.h"
#include "Macros.h"
#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The presets: the factory programs embedded in the binary, the user's preset files, and the
    preset the settings came from last. Every load writes parameters as complete gestures with
    the macros held, so hosts record it and no macro overwrites what the preset sets. Message
    thread, except that a host may set a program from a thread of its own. */
class PresetManager
{
public:
    PresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state, Macros& macros, std::atomic<bool>& resetRequested);

    /** List names of the factory presets, in program order. */
    static const juce::StringArray& getFactoryPresetNames();

    /** The embedded document of a factory program, or an empty string. */
    static juce::String getEmbeddedPresetXml (int index);

    /** The per-user folder of preset files; created on every call if missing. */
    static juce::File getUserPresetFolder();

    /** Loads factory program `program` (0-based) as loadFactoryPresetText does and notes it as
        the loaded preset. True when its document applied. */
    bool loadFactoryProgram (int program);

    /** Applies a parsed preset document. A saved user preset (its `preset` element carries
        values="plain") restores its plain values by parameter ID with the macros held off, so
        it reproduces the saved settings exactly; any other document is read through the preset
        field map like a factory preset. True when at least one field was applied; prints
        nothing and requests no engine reset. */
    bool applyPresetDocument (const juce::XmlElement& document);

    /** Applies the XML text of a factory preset; on success writes "Preset loaded: " + listName
        to standard error and requests an engine reset. A failure changes nothing. */
    bool loadFactoryPresetText (const juce::String& xmlText, const juce::String& listName);

    /** The user preset files' format, written as the document's "version": a later format reads
        an earlier one by it. A file without it is of the first format. */
    static constexpr int userPresetVersion = 1;

    /** Writes the current settings as a user preset file: every parameter's plain value under
        its ID, in ascending ID order, in a `preset` element named `name`, in a document marked
        with userPresetVersion. */
    bool saveUserPreset (const juce::File& file, const juce::String& name);

    /** Reads a preset file and applies it with applyPresetDocument. False when the file is
        missing, not XML or holds nothing that applies. */
    bool loadUserPreset (const juce::File& file);

    /** Puts every parameter back to its default, each write a complete change gesture so that
        hosts record it. The macro choices are held off meanwhile: a choice returning to its
        default must not overwrite fields already reset. Requests no engine reset. */
    void resetAllToDefaults();

    /** Where the settings came from last: the defaults (a fresh processor, INIT), a factory
        program set, a user preset loaded or saved, or the randomizer. Message thread. */
    LoadedPreset getLoadedPreset() const;

    /** What the preset box shows for getLoadedPreset(): "Init", the program's list name, the
        user file's name, or "Random". */
    juce::String getLoadedPresetName() const;

    /** True once any parameter but the bypass differs from what it was when the settings were
        loaded (a change back to the loaded value makes it false again). Message thread. */
    bool isModified() const;

    /** A user preset's file was renamed: when it is the loaded one, the box shows the new name. */
    void userPresetRenamed (const juce::File& from, const juce::File& to);

    /** The randomizer has just written the settings. */
    void noteRandomSettings();

    /** Everything that says where the settings came from, taken before and after a step in the
        edit history so that undoing a preset load shows the preset before it again. */
    struct LoadedRecord
    {
        int source = 0;
        juce::File userFile;
        std::array<float, veltrane::numParameters> values {};
        bool restoredAsModified = false;

        bool operator== (const LoadedRecord&) const;
        bool operator!= (const LoadedRecord& other) const { return ! operator== (other); }
    };
    LoadedRecord getLoadedRecord() const;
    void restoreLoadedRecord (const LoadedRecord&);

    /** Adds where the settings came from (and whether they were changed since) to a state
        being saved, and reads it back from a restored one: the preset box then shows what it
        showed when the state was saved. A state without it counts as from the defaults. */
    void writeLoadedPreset (juce::XmlElement& state) const;
    void restoreLoadedPreset (const juce::XmlElement& state);

    static constexpr const char* initName = "Init";
    static constexpr const char* randomName = "Random";

    /** Tells listeners on the message thread that getLoadedPreset() may have changed. */
    juce::ChangeBroadcaster loadedPresetChanged;

private:
    void noteLoadedUserPreset (const juce::File& file);
    /** Notes the source and keeps every parameter's value as the loaded settings. */
    void noteLoaded (int source);

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    Macros& macros;
    std::atomic<bool>& resetRequested;
    std::array<std::atomic<float>*, veltrane::numParameters> rawValues {};

    // A host may set programs from a thread of its own, so the source and the loaded values
    // are atomic; user files are loaded and saved on the message thread only, which is also the
    // one reader of the file. The source is the factory program (0 or more) or one of these.
    static constexpr int fromUserFile = -1, fromDefaults = -2, fromRandomizer = -3;
    std::atomic<int> loadedSource { fromDefaults };
    juce::File loadedUserFile;
    std::array<std::atomic<float>, veltrane::numParameters> loadedValues {};
    /** A restored state said its settings had been changed since they were loaded. */
    std::atomic<bool> restoredAsModified { false };

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
