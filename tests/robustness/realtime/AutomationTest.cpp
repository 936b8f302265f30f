// Dense automation, as a host with sample-accurate automation delivers it: every host block is
// cut into 32-sample pieces, and before each piece up to ten parameters (any of them, macro
// choices and bypass included) jump to random values. The changes are made outside the guarded
// call, as a host's message thread would make them; processBlock must still allocate and lock
// nothing, and its output stays finite, normal and bounded.

#include "RealtimeChecks.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace veltrane::test;

namespace
{
constexpr double automationSampleRates[] { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
constexpr int hostBlockSize = 512;
constexpr int pieceSize = 32;
constexpr int maxChangesPerPiece = 10;
constexpr double secondsPerRate = 5.0;

class Automation : public testing::TestWithParam<double>
{
};
} // namespace

TEST_P (Automation, RandomChangesBeforeEvery32SamplePieceKeepProcessBlockSafeAndClean)
{
    const auto sampleRate = GetParam();
    const Stimulus stimulus (sampleRate);
    VeltraneProcessor processor;
    processor.prepareToPlay (sampleRate, hostBlockSize);
    auto& parameters = processor.getParameters();

    std::mt19937 random (static_cast<unsigned> (sampleRate));
    std::uniform_int_distribution<int> changeCount (0, maxChangesPerPiece);
    std::uniform_int_distribution<int> anyParameter (0, parameters.size() - 1);
    std::uniform_real_distribution<float> anyValue (0.0f, 1.0f);

    juce::AudioBuffer<float> hostBlock (2, hostBlockSize);
    RunTally tally;
    std::size_t position = 0;
    long long changes = 0;
    // A tail keeps what louder settings put into it, so the bound is the loudest the session's
    // gains have been.
    auto bound = outputBoundFor (processor);

    const auto totalSamples = static_cast<long long> (secondsPerRate * sampleRate);
    for (long long done = 0; done < totalSamples; done += hostBlockSize)
    {
        stimulus.fill (hostBlock, hostBlockSize, position);

        for (int start = 0; start < hostBlockSize; start += pieceSize)
        {
            for (int change = changeCount (random); change > 0; --change, ++changes)
                parameters[anyParameter (random)]->setValueNotifyingHost (anyValue (random));
            bound = std::max (bound, outputBoundFor (processor));

            juce::AudioBuffer<float> piece (hostBlock.getArrayOfWritePointers(), 2, start, pieceSize);
            processGuarded (processor, piece, tally, bound, [&]
                            { return "after " + std::to_string (done + start) + " samples"; });
        }
    }

    std::cout << "[ automate ] " << static_cast<int> (sampleRate) << " Hz: " << changes << " parameter changes, " << tally.summary() << std::endl;
    EXPECT_TRUE (tally.clean()) << tally.summary();
    EXPECT_GT (changes, tally.blocks * 4); // about five changes per piece on average
    EXPECT_EQ (parametersOutOfRange (processor), "");
}

INSTANTIATE_TEST_SUITE_P (AllRates, Automation, testing::ValuesIn (automationSampleRates), [] (const testing::TestParamInfo<double>& rate)
                          { return std::to_string (static_cast<int> (rate.param)) + "Hz"; });
