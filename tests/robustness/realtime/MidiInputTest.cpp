// MIDI input as a controller sends it: program changes, controllers on bound and unbound
// numbers, a controller learned while audio runs. processBlock notes them and must allocate
// and lock nothing; the message thread carries them out between blocks.

#include "RealtimeChecks.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace veltrane::test;

TEST (MidiInput, ProgramChangesAndControllersKeepProcessBlockSafeAndReachTheParameters)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    const Stimulus stimulus (sampleRate);
    VeltraneProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    auto& control = processor.getMidiControl();
    control.bind (7, veltrane::Param::mixWet);
    control.learn (veltrane::Param::filterCutoff);

    std::mt19937 random (11);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    RunTally tally;
    int programChanges = 0;
    int firstController = -1; // the one the learn takes
    std::size_t position = 0;
    for (int index = 0; index < 400; ++index)
    {
        stimulus.fill (block, blockSize, position);
        midi.clear();
        if (index % 50 == 25)
        {
            midi.addEvent (juce::MidiMessage::programChange (1, (index / 50) % 17), random() % blockSize);
            ++programChanges;
        }
        for (int event = 0; event < 8; ++event)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + event % 16, event % 2 == 0 ? 7 : 30 + event, static_cast<int> (random() % 128)), static_cast<int> (random() % blockSize));

        if (index == 0)
            for (const auto event : midi)
                if (const auto message = event.getMessage(); message.isController() && firstController < 0)
                    firstController = message.getControllerNumber();

        processGuarded (processor, block, midi, tally, outputBoundFor (processor), [index]
                        { return "block " + std::to_string (index); });
        EXPECT_TRUE (midi.isEmpty()); // nothing goes out
        control.applyPending();
    }

    std::cout << "[ midi ] " << programChanges << " program changes, " << tally.summary() << std::endl;
    EXPECT_TRUE (tally.clean()) << tally.summary();
    // The learn took the first controller of the first block (taken from the wet mix if it was 7).
    ASSERT_GE (firstController, 0);
    EXPECT_EQ (control.controllerFor (veltrane::Param::filterCutoff), firstController);
    EXPECT_EQ (control.controllerFor (veltrane::Param::mixWet), firstController == 7 ? -1 : 7);
    EXPECT_EQ (processor.getPresets().getLoadedPresetName(), "008 Shimmer Cathedral");
}
