/*
 * Tests MIDI control of the processor: program changes that pick presets, learning and forgetting
 * controller bindings, and bindings kept in the saved state. Each test builds a processor inside a
 * TemporaryHome and feeds MIDI through play. That helper runs one silent block of processBlock and
 * then calls applyPending, so whatever the audio thread queued takes hold before the checks read
 * parameters, the loaded preset name or the undo history. The first two tests also confirm that
 * changes driven by MIDI add no undo steps.
 */
#include "ParameterTestHelpers.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

using veltrane::Param;
using namespace testhelpers;

namespace
{
/** One block of silence through processBlock with `midi` in it, then what the message thread's
    timer does a moment later. */
void play (VeltraneProcessor& processor, const juce::MidiBuffer& events)
{
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    // processBlock takes a non-const MidiBuffer, so a copy is passed and the caller's events stay
    // as they were.
    auto midi = events;
    processor.processBlock (block, midi);
    // Without this call the change the audio thread queued would not yet be applied when the test
    // reads the result.
    processor.getMidiControl().applyPending();
}

juce::MidiBuffer programChange (int program, int samplePosition = 100)
{
    juce::MidiBuffer midi;
    // Always on channel 1; the position inside the 256-sample block defaults to sample 100.
    midi.addEvent (juce::MidiMessage::programChange (1, program), samplePosition);
    return midi;
}

juce::MidiBuffer controller (int number, int value, int channel = 1)
{
    juce::MidiBuffer midi;
    // Always at sample 17 of the block; only the controller number, value and channel vary.
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), 17);
    return midi;
}
} // namespace

TEST (MidiControl, AProgramChangeLoadsThatPresetOfTheListAndNothingOutOfRange)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    struct Case
    {
        int program;
        const char* shownAfter;
    };
    // Saved in reverse name order so the cases can show the list is ordered by name. mixWet is set
    // to 0.25 only after "b second" is saved, so only "a first" holds the 0.25.
    ASSERT_TRUE (processor.getPresets().saveUserPreset (PresetManager::getUserPresetFolder().getChildFile ("b second.xml"), "b second"));
    setPlain (processor, Param::mixWet, 0.25f);
    ASSERT_TRUE (processor.getPresets().saveUserPreset (PresetManager::getUserPresetFolder().getChildFile ("a first.xml"), "a first"));
    // Program n picks entry n of the list, which is why 8 shows preset "009". Programs 17 and 18
    // reach the two user presets after the 17 factory ones, and 19 and 127 fall past the 19-entry
    // list, so the name stays at the last one loaded.
    const Case cases[] {
        { 8, "009 Lunar Blues" },
        { 0, "001 Moonlit Fifths" },
        { 16, "017 Stardust Shimmer" },
        { 17, "a first" }, // the user presets follow, in the list's order
        { 18, "b second" },
        { 19, "b second" }, // beyond the list: nothing happens
        { 127, "b second" },
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.program);
        // Cleared on every round so the check below sees only whether this one program change
        // asked the chain to reset.
        processor.getChain().resetRequested.store (false);
        const auto before = snapshot (processor);
        play (processor, programChange (item.program));
        EXPECT_EQ (processor.getPresets().getLoadedPresetName(), item.shownAfter);
        // Programs 0 to 18 fall inside the 19 entries; from 19 on, nothing may change.
        const auto loaded = item.program < 19;
        EXPECT_EQ (processor.getChain().resetRequested.load(), loaded);
        if (! loaded)
        {
            // An out-of-range program must leave every parameter exactly as it was, not just the
            // preset name.
            EXPECT_EQ (snapshot (processor), before);
        }
    }
    // "b second" was loaded last and was saved before mixWet became 0.25, so mixWet must be back
    // at the value compared here, not at 0.25.
    EXPECT_FLOAT_EQ (plain (processor, Param::mixWet), stored (processor, Param::mixWet, 1.0f));
    // Loading a preset from a program change is not an undoable step.
    EXPECT_EQ (processor.getHistory().getNumSteps(), 0u);
}

TEST (MidiControl, LearnBindsTheNextControllerMovedAndForgetUnbindsIt)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& control = processor.getMidiControl();
    // Recorded first so the check below can show that an unbound controller moved nothing.
    const auto cutoffDefault = plain (processor, Param::filterCutoff);

    // Unbound, a controller does nothing.
    play (processor, controller (21, 100));
    EXPECT_EQ (plain (processor, Param::filterCutoff), cutoffDefault);

    control.learn (Param::filterCutoff);
    EXPECT_TRUE (control.isLearning (Param::filterCutoff));
    // Sent on channel 5: learning takes the controller whatever its channel.
    play (processor, controller (21, 64, 5));
    EXPECT_FALSE (control.isLearning (Param::filterCutoff));
    EXPECT_EQ (control.controllerFor (Param::filterCutoff), 21);
    auto& cutoff = parameter (processor, Param::filterCutoff);
    EXPECT_NEAR (cutoff.getValue(), 64.0f / 127.0f, 1.0e-4f); // on the cutoff's 1 Hz grid
    play (processor, controller (21, 127));
    // Value 127 reaches the top of the cutoff range.
    EXPECT_FLOAT_EQ (plain (processor, Param::filterCutoff), 20000.0f);

    // One controller per parameter and one parameter per controller.
    control.learn (Param::filterCutoff);
    // Learning a parameter that is already bound moves it to the new controller, 21 to 22.
    play (processor, controller (22, 0));
    EXPECT_EQ (control.controllerFor (Param::filterCutoff), 22);
    control.learn (Param::mixWet);
    play (processor, controller (22, 0));
    EXPECT_EQ (control.controllerFor (Param::mixWet), 22);
    // Binding 22 to mixWet takes the controller away from filterCutoff, so each controller drives
    // at most one parameter.
    EXPECT_EQ (control.controllerFor (Param::filterCutoff), -1);

    control.forget (Param::mixWet);
    EXPECT_EQ (control.controllerFor (Param::mixWet), -1);
    const auto wet = plain (processor, Param::mixWet);
    play (processor, controller (22, 127));
    // After forget, controller 22 at its highest value leaves mixWet unchanged.
    EXPECT_EQ (plain (processor, Param::mixWet), wet);

    // Channel mode messages are no controllers to learn.
    control.learn (Param::mixDry);
    // Controller 123 is a channel mode message (all notes off) in the MIDI standard, so learning
    // stays armed.
    play (processor, controller (123, 0));
    EXPECT_TRUE (control.isLearning (Param::mixDry));
    EXPECT_EQ (processor.getHistory().getNumSteps(), 0u);
}

TEST (MidiControl, BindingsAreKeptInTheSavedStateAndAStateWithoutThemHasNone)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    auto& control = processor.getMidiControl();
    // Bound directly, without playing MIDI; controller 64 goes to a toggle parameter.
    control.bind (7, Param::mixWet);
    control.bind (64, Param::spaceFreeze);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    VeltraneProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (restored.getMidiControl().controllerFor (Param::mixWet), 7);
    EXPECT_EQ (restored.getMidiControl().controllerFor (Param::spaceFreeze), 64);
    EXPECT_EQ (restored.getMidiControl().controllerFor (Param::filterCutoff), -1);
    // The bindings are no parameters: the restored tree holds none of them.
    EXPECT_FALSE (restored.apvts.state.getChildWithName (MidiControl::elementName).isValid());

    // A state saved by a processor without bindings must clear the bindings restored earlier, not
    // leave them in place.
    VeltraneProcessor fresh;
    juce::MemoryBlock plainState;
    fresh.getStateInformation (plainState);
    restored.setStateInformation (plainState.getData(), static_cast<int> (plainState.getSize()));
    EXPECT_EQ (restored.getMidiControl().controllerFor (Param::mixWet), -1);
}
