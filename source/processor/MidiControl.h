#pragma once

#include "EditHistory.h"
#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

/** What a MIDI controller does: a Program Change loads a preset of the list, a learned Control
    Change moves its parameter. The audio thread only notes what arrived (atomics, no allocation,
    no lock); the message thread carries it out a moment later (a timer) through the parameters,
    so a controller's move is smoothed like a knob's and hosts hear of it. Learning binds the
    next controller moved to a parameter; one controller per parameter, one parameter per
    controller. Neither a program change nor a controller is a step of the edit history. */
class MidiControl final : private juce::Timer
{
public:
    /** Controllers 0-119; 120-127 are the channel mode messages. */
    static constexpr int numControllers = 120;
    static constexpr int noParameter = -1;

    MidiControl (juce::AudioProcessorValueTreeState& state, EditHistory& history);
    ~MidiControl() override;

    /** Loads program `n` of the list (the processor's: factory presets, then user presets);
        out of range it does nothing. Called on the message thread. */
    std::function<void (int program)> loadProgram;

    /** Audio thread: notes the program changes and controllers in `midi`. */
    void handle (const juce::MidiBuffer& midi) noexcept;

    /** Message thread: carries out what handle() noted (the timer calls it; an offline render
        calls it right after handling an event, so the event takes effect at its sample). */
    void applyPending();

    /** The next controller moved is bound to `parameter` (and taken from whatever it moved). */
    void learn (veltrane::Param parameter) noexcept;
    void cancelLearning() noexcept { learning.store (noParameter); }
    bool isLearning (veltrane::Param parameter) const noexcept { return learning.load() == static_cast<int> (parameter); }
    /** Unbinds the controller bound to `parameter`, if any. */
    void forget (veltrane::Param parameter) noexcept;
    /** The controller bound to `parameter`, or -1. */
    int controllerFor (veltrane::Param parameter) const noexcept;
    /** Binds `controller` to `parameter`, unbinding whatever either was bound to. */
    void bind (int controller, veltrane::Param parameter) noexcept;

    /** Adds the bindings to a state being saved (none: nothing is added) and reads them back
        (a state without them has none). */
    void write (juce::XmlElement& state) const;
    void restore (const juce::XmlElement& state);
    static constexpr const char* elementName = "MIDI";

    /** Tells the window that a binding was learned (message thread). */
    juce::ChangeBroadcaster bindingsChanged;

private:
    void timerCallback() override { applyPending(); }

    juce::AudioProcessorValueTreeState& apvts;
    EditHistory& history;
    std::array<juce::RangedAudioParameter*, veltrane::numParameters> parameters {};

    std::array<std::atomic<int>, numControllers> parameterFor {};
    std::array<std::atomic<int>, numControllers> controllerValue {};
    std::array<std::atomic<bool>, numControllers> controllerMoved {};
    std::atomic<int> pendingProgram { -1 };
    std::atomic<int> learning { noParameter };
    std::atomic<bool> learned { false };
};
