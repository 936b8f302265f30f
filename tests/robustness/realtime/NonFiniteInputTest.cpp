// A NaN or an infinity in the input must not poison the feedback paths (delay, reverb, filters,
// envelopes) for the rest of the session. Such samples count as silence: a processor fed them
// renders bit for bit what a processor fed zeros in their place renders, and finite input is
// left exactly as it was.

#include "RealtimeChecks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace veltrane::test;

namespace
{
constexpr int blockSize = 256;
constexpr int numBlocks = 400; // about 2.3 s at 44.1 kHz: long enough for every tail to come back

struct Injection
{
    int block, start, length;
    int channelMask; // bit 0 left, bit 1 right
    float value;
};

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

const Injection injections[] {
    { 3, 17, 1, 1, nan }, // one NaN on the left
    { 10, 0, blockSize, 3, inf }, // a whole block of +inf
    { 20, 100, 40, 2, -inf }, // -inf on the right only
    { 30, 5, 32, 3, nan }, // a NaN run on both sides
    { 31, 0, 1, 1, std::numeric_limits<float>::signaling_NaN() },
    { 40, 255, 1, 3, -nan }, // at the very end of a block
};

struct Setting
{
    const char* name;
    int program; // -1: defaults
    bool limiter;
};

const Setting settings[] {
    { "defaults (every module on)", -1, false },
    { "defaults with the limiter", -1, true },
    { "005 Infinite Freeze (reverb held)", 4, false },
    { "008 Shimmer Cathedral", 7, false },
    { "014 Sunrise Lead (delay feedback)", 13, false },
};

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < 2; ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * static_cast<std::size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}

void configure (VeltraneProcessor& processor, const Setting& setting)
{
    if (setting.program >= 0)
        processor.setCurrentProgram (setting.program);
    setPlainValue (processor, veltrane::index (veltrane::Param::outputLimiter), setting.limiter ? 1.0f : 0.0f);
    processor.prepareToPlay (44100.0, blockSize);
}
} // namespace

TEST (NonFiniteInput, CountsAsSilenceAndNeverPoisonsTheFeedbackPaths)
{
    const Stimulus stimulus (44100.0);

    for (const auto& setting : settings)
    {
        VeltraneProcessor poisoned, reference;
        configure (poisoned, setting);
        configure (reference, setting);

        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        std::size_t positionA = 0, positionB = 0;
        int differingBlocks = 0, nonFiniteBlocks = 0, injected = 0;
        RunTally tally;

        for (int block = 0; block < numBlocks; ++block)
        {
            stimulus.fill (a, blockSize, positionA);
            stimulus.fill (b, blockSize, positionB);

            for (const auto& injection : injections)
            {
                if (injection.block != block)
                    continue;
                for (int channel = 0; channel < 2; ++channel)
                    if ((injection.channelMask & (1 << channel)) != 0)
                        for (int i = injection.start; i < injection.start + injection.length; ++i)
                        {
                            a.setSample (channel, i, injection.value);
                            b.setSample (channel, i, 0.0f);
                            ++injected;
                        }
            }

            processGuarded (poisoned, a, tally, outputBoundFor (poisoned), [&]
                            { return std::string (setting.name) + ", block " + std::to_string (block); });
            juce::MidiBuffer midi;
            reference.processBlock (b, midi);

            differingBlocks += sameBits (a, b) ? 0 : 1;
            OutputTally output;
            output.scan (a, blockSize, outputBoundFor (poisoned));
            nonFiniteBlocks += output.nan + output.infinite > 0 ? 1 : 0;
        }

        EXPECT_GT (injected, 0);
        EXPECT_EQ (differingBlocks, 0) << setting.name;
        EXPECT_EQ (nonFiniteBlocks, 0) << setting.name;
        EXPECT_TRUE (tally.clean()) << setting.name << ": " << tally.summary();
    }
}

TEST (NonFiniteInput, ExtremeFiniteSamplesPassTheInputStageUnchanged)
{
    // Huge and tiny finite samples are input, not faults. With every module off, unity dry and
    // no gain anywhere, the chain passes identical channels through unchanged, so the output
    // shows exactly what the input stage let through.
    VeltraneProcessor processor;
    for (const auto& [id, value] : std::initializer_list<std::pair<veltrane::Param, float>> {
             { veltrane::Param::filterEnabled, 0.0f }, { veltrane::Param::harmonyEnabled, 0.0f }, { veltrane::Param::dualEnabled, 0.0f }, { veltrane::Param::delayEnabled, 0.0f }, { veltrane::Param::spaceEnabled, 0.0f }, { veltrane::Param::eqEnabled, 0.0f }, { veltrane::Param::dynamicsEnabled, 0.0f }, { veltrane::Param::motionEnabled, 0.0f }, { veltrane::Param::masterEnabled, 0.0f }, { veltrane::Param::mixKillDry, 0.0f }, { veltrane::Param::mixDry, 1.0f }, { veltrane::Param::mixWet, 0.0f }, { veltrane::Param::dryX, 0.5f }, { veltrane::Param::dryY, 0.5f }, { veltrane::Param::outputGain, 0.0f } })
        setPlainValue (processor, veltrane::index (id), value);
    processor.prepareToPlay (48000.0, 8);

    const float finiteExtremes[] { 1.0e37f, -1.0e37f, std::numeric_limits<float>::min(), 1.0e30f, -1.0e-30f, 0.5f, 0.0f, -0.0f };
    juce::AudioBuffer<float> io (2, 8);
    for (int i = 0; i < 8; ++i)
    {
        io.setSample (0, i, finiteExtremes[i]);
        io.setSample (1, i, finiteExtremes[i]);
    }
    juce::MidiBuffer midi;
    processor.processBlock (io, midi);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (io.getSample (0, i), finiteExtremes[i]) << "sample " << i;
}
