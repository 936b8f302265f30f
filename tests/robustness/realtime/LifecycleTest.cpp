// What hosts do around processBlock: prepare and release over and over at changing rates and
// sizes, prepare again without releasing, change the bus layout, process after a release, and
// process on a thread other than the one that prepared. Every processBlock stays free of
// allocations and locks, and its output stays finite, normal, bounded and alive.

#include "RealtimeChecks.h"

#include <gtest/gtest.h>

#include <thread>

using namespace veltrane::test;

namespace
{
/** Processes `blocks` blocks of `length` samples with the guard armed on the calling thread. */
void processSome (VeltraneProcessor& processor, double sampleRate, int length, int blocks, RunTally& tally, const std::string& where)
{
    const Stimulus stimulus (sampleRate, 1 << 14);
    juce::AudioBuffer<float> io (2, length);
    std::size_t position = 0;
    const auto bound = outputBoundFor (processor);
    for (int block = 0; block < blocks; ++block)
    {
        stimulus.fill (io, length, position);
        processGuarded (processor, io, tally, bound, [&]
                        { return where + ", block " + std::to_string (block); });
    }
}

struct Step
{
    double sampleRate;
    int preparedSize, hostSize; // a host size above the prepared one is a misbehaving host
    bool release;
};

const Step steps[] {
    { 44100.0, 512, 512, true },
    { 96000.0, 64, 64, true },
    { 22050.0, 4096, 4096, false },
    { 192000.0, 1, 1, false },
    { 48000.0, 441, 441, true },
    { 88200.0, 8192, 8192, false },
    { 44100.0, 128, 1024, true },
    { 192000.0, 7, 32, false },
    { 22050.0, 8192, 16384, false },
    { 48000.0, 256, 256, true },
    { 96000.0, 32, 33, false },
    { 44100.0, 512, 512, true },
};
} // namespace

TEST (Lifecycle, PrepareAndReleaseAtChangingRatesAndSizesWithAndWithoutRelease)
{
    VeltraneProcessor processor;
    RunTally tally;

    for (int round = 0; round < 3; ++round)
        for (const auto& step : steps)
        {
            processor.prepareToPlay (step.sampleRate, step.preparedSize);
            const auto blocks = std::max (3, 8192 / step.hostSize);
            processSome (processor, step.sampleRate, step.hostSize, blocks, tally, std::to_string (static_cast<int> (step.sampleRate)) + " Hz, prepared " + std::to_string (step.preparedSize) + ", host " + std::to_string (step.hostSize));
            EXPECT_EQ (processor.getChain().getPreparedBlockSize(), step.preparedSize);
            if (step.release)
                processor.releaseResources();
        }

    EXPECT_TRUE (tally.clean()) << tally.summary();
    EXPECT_GT (tally.output.maxAbs, 0.01f) << "the chain never made a sound";
}

TEST (Lifecycle, ProcessingAfterReleaseAndBeforeAnyPreparationIsHarmless)
{
    RunTally tally;
    {
        // A host that never prepares: nothing is processed, nothing breaks.
        VeltraneProcessor processor;
        processSome (processor, 48000.0, 256, 4, tally, "never prepared");
    }
    {
        VeltraneProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        processor.releaseResources();
        processSome (processor, 48000.0, 256, 8, tally, "after release");
        processor.prepareToPlay (48000.0, 256);
        processSome (processor, 48000.0, 256, 8, tally, "prepared again");
    }
    EXPECT_TRUE (tally.clean()) << tally.summary();
    EXPECT_GT (tally.output.maxAbs, 0.01f);
}

TEST (Lifecycle, MonoInputLayoutAndPresetChangesAcrossPreparation)
{
    VeltraneProcessor processor;
    RunTally tally;

    auto layout = processor.getBusesLayout();
    layout.getChannelSet (true, 0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (44100.0, 512);
    processSome (processor, 44100.0, 512, 16, tally, "mono input");

    // A program chosen before the preparation still clears the engines once after it.
    processor.setCurrentProgram (7);
    processor.prepareToPlay (96000.0, 128);
    juce::AudioBuffer<float> io (2, 128);
    io.clear();
    for (int i = 0; i < 128; ++i)
        io.setSample (0, i, 0.5f);
    processGuarded (processor, io, tally, outputBound, []
                    { return std::string ("reset block"); });
    EXPECT_EQ (io.getMagnitude (0, 128), 0.0f);
    EXPECT_FALSE (processor.getChain().resetRequested.load());
    processSome (processor, 96000.0, 128, 32, tally, "after the program change");

    layout.getChannelSet (true, 0) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 64);
    processSome (processor, 48000.0, 64, 64, tally, "stereo again");

    EXPECT_TRUE (tally.clean()) << tally.summary();
    EXPECT_GT (tally.output.maxAbs, 0.01f);
}

TEST (Lifecycle, ProcessingOnAnotherThreadThanThePreparingOne)
{
    VeltraneProcessor processor;
    RunTally mainTally, workerTally;

    processor.prepareToPlay (48000.0, 256);
    std::thread worker ([&]
                        {
                            processSome (processor, 48000.0, 256, 64, workerTally, "worker after main prepared");
                            processor.prepareToPlay (96000.0, 1024); });
    worker.join();
    processSome (processor, 96000.0, 1024, 32, mainTally, "main after the worker prepared");

    // A fresh thread for every block, as some hosts hand the callback from thread to thread.
    for (int block = 0; block < 16; ++block)
    {
        std::thread once ([&]
                          { processSome (processor, 96000.0, 1024, 1, workerTally, "thread " + std::to_string (block)); });
        once.join();
    }

    EXPECT_TRUE (mainTally.clean()) << mainTally.summary();
    EXPECT_TRUE (workerTally.clean()) << workerTally.summary();
    EXPECT_GT (mainTally.output.maxAbs, 0.01f);
    EXPECT_GT (workerTally.output.maxAbs, 0.01f);
}
