// Every sample rate and block size a host may choose, with the defaults, every factory preset
// and seeded random parameter sets: processBlock allocates nothing, locks nothing, and its
// output is finite, normal and bounded (see outputBoundFor), from the first block after preparation on. Each host
// block size is also followed by a block twice as long as the prepared one.

#include "RealtimeChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace veltrane::test;

namespace
{
constexpr double gridSampleRates[] { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
constexpr int gridBlockSizes[] { 1, 7, 32, 64, 128, 256, 441, 512, 1024, 4096, 8192 };
constexpr int randomSetsPerCombination = 12;
constexpr int minSamplesPerRun = 4096;
constexpr int minBlocksPerRun = 4;

void restoreDefaults (VeltraneProcessor& processor)
{
    // The macro choices first, so that their macros do not overwrite the restored fields.
    for (const auto macrosFirst : { true, false })
        for (auto* parameter : processor.getParameters())
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
            const auto isMacro = id == "eq.preset" || id == "master.style" || id == "motion.type" || id == "delay.mode";
            if (isMacro == macrosFirst)
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
        }
}

/** Prepares at (rate, size) and processes at least minBlocksPerRun blocks and
    minSamplesPerRun samples in the cycle: the prepared size, twice it, a third of it, the
    prepared size again. */
void runCombination (VeltraneProcessor& processor, double sampleRate, int blockSize, const Stimulus& stimulus, juce::AudioBuffer<float>& storage, RunTally& tally, const std::string& where)
{
    processor.prepareToPlay (sampleRate, blockSize);
    const auto bound = outputBoundFor (processor);

    const int cycle[] { blockSize, 2 * blockSize, blockSize / 3 + 1, blockSize };
    std::size_t position = 0;
    long long samples = 0;
    for (int block = 0; block < minBlocksPerRun || samples < minSamplesPerRun; ++block)
    {
        const auto length = cycle[block % 4];
        juce::AudioBuffer<float> io (storage.getArrayOfWritePointers(), 2, length);
        stimulus.fill (io, length, position);
        processGuarded (processor, io, tally, bound, [&]
                        { return where + ", block " + std::to_string (block); });
        samples += length;
    }
}

class ProcessingGrid : public testing::TestWithParam<double>
{
};
} // namespace

TEST_P (ProcessingGrid, EveryBlockSizeWithDefaultsPresetsAndRandomSetsIsRealtimeSafeAndClean)
{
    const auto sampleRate = GetParam();
    const Stimulus stimulus (sampleRate);
    juce::AudioBuffer<float> storage (2, 2 * gridBlockSizes[std::size (gridBlockSizes) - 1]);
    VeltraneProcessor processor;

    RunTally tally;
    long long combinations = 0;

    for (const auto blockSize : gridBlockSizes)
    {
        const auto at = std::to_string (static_cast<int> (sampleRate)) + " Hz, block size " + std::to_string (blockSize);

        restoreDefaults (processor);
        runCombination (processor, sampleRate, blockSize, stimulus, storage, tally, at + ", defaults");
        ++combinations;

        for (int program = 0; program < processor.getNumPrograms(); ++program)
        {
            processor.setCurrentProgram (program);
            runCombination (processor, sampleRate, blockSize, stimulus, storage, tally, at + ", " + processor.getProgramName (program).toStdString());
            ++combinations;
        }

        for (int set = 0; set < randomSetsPerCombination; ++set)
        {
            const auto seed = static_cast<unsigned> (sampleRate) * 131u + static_cast<unsigned> (blockSize) * 17u + static_cast<unsigned> (set);
            std::mt19937 random (seed);
            drawParameterSet (processor, random);
            runCombination (processor, sampleRate, blockSize, stimulus, storage, tally, at + ", random set seed " + std::to_string (seed));
            ++combinations;
        }
    }

    std::cout << "[ grid     ] " << static_cast<int> (sampleRate) << " Hz: " << combinations << " combinations, " << tally.summary() << std::endl;
    EXPECT_TRUE (tally.clean()) << tally.summary();
    EXPECT_EQ (combinations, static_cast<long long> (std::size (gridBlockSizes)) * (1 + 17 + randomSetsPerCombination));
}

INSTANTIATE_TEST_SUITE_P (AllRates, ProcessingGrid, testing::ValuesIn (gridSampleRates), [] (const testing::TestParamInfo<double>& rate)
                          { return std::to_string (static_cast<int> (rate.param)) + "Hz"; });
