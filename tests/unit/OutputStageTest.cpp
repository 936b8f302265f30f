#include "dsp/OutputStage.h"
#include "WetBusRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using veltrane::Param;

namespace
{
std::vector<float> held (int count, float value) { return std::vector<float> (static_cast<std::size_t> (count), value); }
} // namespace

TEST (OutputStage, GainAppliesFromTheFirstSample)
{
    for (const auto& [db, factor] : { std::pair { -3.2f, 0.69183097f }, std::pair { -24.0f, 0.06309573f }, std::pair { 6.0f, 1.9952623f } })
    {
        wetbus::ProcessorRig rig (48000.0, 256);
        rig.passDryThrough();
        rig.set (Param::outputGain, db);
        const auto out = rig.render (held (256, 0.4f));
        EXPECT_NEAR (out.getSample (0, 0), 0.4f * factor, 1e-6f);
        EXPECT_NEAR (out.getSample (1, 255), 0.4f * factor, 1e-6f);
    }
}

TEST (OutputStage, LimiterKeepsPlus12DbWithinFullScale)
{
    wetbus::ProcessorRig rig (48000.0, 512);
    rig.passDryThrough();
    rig.set (Param::outputGain, 12.0f);
    const auto input = wetbus::sine (48000, 440.0, 48000.0, 1.0f);

    EXPECT_GT (rig.render (input).getMagnitude (0, 48000), 3.9f); // unlimited: 1 x 3.98

    // Switched on while the music plays, the limiter crossfades in over 20 ms (960 samples).
    rig.set (Param::outputLimiter, 1.0f);
    const auto limited = rig.render (input);
    EXPECT_LE (limited.getMagnitude (0, 960, 48000 - 960), 1.0f);
    EXPECT_LE (limited.getMagnitude (1, 960, 48000 - 960), 1.0f);
    EXPECT_GT (limited.getMagnitude (0, 24000, 24000), 0.9f); // limited, not silenced
}

TEST (OutputStage, SilentRightChannelIsReplacedByTheLeft)
{
    struct Case
    {
        float left, right;
        bool repaired;
    };
    for (const auto& c : { Case { 0.5f, 0.0f, true },
                           Case { 0.5f, 0.0004f, true }, // more than 60 dB down
                           Case { 0.5f, 0.0005f, false }, // exactly 0.001 x the left
                           Case { 0.00001f, 0.0f, false } }) // the left is not live either
    {
        juce::AudioBuffer<float> buffer (2, 64);
        for (int i = 0; i < 64; ++i)
        {
            buffer.setSample (0, i, i % 2 == 0 ? c.left : -c.left);
            buffer.setSample (1, i, c.right);
        }
        veltrane::repairSilentRightChannel (buffer, 64);
        EXPECT_EQ (buffer.getSample (1, 1), c.repaired ? -c.left : c.right) << c.left << " / " << c.right;
    }

    // Through the chain: the width of 1.2 maps (L, L / 11) to (12 L / 11, 0), which the
    // repair then fills from the left.
    wetbus::ProcessorRig rig (48000.0, 256);
    rig.passDryThrough();
    const auto out = rig.render (held (256, 0.55f), held (256, 0.05f));
    EXPECT_NEAR (out.getSample (0, 100), 0.6f, 1e-6f);
    EXPECT_EQ (out.getSample (1, 100), out.getSample (0, 100));
}

TEST (OutputStage, MetersSmoothTheBlockPeaks)
{
    constexpr int block = 480;
    wetbus::ProcessorRig rig (48000.0, block);
    rig.passDryThrough();

    // Peak 0.8 in every block: the meter shows 0.8 x (1 - 0.7^k) after k blocks.
    std::vector<float> signal (block);
    for (int i = 0; i < block; ++i)
        signal[static_cast<std::size_t> (i)] = 0.8f * static_cast<float> (std::sin (2.0 * wetbus::pi * i / 8.0));
    for (int k = 1; k <= 6; ++k)
    {
        rig.render (signal);
        const auto expected = 0.8f * (1.0f - std::pow (0.7f, static_cast<float> (k)));
        EXPECT_NEAR (rig.processor.getChain().outputLevelL.load(), expected, 1e-5f) << "block " << k;
        EXPECT_NEAR (rig.processor.getChain().outputLevelR.load(), expected, 1e-5f);
    }

    // A mono buffer shows its one channel on both meters.
    juce::AudioBuffer<float> mono (1, block);
    mono.copyFrom (0, 0, signal.data(), block);
    juce::MidiBuffer midi;
    rig.processor.processBlock (mono, midi);
    EXPECT_EQ (rig.processor.getChain().outputLevelL.load(), rig.processor.getChain().outputLevelR.load());
}

TEST (OutputStage, ScopeReceivesTheDecimatedOutputMid)
{
    wetbus::ProcessorRig rig (48000.0, 480);
    rig.passDryThrough();
    rig.set (Param::outputGain, -6.0f);
    rig.render (held (480, 0.5f), held (480, 0.1f));

    std::vector<float> scope (512);
    ASSERT_EQ (rig.processor.getChain().getScopeRing().readNew (scope.data(), 512), 120); // 480 / 4 at 48 kHz
    const auto gain = juce::Decibels::decibelsToGain (-6.0f);
    EXPECT_NEAR (scope[0], 0.3f * gain, 1e-6f); // the width leaves the mid alone
    EXPECT_NEAR (scope[119], 0.3f * gain, 1e-6f);
}
