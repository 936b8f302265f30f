/*
 * Tests what the processor does around each block on a real instance prepared at 48 kHz with
 * 256-sample blocks: reset requests, bypass, mono input, input gain, meters, the dry send onto the
 * wet bus, and oversized and empty blocks. Each test builds a fresh input, runs it through
 * processBlock and compares samples, block magnitudes or the chain's atomic meters with expected
 * numbers. Most tests call makeTransparent first.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace veltrane::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Prepares the processor once at construction; a test that changes the bus layout prepares it
// again.
struct BlockFrameTest : ::testing::Test
{
    BlockFrameTest() { processor.prepareToPlay (sampleRate, blockSize); }

    // processBlock needs a MIDI buffer; these tests send none, so an empty one is made on each
    // call.
    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    VeltraneProcessor processor;
};

// Largest per-sample absolute difference between one channel of each buffer; passing the same
// buffer twice compares its left and right.
float maxAbsDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB, int numSamples)
{
    float result = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        result = std::max (result, std::abs (a.getSample (channelA, i) - b.getSample (channelB, i)));
    return result;
}
} // namespace

TEST_F (BlockFrameTest, ResetRequestSilencesExactlyOneBlockAndClearsTheFlag)
{
    makeTransparent (processor.apvts);
    processor.getChain().resetRequested.store (true);
    processor.getChain().resetRequested.store (true); // several requests count as one

    auto buffer = makeSine (2, blockSize, 0.5f, 440.0, sampleRate);
    process (buffer);
    EXPECT_FALSE (processor.getChain().resetRequested.load());
    EXPECT_EQ (buffer.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, blockSize), 0.0f);
    EXPECT_EQ (processor.getChain().inputLevelL.load(), 0.0f) << "a reset block updates no meter";

    // The block after the reset must pass unchanged, so the silence covers exactly one block.
    auto next = makeSine (2, blockSize, 0.5f, 440.0, sampleRate);
    const auto reference = next;
    process (next);
    EXPECT_LT (maxAbsDifference (next, 0, reference, 0, blockSize), 1.0e-6f);
}

TEST_F (BlockFrameTest, ResetSilencesEveryChannelEvenInBypass)
{
    processor.getChain().resetRequested.store (true);
    veltrane::test::setPlain (processor.apvts, "bypass", 1.0f);
    auto buffer = makeSine (2, blockSize, 0.5f, 440.0, sampleRate);
    process (buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, blockSize), 0.0f);
}

TEST_F (BlockFrameTest, MonoInputIsCopiedToTheRightChannel)
{
    juce::AudioProcessor::BusesLayout monoIn;
    monoIn.inputBuses.add (juce::AudioChannelSet::mono());
    monoIn.outputBuses.add (juce::AudioChannelSet::stereo());
    // The processor is prepared again after the layout change, before the parameters are set.
    ASSERT_TRUE (processor.setBusesLayout (monoIn));
    processor.prepareToPlay (sampleRate, blockSize);
    makeTransparent (processor.apvts);

    auto buffer = makeSine (2, blockSize, 0.5f, 440.0, sampleRate);
    const auto input = buffer;
    buffer.applyGain (1, 0, blockSize, -3.0f); // the host leaves garbage in the unused channel
    process (buffer);
    // Channel 1 was scaled by -3 so it differed from channel 0; exact equality afterwards shows
    // the right side is copied from the left, not kept from the input.
    EXPECT_EQ (maxAbsDifference (buffer, 1, buffer, 0, blockSize), 0.0f);
    EXPECT_LT (maxAbsDifference (buffer, 0, input, 0, blockSize), 1.0e-6f);
}

TEST_F (BlockFrameTest, BypassPassesInputAndShowsRawOutputPeaks)
{
    auto warmUp = makeSine (2, blockSize, 0.5f, 440.0, sampleRate);
    process (warmUp);

    // The bypass crossfades over 20 ms; from then on the chain stands still.
    setPlain (processor.apvts, "bypass", 1.0f);
    // 960 samples is 20 ms at 48 kHz; blocks start at 0, 256, 512 and 768, so four blocks (1024
    // samples) run and the crossfade is over before the measured block.
    for (int block = 0; block * blockSize < 960; ++block)
    {
        auto crossfade = makeSine (2, blockSize, 0.5f, 440.0, sampleRate);
        process (crossfade);
    }
    const auto frozenInputLevel = processor.getChain().inputLevelL.load();
    ASSERT_GT (frozenInputLevel, 0.0f);

    auto buffer = makeSine (2, blockSize, 0.25f, 440.0, sampleRate);
    // The right side is doubled to a peak near 0.5 against about 0.25 on the left, so the two
    // output meters must read different peaks.
    buffer.applyGain (1, 0, blockSize, 2.0f);
    const auto input = buffer;
    process (buffer);

    // Exact equality: after the crossfade the bypassed block leaves the samples untouched.
    EXPECT_EQ (maxAbsDifference (buffer, 0, input, 0, blockSize), 0.0f);
    EXPECT_EQ (maxAbsDifference (buffer, 1, input, 1, blockSize), 0.0f);
    EXPECT_FLOAT_EQ (processor.getChain().outputLevelL.load(), input.getMagnitude (0, 0, blockSize));
    EXPECT_FLOAT_EQ (processor.getChain().outputLevelR.load(), input.getMagnitude (1, 0, blockSize));
    EXPECT_FLOAT_EQ (processor.getChain().inputLevelL.load(), frozenInputLevel) << "input meters freeze in bypass";
}

TEST_F (BlockFrameTest, BypassClearsChannelsBeyondTheSecond)
{
    setPlain (processor.apvts, "bypass", 1.0f);
    auto buffer = makeSine (4, blockSize, 0.5f, 440.0, sampleRate);
    process (buffer);
    // Channel 1 still carries the 0.5 sine.
    EXPECT_GT (buffer.getMagnitude (1, 0, blockSize), 0.4f);
    EXPECT_EQ (buffer.getMagnitude (2, 0, blockSize), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (3, 0, blockSize), 0.0f);
}

TEST_F (BlockFrameTest, InputGainAppliesFromTheFirstSampleAfterPreparation)
{
    makeTransparent (processor.apvts);
    setPlain (processor.apvts, "input.gain", -24.0f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
        buffer.setSample (0, i, 0.5f), buffer.setSample (1, i, 0.5f);
    process (buffer);
    // -24 dB is 10^(-24/20) = 10^-1.2, about 0.0631, so 0.5 in gives about 0.0316 out; the first
    // and last samples both match, so no gain ramp is running.
    const auto expected = 0.5f * std::pow (10.0f, -1.2f);
    EXPECT_NEAR (buffer.getSample (0, 0), expected, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (1, blockSize - 1), expected, 1.0e-6f);
    EXPECT_NEAR (expected / 0.5f, 0.0631f, 1.0e-4f);
}

TEST_F (BlockFrameTest, InputMeterApproachesASteadyPeakGeometrically)
{
    makeTransparent (processor.apvts);
    const float peak = 0.6f;
    for (int k = 1; k <= 6; ++k)
    {
        auto buffer = makeSine (2, blockSize, 1.0f, 375.0, sampleRate); // 128 samples a cycle: exact peaks
        buffer.applyGain (peak);
        process (buffer);
        // The meter moves 30% of the way to the block peak each block: 0.6 x 0.3 = 0.18 after one
        // block, 0.6 x (1 - 0.49) = 0.306 after two.
        const auto expected = peak * (1.0f - std::pow (0.7f, static_cast<float> (k)));
        EXPECT_NEAR (processor.getChain().inputLevelL.load(), expected, 1.0e-5f) << "block " << k;
        EXPECT_NEAR (processor.getChain().inputLevelR.load(), expected, 1.0e-5f) << "block " << k;
    }
}

TEST_F (BlockFrameTest, WetBusIsEmptyWithoutSourcesAndCarriesTheDrySend)
{
    makeTransparent (processor.apvts);
    // With z at 0.5 the send gain is 2 x (0.5 - 0.5) = 0, so with no wet sources the bus stays
    // silent.
    setPlain (processor.apvts, "zurovorez.dry.z", 0.5f);
    auto buffer = makeSine (2, blockSize, 0.5f, 440.0, sampleRate);
    process (buffer);
    EXPECT_EQ (processor.getChain().getWetBus().getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_EQ (processor.getChain().getWetBus().getMagnitude (1, 0, blockSize), 0.0f);

    // Send gain 2 x (0.5 - z), then x1.4 and the clip to +-1.
    const struct
    {
        float dryZ, inputLevel, expectedWet;
    } cases[] { { 0.0f, 0.5f, 0.7f }, { 0.25f, 0.5f, 0.35f }, { 0.0f, 0.8f, 1.0f }, { 0.0f, -0.5f, -0.7f }, { 0.4f, 0.5f, 0.14f } };
    for (const auto& c : cases)
    {
        setPlain (processor.apvts, "zurovorez.dry.z", c.dryZ);
        juce::AudioBuffer<float> dc (2, blockSize);

        // The send's level glides for 20 ms (960 samples); the last block holds the settled one.
        for (int block = 0; block * blockSize < 960 + blockSize; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
                dc.setSample (0, i, c.inputLevel), dc.setSample (1, i, c.inputLevel);
            process (dc);
        }
        for (int channel = 0; channel < 2; ++channel)
        {
            // Both the first and the last sample of the last block must match, so the level has
            // settled before that block starts.
            EXPECT_NEAR (processor.getChain().getWetBus().getSample (channel, 0), c.expectedWet, 1.0e-6f) << "z " << c.dryZ << " in " << c.inputLevel;
            EXPECT_NEAR (processor.getChain().getWetBus().getSample (channel, blockSize - 1), c.expectedWet, 1.0e-6f);
        }
    }
}

TEST_F (BlockFrameTest, BlocksLongerThanPreparedAreProcessedInPieces)
{
    makeTransparent (processor.apvts);
    setPlain (processor.apvts, "input.gain", -6.0f);
    // 3 x 256 + 17 = 785 samples, beyond the prepared 256: three full pieces and a 17-sample tail.
    const int longBlock = blockSize * 3 + 17;
    auto buffer = makeSine (2, longBlock, 0.5f, 440.0, sampleRate);
    const auto input = buffer;
    process (buffer);

    const auto gain = juce::Decibels::decibelsToGain (-6.0f);
    // Every sample, the tail included, must equal the input times -6 dB (about 0.501).
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < longBlock; ++i)
            ASSERT_NEAR (buffer.getSample (channel, i), input.getSample (channel, i) * gain, 1.0e-6f) << i;
}

TEST_F (BlockFrameTest, EmptyBlocksDoNothing)
{
    makeTransparent (processor.apvts);
    // A block of zero samples and one of zero channels both go through; the meters must stay at
    // their prepared zero.
    juce::AudioBuffer<float> empty (2, 0);
    process (empty);
    juce::AudioBuffer<float> noChannels (0, blockSize);
    process (noChannels);
    EXPECT_EQ (processor.getChain().inputLevelL.load(), 0.0f);
    EXPECT_EQ (processor.getChain().outputLevelL.load(), 0.0f);
}
