// A host may automate a macro choice from its audio thread: JUCE's VST3 wrapper applies a host's
// automation there, an LV2 host's values arrive there. Each choice is changed on an audio thread
// with the guard armed, in the same callback as the block it plays: the macro adds no allocation,
// lock or parameter write there (the framework's own notification of the choice is the baseline:
// a choice without a macro, changed the same way), and it runs on the message thread right after.

#include "MacroTables.h"
#include "RealtimeChecks.h"
#include "processor/PlainValue.h"

#include <gtest/gtest.h>

#include <thread>

using namespace veltrane::test;

namespace
{
/** Notes every write and gesture on the given parameters made off the message thread. */
class OffMessageThreadWrites final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit OffMessageThreadWrites (std::vector<juce::AudioProcessorParameter*> toWatch)
        : watched (std::move (toWatch))
    {
        for (auto* parameter : watched)
            parameter->addListener (this);
    }
    ~OffMessageThreadWrites() override
    {
        for (auto* parameter : watched)
            parameter->removeListener (this);
    }

    std::atomic<int> count { 0 };

private:
    void parameterValueChanged (int, float) override { note(); }
    void parameterGestureChanged (int, bool) override { note(); }
    void note()
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++count;
    }

    std::vector<juce::AudioProcessorParameter*> watched;
};

juce::RangedAudioParameter& parameterFor (VeltraneProcessor& processor, veltrane::Param p)
{
    const auto id = veltrane::definition (p).id;
    return *processor.apvts.getParameter (juce::String (id.data(), id.size()));
}

/** Sets `choice` to `item` on a thread of its own, as a host's audio callback would, and plays a
    block in the same callback; returns what the guard counted there. */
GuardCounts changeInAudioCallback (VeltraneProcessor& processor, juce::RangedAudioParameter& choice, int item)
{
    GuardCounts counts;
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 256);
                           juce::MidiBuffer midi;
                           buffer.clear();
                           rt_guard_reset();
                           {
                               const GuardedRegion region;
                               choice.setValueNotifyingHost (choice.convertTo0to1 (static_cast<float> (item)));
                               processor.processBlock (buffer, midi);
                           }
                           counts = readGuardCounts(); });
    audio.join();
    return counts;
}
} // namespace

TEST (MacroAutomation, EveryMacroChoiceAutomatedInTheAudioCallbackRunsItsMacroOnTheMessageThread)
{
    for (const auto& row : testhelpers::macroRows())
    {
        VeltraneProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        buffer.clear();
        processor.processBlock (buffer, midi); // the first block after preparing is a reset

        // The baseline: the framework's notification of a choice that has no macro.
        auto& plainChoice = parameterFor (processor, veltrane::Param::filterType);
        const auto baseline = changeInAudioCallback (processor, plainChoice, 2);

        // Away from the row's item first (on the message thread), so that the row's item is a change.
        auto& choice = parameterFor (processor, row.choice);
        veltrane::writePlainValue (choice, row.item == 0 ? 1.0f : 0.0f);

        std::vector<juce::AudioProcessorParameter*> fields;
        for (const auto& [field, value] : row.writes)
            fields.push_back (&parameterFor (processor, field));
        const OffMessageThreadWrites offThread (fields);

        const auto counts = changeInAudioCallback (processor, choice, row.item);
        EXPECT_EQ (counts.allocations, baseline.allocations) << row.itemName << "\n"
                                                             << describeGuardEvents();
        EXPECT_EQ (counts.locks, baseline.locks) << row.itemName << "\n" << describeGuardEvents();
        EXPECT_EQ (counts.fileIo + counts.sleeps + counts.waits, 0u) << row.itemName;
        EXPECT_EQ (offThread.count.load(), 0) << row.itemName << ": a field was written or gestured off the message thread";

        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        for (const auto& [field, value] : row.writes)
            EXPECT_NEAR (parameterFor (processor, field).convertFrom0to1 (parameterFor (processor, field).getValue()), value, 1.0e-3f * std::max (1.0f, std::abs (value)))
                << row.itemName << " " << veltrane::definition (field).id;
    }
}
