#pragma once

#include "CompareSlots.h"
#include "Macros.h"
#include "ParameterTable.h"
#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>

/** Undo and redo of what the user changes in the window. A step is one gesture on the controls
    (a drag, a click, a wheel notch or arrow key, merged into the step before when it follows it
    on the same parameter within a moment), or one whole change the window makes through
    recordChange (a preset load, INIT, a randomize, an A/B switch). A step keeps the values it
    changed, before and after, with where the settings came from and the A/B slot shown.

    Only the user's changes are steps: a gesture made on any thread but the message thread, a
    macro carried out for a host, and whatever runs under an Ignore (a host's program change, a
    MIDI program change or controller) is not recorded, and clears nothing. Message thread. */
class EditHistory final : private juce::AudioProcessorListener
{
public:
    EditHistory (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state, Macros& macros, PresetManager& presets, CompareSlots& slots, std::atomic<bool>& resetRequested);
    ~EditHistory() override;

    /** The most steps kept; the oldest goes first. */
    static constexpr std::size_t maxSteps = 200;
    /** A gesture on the parameter the step before changed alone, begun this soon after it ended,
        joins it: a burst of wheel notches or arrow keys is one step. */
    static constexpr double mergeWindowMs = 600.0;

    /** While one lives, parameter writes are not the user's and make no step. */
    class Ignore
    {
    public:
        explicit Ignore (EditHistory& historyToUse) noexcept
            : history (historyToUse) { ++history.ignoreDepth; }
        ~Ignore() { --history.ignoreDepth; }
        Ignore (const Ignore&) = delete;
        Ignore& operator= (const Ignore&) = delete;

    private:
        EditHistory& history;
    };

    /** Runs `change` and keeps what it did as one step called `name`; `resetsEngines` when
        undoing or redoing it should clear the engines as the change itself did (a preset). A
        change that altered nothing makes no step. */
    void recordChange (const juce::String& name, bool resetsEngines, const std::function<void()>& change);

    bool canUndo() const noexcept { return position > 0; }
    bool canRedo() const noexcept { return position < steps.size(); }
    /** The name of the step an undo or a redo would take back or do again, or an empty string. */
    juce::String getUndoName() const;
    juce::String getRedoName() const;
    std::size_t getNumSteps() const noexcept { return steps.size(); }

    bool undo();
    bool redo();
    void clear();

    /** The name a gesture's step takes from its first parameter: its display name, or the
        sphere's name ("Voice A Sphere") for a sphere's position. */
    static juce::String stepNameFor (veltrane::Param parameter);

    /** Tells listeners (the undo and redo buttons) that the steps changed. */
    juce::ChangeBroadcaster historyChanged;

private:
    using Values = std::array<float, veltrane::numParameters>;

    struct Change
    {
        std::size_t parameter;
        float before, after;
    };

    struct Step
    {
        juce::String name;
        std::vector<Change> changes;
        PresetManager::LoadedRecord loadedBefore, loadedAfter;
        int slotBefore = 0, slotAfter = 0;
        bool resetsEngines = false;
        double endedAtMs = 0.0;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    Values currentValues() const;
    bool isUsersGesture() const;
    void push (Step&& step);
    /** Writes one side of a step back: the values, where they came from and the slot. */
    void apply (const Step& step, bool forward);

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;
    Macros& macros;
    PresetManager& presets;
    CompareSlots& slots;
    std::atomic<bool>& resetRequested;
    std::array<std::atomic<float>*, veltrane::numParameters> rawValues {};

    std::deque<Step> steps;
    std::size_t position = 0; // steps before it can be undone, from it on redone
    int ignoreDepth = 0;

    // The gesture in progress: how many are open, what the values were before the first, and
    // which parameter began it.
    int openGestures = 0;
    Values gestureBefore {};
    std::size_t gestureParameter = 0;

    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};
