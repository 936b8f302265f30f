// The two threads of a running host: an audio thread processing 32-sample blocks without pause,
// with MIDI controllers and now and then a program change in them, and the message thread setting
// every parameter hundreds of times, loading programs and preset files, saving and restoring
// states, learning and forgetting controllers, carrying out the MIDI and reading the meters and
// the scope. Built with
// ThreadSanitizer (VELTRANE_SANITIZER=thread) this shows every unsynchronised access between
// the two; in the ordinary build it is a stress test of the same traffic.

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <random>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 32;
constexpr int rounds = 300; // each sets all 102 parameters once

/** The audio thread: a sine through processBlock until told to stop. */
class AudioThread
{
public:
    explicit AudioThread (VeltraneProcessor& p)
        : processor (p), thread ([this]
                                 { run(); }) {}

    ~AudioThread()
    {
        stop.store (true);
        thread.join();
    }

    long long blocksProcessed() const noexcept { return blocks.load(); }
    long long nonFiniteSamples() const noexcept { return nonFinite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> io (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        while (! stop.load (std::memory_order_relaxed))
        {
            for (int i = 0; i < blockSize; ++i, phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate)
            {
                io.setSample (0, i, 0.4f * static_cast<float> (std::sin (phase)));
                io.setSample (1, i, 0.3f * static_cast<float> (std::sin (phase)));
            }
            // A controller moved on every block, a program change now and then.
            const auto block = blocks.load (std::memory_order_relaxed);
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7 + static_cast<int> (block % 3), static_cast<int> (block % 128)), static_cast<int> (block % blockSize));
            if (block % 400 == 199)
                midi.addEvent (juce::MidiMessage::programChange (1, static_cast<int> (block / 400 % 17)), 0);
            processor.processBlock (io, midi);

            long long bad = 0;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    bad += std::isfinite (io.getSample (channel, i)) ? 0 : 1;
            nonFinite.fetch_add (bad);
            blocks.fetch_add (1);
        }
    }

    VeltraneProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<long long> blocks { 0 }, nonFinite { 0 };
    std::thread thread;
};
} // namespace

TEST (ThreadSafety, TheMessageThreadChangesEverythingWhileTheAudioThreadRuns)
{
    VeltraneProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    const auto folder = juce::File::createTempFile ("veltrane-threads");
    ASSERT_TRUE (folder.createDirectory());
    const auto presetFile = folder.getChildFile ("preset.xml");
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    std::mt19937 random (99);
    std::uniform_real_distribution<float> anyValue (0.0f, 1.0f);
    std::vector<float> scope (4096);
    auto& parameters = processor.getParameters();
    long long parameterWrites = 0;
    float meterSum = 0.0f;

    {
        AudioThread audio (processor);

        for (int round = 0; round < rounds; ++round)
        {
            for (auto* parameter : parameters)
            {
                // Bypass on half the time would leave most of the chain idle.
                const auto isBypass = parameter == parameters.getLast();
                parameter->setValueNotifyingHost (isBypass ? (round % 50 == 49 ? 1.0f : 0.0f) : anyValue (random));
                ++parameterWrites;
            }

            if (round % 10 == 0)
                processor.setCurrentProgram (round / 10 % processor.getNumPrograms());
            if (round % 15 == 7)
                processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            if (round % 20 == 3)
                processor.getStateInformation (state);
            if (round % 25 == 11)
            {
                ASSERT_TRUE (processor.getPresets().saveUserPreset (presetFile, "Threads"));
            }
            if (round % 25 == 17)
            {
                ASSERT_TRUE (processor.getPresets().loadUserPreset (presetFile));
            }

            // What the MIDI learn menu and the MIDI timer do.
            auto& midiControl = processor.getMidiControl();
            if (round % 7 == 0)
                midiControl.learn (static_cast<veltrane::Param> (round % 40));
            if (round % 11 == 5)
                midiControl.forget (static_cast<veltrane::Param> (round % 40));
            midiControl.applyPending();

            // What the editor's timers read.
            meterSum += processor.getChain().inputLevelL.load() + processor.getChain().inputLevelR.load() + processor.getChain().outputLevelL.load() + processor.getChain().outputLevelR.load();
            processor.getChain().getScopeRing().readNew (scope.data(), static_cast<int> (scope.size()));

            // Keep the two threads overlapping for the whole run, even where the audio thread is
            // slowed down by a sanitizer.
            const auto target = static_cast<long long> (round + 1) * 4;
            while (audio.blocksProcessed() < target)
                std::this_thread::yield();
        }

        EXPECT_GE (audio.blocksProcessed(), rounds * 4);
        EXPECT_EQ (audio.nonFiniteSamples(), 0);
        std::cout << "[ threads  ] " << audio.blocksProcessed() << " audio blocks of " << blockSize << " samples against " << parameterWrites
                  << " parameter writes, " << rounds / 10 << " program changes, " << rounds / 15 << " state restores" << std::endl;
    }

    EXPECT_EQ (parameterWrites, static_cast<long long> (rounds) * parameters.size());
    EXPECT_TRUE (std::isfinite (meterSum));
    for (auto* parameter : parameters)
    {
        const auto value = parameter->getValue();
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << parameter->getName (64);
    }
    folder.deleteRecursively();
}
