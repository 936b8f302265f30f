/*
 * Tests the processor's undo history and its A/B compare slots, driving parameters the way a
 * control does (begin a gesture, write, end) or the way the host does, through setPlain with no
 * gesture. Each test builds a fresh processor under a TemporaryHome, takes snapshots of every
 * parameter before and after a change, and compares them bit for bit with sameBits. The table test
 * runs each kind of change through one undo and one redo and checks the snapshots, the loaded
 * preset name and the shown slot each time. Later tests cover host changes, the bound on steps,
 * the modified mark and slots in saved state.
 */
#include "ParameterTestHelpers.h"
#include "TemporaryHome.h"

#include "topbar/Randomizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

using veltrane::Param;
using namespace testhelpers;

namespace
{
/** A control's gesture: begin, one write per value, end, as a drag, a click or a wheel notch
    makes it. */
void gesture (VeltraneProcessor& processor, Param p, std::initializer_list<float> plainValues)
{
    // Every value sits inside one begin/end pair, so a list of three values still has to come out
    // as a single step, as the knob drag kind expects. Each plain value goes through convertTo0to1
    // because setValueNotifyingHost takes the normalised value.
    auto& param = parameter (processor, p);
    param.beginChangeGesture();
    for (const auto value : plainValues)
        param.setValueNotifyingHost (param.convertTo0to1 (value));
    param.endChangeGesture();
}

/** A sphere drag: one gesture on all three coordinates, opened and closed together. */
void sphereDrag (VeltraneProcessor& processor, Param x, Param y, float toX, float toY)
{
    auto& px = parameter (processor, x);
    auto& py = parameter (processor, y);
    // Both gestures are opened before any write and closed only after the last one, so the writes
    // to both coordinates fall into one open span. The table expects this to become one step named
    // "Voice A Sphere".
    px.beginChangeGesture();
    py.beginChangeGesture();
    for (int step = 1; step <= 5; ++step)
    {
        // The drag walks from 0.5 to the target in five equal steps. For toX 0.9 that is 0.58,
        // 0.66, 0.74, 0.82 and 0.9.
        px.setValueNotifyingHost (px.convertTo0to1 (0.5f + (toX - 0.5f) * static_cast<float> (step) / 5.0f));
        py.setValueNotifyingHost (py.convertTo0to1 (0.5f + (toY - 0.5f) * static_cast<float> (step) / 5.0f));
    }
    py.endChangeGesture();
    px.endChangeGesture();
}

bool sameBits (const Snapshot& a, const Snapshot& b) { return std::memcmp (a.data(), b.data(), sizeof (a)) == 0; }

// One kind of change for the table test. make performs the change, stepName is the undo name it
// must produce, and changesLoadedName says whether the loaded preset name should differ
// afterwards. shownAfter is the slot expected to be shown after the change and again after redo.
struct StepKind
{
    const char* what;
    const char* stepName;
    std::function<void (VeltraneProcessor&)> make;
    bool changesLoadedName;
    int shownAfter;
};
} // namespace

TEST (EditHistory, EveryKindOfChangeIsOneStepThatUndoesAndRedoesExactly)
{
    const StepKind kinds[] {
        { "knob drag", "Cutoff", [] (VeltraneProcessor& p)
          { gesture (p, Param::filterCutoff, { 5000.0f, 3000.0f, 1200.0f }); },
          false,
          0 },
        { "wheel burst", "Wet", [] (VeltraneProcessor& p)
          {
              // These are four separate gestures on the same control, yet the kind expects one
              // step. Back-to-back gestures on one control join into the step before them.
              for (const auto wet : { 0.9f, 0.8f, 0.7f, 0.6f })
                  gesture (p, Param::mixWet, { wet });
          },
          false,
          0 },
        { "sphere drag", "Voice A Sphere", [] (VeltraneProcessor& p)
          { sphereDrag (p, Param::voiceAX, Param::voiceAY, 0.9f, 0.1f); },
          false,
          0 },
        { "macro choice", "EQ Preset", [] (VeltraneProcessor& p)
          { gesture (p, Param::eqPreset, { 2.0f }); },
          false,
          0 },
        { "preset load", "009 Lunar Blues", [] (VeltraneProcessor& p)
          { p.getHistory().recordChange ("009 Lunar Blues", true, [&p]
                                         { p.setCurrentProgram (8); }); },
          true,
          0 },
        { "INIT", "Init", [] (VeltraneProcessor& p)
          { p.getHistory().recordChange ("Init", true, [&p]
                                         { p.getPresets().resetAllToDefaults(); }); },
          true,
          0 },
        { "randomize", "Randomize", [] (VeltraneProcessor& p)
          { p.getHistory().recordChange ("Randomize", true, [&p]
                                         {
                                             // The fixed seed makes every run of this kind draw
                                             // the same random settings.
                                             juce::Random random (7);
                                             Randomizer (random).randomize (p.apvts, p.getChain().resetRequested);
                                             p.getPresets().noteRandomSettings(); }); },
          true,
          0 },
        { "A/B switch", "Switch to B", [] (VeltraneProcessor& p)
          {
              // Setting up the switch: A is copied into B, B is shown and its Dry changed so the
              // two slots differ, then A is shown again. clear() empties the history, so the
              // recorded switch is the only step.
              p.getCompareSlots().copyToOther();
              const EditHistory::Ignore setUp (p.getHistory());
              p.getCompareSlots().show (1);
              gesture (p, Param::mixDry, { 0.5f });
              p.getCompareSlots().show (0);
              p.getHistory().clear();
              p.getHistory().recordChange ("Switch to B", true, [&p]
                                           { p.getCompareSlots().show (1); });
          },
          false,
          1 },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.what);
        TemporaryHome home;
        VeltraneProcessor processor;
        processor.setCurrentProgram (2); // a preset, so that INIT and loads change the name
        auto& history = processor.getHistory();
        ASSERT_FALSE (history.canUndo());

        const auto before = snapshot (processor);
        const auto nameBefore = processor.getPresets().getLoadedPresetName();
        kind.make (processor);
        const auto after = snapshot (processor);
        const auto nameAfter = processor.getPresets().getLoadedPresetName();

        // An ASSERT here, so a kind that changes nothing stops the test. Otherwise the undo and
        // redo comparisons below would pass trivially.
        ASSERT_FALSE (sameBits (before, after));
        EXPECT_EQ (history.getNumSteps(), 1u);
        EXPECT_EQ (history.getUndoName(), kind.stepName);
        EXPECT_EQ (nameAfter != nameBefore, kind.changesLoadedName);
        EXPECT_EQ (processor.getCompareSlots().getShown(), kind.shownAfter);

        // Lowers the chain's reset flag, which the randomize kind hands to Randomizer, before
        // undoing.
        processor.getChain().resetRequested.store (false);
        ASSERT_TRUE (history.undo());
        EXPECT_TRUE (sameBits (snapshot (processor), before));
        EXPECT_EQ (processor.getPresets().getLoadedPresetName(), nameBefore);
        // Every kind starts with slot A shown, so undo must always return to slot 0.
        EXPECT_EQ (processor.getCompareSlots().getShown(), 0);
        EXPECT_FALSE (history.canUndo());
        EXPECT_EQ (history.getRedoName(), kind.stepName);

        ASSERT_TRUE (history.redo());
        EXPECT_TRUE (sameBits (snapshot (processor), after));
        EXPECT_EQ (processor.getPresets().getLoadedPresetName(), nameAfter);
        EXPECT_EQ (processor.getCompareSlots().getShown(), kind.shownAfter);
        EXPECT_FALSE (history.canRedo());
    }
}

TEST (EditHistory, ChangesFromTheHostAreNoStepsAndLeaveTheUsersStepsUndoable)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    auto& history = processor.getHistory();

    gesture (processor, Param::filterCutoff, { 1000.0f });
    ASSERT_EQ (history.getNumSteps(), 1u);

    // Automation (no gesture), a program change, a gesture on another thread, a state restore.
    setPlain (processor, Param::mixWet, 0.3f);
    processor.setCurrentProgram (4);
    std::thread ([&processor]
                 { gesture (processor, Param::mixDry, { 0.7f }); })
        .join();
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    // None of the four host paths added a step: the count stays 1 and the undo name is still the
    // user's Cutoff drag.
    EXPECT_EQ (history.getNumSteps(), 1u);
    EXPECT_EQ (history.getUndoName(), "Cutoff");

    // The step takes back only what the user changed: the host's values stay.
    const auto hostValues = snapshot (processor);
    // Undo restores only Cutoff. Every other parameter keeps the value the host wrote after the
    // step.
    ASSERT_TRUE (history.undo());
    const auto undone = snapshot (processor);
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        if (static_cast<Param> (i) != Param::filterCutoff)
        {
            EXPECT_EQ (undone[i], hostValues[i]) << veltrane::parameterTable[i].id;
        }
    }
    // The drag started on a fresh processor, so Cutoff returns to its definition default.
    EXPECT_EQ (plain (processor, Param::filterCutoff), veltrane::definition (Param::filterCutoff).defaultValue);
}

TEST (EditHistory, ANewStepDropsWhatCouldBeRedoneAndTheOldestStepGoesPastTheBound)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    auto& history = processor.getHistory();

    gesture (processor, Param::filterCutoff, { 1000.0f });
    gesture (processor, Param::mixWet, { 0.5f });
    history.undo();
    ASSERT_TRUE (history.canRedo());
    // A new gesture after an undo drops the pending Wet redo. That leaves Cutoff and Dry, which is
    // two steps.
    gesture (processor, Param::mixDry, { 0.5f });
    EXPECT_FALSE (history.canRedo());
    EXPECT_EQ (history.getNumSteps(), 2u);
    EXPECT_EQ (history.getUndoName(), "Dry");

    // Alternating controls, so that no step joins the one before.
    history.clear();
    const auto first = snapshot (processor);
    // Making 50 more steps than the bound allows. Step i writes 0.001 × (i + 1), alternating
    // between spread (even i) and formant (odd i).
    const auto total = static_cast<int> (EditHistory::maxSteps) + 50;
    for (int i = 0; i < total; ++i)
        gesture (processor, i % 2 == 0 ? Param::harmonySpread : Param::harmonyFormant, { 0.001f * static_cast<float> (i + 1) });
    EXPECT_EQ (history.getNumSteps(), EditHistory::maxSteps);
    static_assert (EditHistory::maxSteps >= 100);

    int undone = 0;
    while (history.undo())
        ++undone;
    EXPECT_EQ (undone, static_cast<int> (EditHistory::maxSteps));
    // The 50 oldest steps are gone: their controls keep the values the first kept step started from.
    EXPECT_FALSE (sameBits (snapshot (processor), first));
    // Steps 0 to 49 were dropped, so the oldest kept step is i = 50, a spread change. It started
    // from the value written by step 48, which is 0.049, and stored() gives that value as the
    // parameter holds it.
    EXPECT_FLOAT_EQ (plain (processor, Param::harmonySpread), stored (processor, Param::harmonySpread, 0.049f));
}

TEST (EditHistory, TheModifiedMarkGoesWhenUndoReturnsToTheLoadedValues)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    processor.getHistory().recordChange ("009 Lunar Blues", true, [&processor]
                                         { processor.setCurrentProgram (8); });
    EXPECT_FALSE (processor.getPresets().isModified());
    gesture (processor, Param::filterResonance, { 5.0f });
    // A gesture after a load sets the mark. Undoing it returns every value to the loaded preset's,
    // which clears the mark and keeps the name.
    EXPECT_TRUE (processor.getPresets().isModified());
    processor.getHistory().undo();
    EXPECT_FALSE (processor.getPresets().isModified());
    EXPECT_EQ (processor.getPresets().getLoadedPresetName(), "009 Lunar Blues");
}

TEST (CompareSlots, BothSlotsAndTheShownOneSurviveASavedStateBitForBit)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    auto& slots = processor.getCompareSlots();
    processor.setCurrentProgram (8);
    slots.show (1); // B starts as a copy of A
    EXPECT_TRUE (sameBits (slots.getSlot (0), slots.getSlot (1)));
    // The randomize and the Cutoff write land in the shown slot B, so A and B must now differ.
    juce::Random random (3);
    Randomizer (random).randomize (processor.apvts, processor.getChain().resetRequested);
    setPlain (processor, Param::filterCutoff, 1234.567f);
    const auto a = slots.getSlot (0);
    const auto b = slots.getSlot (1);
    ASSERT_FALSE (sameBits (a, b));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    VeltraneProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    auto& restoredSlots = restored.getCompareSlots();
    // The restored processor shows B, both slots match bit for bit, and its live parameters equal
    // B.
    EXPECT_EQ (restoredSlots.getShown(), 1);
    EXPECT_TRUE (sameBits (restoredSlots.getSlot (0), a));
    EXPECT_TRUE (sameBits (restoredSlots.getSlot (1), b));
    EXPECT_TRUE (sameBits (snapshot (restored), b));

    // Back to A: its settings, exactly.
    restoredSlots.show (0);
    EXPECT_TRUE (sameBits (snapshot (restored), a));
    EXPECT_TRUE (sameBits (restoredSlots.getSlot (1), b));
}

TEST (CompareSlots, CopyPutsTheShownSettingsIntoTheOtherSlotAndAStateWithoutSlotsShowsA)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    auto& slots = processor.getCompareSlots();
    // B holds nothing until something is copied or shown into it.
    EXPECT_FALSE (slots.holdsSettings (1));
    setPlain (processor, Param::mixWet, 0.25f);
    // B receives Wet 0.25, then A is changed to 0.75. Each show must bring back its own slot's
    // value as stored.
    slots.copyToOther();
    setPlain (processor, Param::mixWet, 0.75f);
    slots.show (1);
    EXPECT_FLOAT_EQ (plain (processor, Param::mixWet), stored (processor, Param::mixWet, 0.25f));
    slots.show (0);
    EXPECT_FLOAT_EQ (plain (processor, Param::mixWet), stored (processor, Param::mixWet, 0.75f));

    // A state from before the slots: A shown, B empty, whatever the processor held.
    VeltraneProcessor fresh;
    // A fresh processor that never used the slots saves a state with no slots element.
    juce::MemoryBlock plainState;
    fresh.getStateInformation (plainState);
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (plainState.getData(), static_cast<int> (plainState.getSize()))->getChildByName (CompareSlots::elementName), nullptr);
    // Loading that state while B is shown has to fall back to showing A and leave B empty.
    slots.show (1);
    processor.setStateInformation (plainState.getData(), static_cast<int> (plainState.getSize()));
    EXPECT_EQ (slots.getShown(), 0);
    EXPECT_FALSE (slots.holdsSettings (1));
}
