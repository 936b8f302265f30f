#include "WetBusRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using veltrane::Param;

namespace
{
struct FixedTempo : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm > 0.0)
            info.setBpm (bpm);
        return info;
    }

    double bpm = 120.0;
};

int firstNonZeroAfter (const juce::AudioBuffer<float>& buffer, int channel, int from)
{
    for (int i = from; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample (channel, i) != 0.0f)
            return i;
    return -1;
}

/** Only the dry send feeds the wet bus (first-half voices are idle), so the wet stages see
    1.4 x the input; the dry signal itself is muted. */
void wetOnly (wetbus::ProcessorRig& rig)
{
    rig.passDryThrough();
    rig.set (Param::mixKillDry, 1.0f);
    rig.set (Param::mixWet, 1.0f);
    rig.set (Param::dryZ, 0.0f);
}

double rms (const juce::AudioBuffer<float>& buffer, int begin, int end)
{
    double sum = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = begin; i < end; ++i)
            sum += static_cast<double> (buffer.getSample (c, i)) * static_cast<double> (buffer.getSample (c, i));
    return std::sqrt (sum / (buffer.getNumChannels() * (end - begin)));
}
} // namespace

TEST (WetBusStages, DelayFollowsTheHostTempoWhenSynced)
{
    constexpr int block = 512, total = 20000;
    for (const auto& [bpm, expectedOffset] : { std::pair { 120.0, 18000 }, std::pair { 0.0, 9600 } })
    {
        wetbus::ProcessorRig rig (48000.0, block);
        FixedTempo tempo;
        tempo.bpm = bpm; // 0: the play head reports no tempo
        rig.processor.setPlayHead (&tempo);
        wetOnly (rig);
        rig.set (Param::delayEnabled, 1.0f);
        rig.set (Param::delaySync, 1.0f);
        rig.set (Param::delayDivision, 4.0f); // 1/8D: 375 ms at 120 BPM
        rig.set (Param::delayTime, 200.0f); // the free time
        rig.set (Param::delayFeedback, 0.0f);
        rig.set (Param::delayZ, 0.5f);
        rig.set (Param::delayTone, 1.0f);

        std::vector<float> impulse (total);
        impulse[0] = 0.5f;
        const auto out = rig.render (impulse);
        EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.7f); // 1.4 x the input, no echo yet
        EXPECT_EQ (firstNonZeroAfter (out, 0, 1), expectedOffset);
        rig.processor.setPlayHead (nullptr);
    }
}

TEST (WetBusStages, DisabledStagesLeaveTheWetBusUntouched)
{
    wetbus::ProcessorRig rig (48000.0, 256);
    wetOnly (rig);
    rig.set (Param::delayFeedback, 0.9f); // would be heard if the delay ran
    rig.set (Param::spaceFreeze, 1.0f);
    const auto input = wetbus::sine (2048, 300.0, 48000.0, 0.5f);
    const auto out = rig.render (input);
    for (int i = 0; i < 2048; i += 97)
        EXPECT_FLOAT_EQ (out.getSample (0, i), 1.4f * input[static_cast<std::size_t> (i)]);
}

namespace
{
struct ExtremeCase
{
    const char* name;
    bool freeze;
};

class ExtremeSettings : public testing::TestWithParam<ExtremeCase>
{
};
} // namespace

TEST_P (ExtremeSettings, RenderStaysFiniteAndBounded)
{
    // The far ends of what the factory sounds use: feedback at its 0.92 limit in ping-pong, the
    // longest decay and largest room, full shimmer and modulation, every EQ band at +12 dB,
    // no saturation, no limiter. Three seconds of noise, then six of silence.
    constexpr double rate = 48000.0;
    constexpr int block = 512, input = 3 * 48000, total = 9 * 48000;
    wetbus::ProcessorRig rig (rate, block);
    wetOnly (rig);
    rig.set (Param::mixKillDry, 0.0f);
    rig.set (Param::mixDry, 0.75f);
    rig.set (Param::mixWet, 0.8f);

    rig.set (Param::delayEnabled, 1.0f);
    rig.set (Param::delayTime, 297.0f);
    rig.set (Param::delayFeedback, 0.95f);
    rig.set (Param::delayZ, 1.0f);
    rig.set (Param::delayPingPong, 1.0f);
    rig.set (Param::delayTone, 1.0f);
    rig.set (Param::delayY, 1.0f);

    rig.set (Param::spaceEnabled, 1.0f);
    rig.set (Param::spaceDecay, 20.0f);
    rig.set (Param::spaceSize, 1.0f);
    rig.set (Param::spaceDiffusion, 1.0f);
    rig.set (Param::spaceShimmer, 1.0f);
    rig.set (Param::spaceModDepth, 1.0f);
    rig.set (Param::shimmerZ, 1.0f);
    rig.set (Param::coreZ, 1.0f);
    rig.set (Param::coreY, 1.0f);
    rig.set (Param::spaceFreeze, 0.0f);

    rig.set (Param::eqEnabled, 1.0f);
    for (auto band : { Param::eqLowGain, Param::eqMidGain, Param::eqHighGain })
        rig.set (band, 12.0f);

    rig.set (Param::masterEnabled, 1.0f);
    rig.set (Param::masterStyle, 0.0f);

    juce::Random random (1234);
    std::vector<float> noise (total);
    for (int i = 0; i < input; ++i)
        noise[static_cast<std::size_t> (i)] = random.nextFloat() - 0.5f;

    // A freeze holds what the reverb holds when it is switched on, and takes nothing new: it
    // goes on as the noise ends.
    juce::AudioBuffer<float> out (2, total);
    const auto played = rig.render (std::vector<float> (noise.begin(), noise.begin() + input));
    rig.set (Param::spaceFreeze, GetParam().freeze ? 1.0f : 0.0f);
    const auto after = rig.render (std::vector<float> (static_cast<std::size_t> (total - input), 0.0f));
    for (int c = 0; c < 2; ++c)
    {
        out.copyFrom (c, 0, played, c, 0, input);
        out.copyFrom (c, input, after, c, 0, total - input);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (c, i))) << "channel " << c << " sample " << i;

    // Every loop gain stays below 1 (delay 0.92 through a unity-gain low-pass, combs at most
    // 0.998, exactly 1 frozen): the tail never rises above what the input built up, and it
    // decays unless frozen.
    // Frozen, the held sound's peaks may meet in other phases than while it played (and the
    // shimmer keeps adding to it), but within 2 dB.
    const auto peakWhilePlaying = out.getMagnitude (0, input);
    EXPECT_LE (out.getMagnitude (input, total - input), (GetParam().freeze ? 1.26f : 1.0f) * peakWhilePlaying);
    EXPECT_LT (peakWhilePlaying, 32.0f); // +12 dB in every band, yet far from running away

    const auto afterInput = rms (out, input, input + 96000);
    const auto atEnd = rms (out, total - 96000, total);
    EXPECT_GT (afterInput, 0.1);
    if (GetParam().freeze)
    {
        EXPECT_NEAR (atEnd / afterInput, 1.0, 0.06); // held, within half a decibel
    }
    else
    {
        EXPECT_LT (atEnd, 0.5 * afterInput);
    }
}

INSTANTIATE_TEST_SUITE_P (FactoryExtremes,
                          ExtremeSettings,
                          testing::Values (ExtremeCase { "long decay", false }, ExtremeCase { "freeze", true }));

TEST (SpaceReturn, MixSpaceIsTheReverbsReturnLevelWithTheBusItHeardFillingTheRest)
{
    // The reverb alone on the wet bus, a noise burst, then its tail: the tail's level against
    // the one at the default 0.65, and the bus while the burst plays.
    constexpr double rate = 48000.0;
    constexpr int input = 24000, total = 96000;
    const auto render = [&] (float space, bool reverbOn)
    {
        wetbus::ProcessorRig rig (rate, 512);
        wetOnly (rig);
        rig.set (Param::spaceEnabled, reverbOn ? 1.0f : 0.0f);
        rig.set (Param::mixSpace, space);
        juce::Random random (5);
        std::vector<float> noise (static_cast<std::size_t> (total), 0.0f);
        for (int i = 0; i < input; ++i)
            noise[static_cast<std::size_t> (i)] = random.nextFloat() - 0.5f;
        return rig.render (noise);
    };
    const auto tailLevel = [&] (float space)
    { return rms (render (space, true), input, total); };

    // The tail is the reverb alone: g x its level, g = SPACE / 0.65.
    const auto unity = tailLevel (0.65f);
    ASSERT_GT (unity, 1.0e-4);
    for (const auto& [space, expectedDb] : { std::pair { 1.0f, 20.0 * std::log10 (1.0 / 0.65) }, std::pair { 0.325f, -6.0206 } })
        EXPECT_NEAR (20.0 * std::log10 (tailLevel (space) / unity), expectedDb, 0.05) << space;
    EXPECT_LT (tailLevel (0.0f), 1.0e-6 * unity);

    // At 0 the bus passes as if the reverb were off: less SPACE, less reverb, not quieter voices.
    const auto none = render (0.0f, true), off = render (0.65f, false);
    double largest = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input; ++i)
            largest = std::max (largest, static_cast<double> (std::abs (none.getSample (c, i) - off.getSample (c, i))));
    EXPECT_LT (largest, 1.0e-6);
}
