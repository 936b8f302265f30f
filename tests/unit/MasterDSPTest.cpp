#include "dsp/MasterDSP.h"
#include "WetBusRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::AudioBuffer<float> heldBuffer (float left, float right, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        buffer.setSample (0, i, left);
        buffer.setSample (1, i, right);
    }
    return buffer;
}

struct CurveCase
{
    int style;
    float saturate, input, expected;
};

class SaturationCurves : public testing::TestWithParam<CurveCase>
{
};
} // namespace

TEST_P (SaturationCurves, KnownSamplesMapToTheStyleCurve)
{
    const auto& c = GetParam();
    MasterDSP master;
    master.prepare (48000.0);

    auto buffer = heldBuffer (c.input, -c.input, 4);
    master.processMaster (buffer, 4, c.saturate, 0.0f, c.style);
    EXPECT_NEAR (buffer.getSample (0, 3), c.expected, 1e-6f);
    EXPECT_NEAR (buffer.getSample (1, 3), -c.expected, 1e-6f); // every curve is odd
}

INSTANTIATE_TEST_SUITE_P (
    FiveStyles,
    SaturationCurves,
    testing::Values (CurveCase { MasterDSP::softTube, 1.0f, 1.0f, 0.24983232f }, // tanh(4) / 4
                     CurveCase { MasterDSP::tape, 1.0f, 0.5f, 0.6666667f }, // 1 - 1/3
                     CurveCase { MasterDSP::tape, 1.0f, 1.0f, -0.6666667f }, // 2 - 8/3: folds back
                     CurveCase { MasterDSP::tape, 0.5f, 0.2f, 0.291f }, // 0.3 - 0.027 / 3
                     CurveCase { MasterDSP::wideCinema, 1.0f, 0.4f, 0.30463766f }, // tanh(1) / 2.5
                     CurveCase { MasterDSP::vintagePedal, 0.5f, 0.5f, 0.38079708f }, // tanh(1) / 2
                     CurveCase { MasterDSP::clean, 1.0f, 0.9f, 0.9f },
                     CurveCase { MasterDSP::softTube, 0.001f, 1.0f, 1.0f })); // no drive, no shaping

TEST (MasterDSP, GlueGainFollowsTheHeldChannelZeroLevel)
{
    struct Case
    {
        float glue, level, expectedGain;
    };
    for (const auto& c : { Case { 1.0f, 0.5f, 0.57434918f }, // 4^-0.4
                           Case { 0.5f, 0.5f, 0.75785828f }, // 4^-0.2
                           Case { 1.0f, 0.1f, 1.0f }, // below the 0.125 threshold
                           Case { 0.0f, 0.5f, 1.0f } })
    {
        MasterDSP master;
        master.prepare (48000.0);
        auto buffer = heldBuffer (c.level, 0.2f, 64);
        master.processMaster (buffer, 64, 0.0f, c.glue, MasterDSP::clean);
        // A held level does not exceed the envelope it set, so on every other sample the
        // envelope releases by one step (x 0.99958) and the next sample attacks again.
        EXPECT_NEAR (buffer.getSample (0, 62), c.level * c.expectedGain, 1e-6f);
        EXPECT_NEAR (buffer.getSample (1, 62), 0.2f * c.expectedGain, 1e-6f); // same gain on every channel
        EXPECT_NEAR (buffer.getSample (0, 63), c.level * c.expectedGain, 1e-4f);
    }

    // Release, 50 ms: after the level drops from 0.5 to 0.1 the envelope falls as 0.5 r^k with
    // r = exp(-1 / 2400) at 48 kHz (one step already taken on the last loud sample).
    MasterDSP master;
    master.prepare (48000.0);
    auto loud = heldBuffer (0.5f, 0.5f, 10);
    master.processMaster (loud, 10, 0.0f, 1.0f, MasterDSP::clean);
    auto quiet = heldBuffer (0.1f, 0.1f, 2400);
    master.processMaster (quiet, 2400, 0.0f, 1.0f, MasterDSP::clean);
    const auto envelope = 0.5f * std::exp (-2401.0f / 2400.0f); // about 0.5 / e
    EXPECT_NEAR (quiet.getSample (0, 2399), 0.1f * std::pow (8.0f * envelope, -0.4f), 1e-5f);
}

TEST (MasterDSP, WidthScalesTheSideSignal)
{
    EXPECT_FLOAT_EQ (MasterDSP::widthFactor (0.5f, 1.0f, veltrane::MotionTarget::filter, 0.9f), 1.2f); // defaults: side + 20 %
    EXPECT_FLOAT_EQ (MasterDSP::widthFactor (0.5f, 1.0f, veltrane::MotionTarget::width, 0.5f), 1.2f * 1.15f); // motion on "Width"

    for (const auto wf : { 0.0f, 1.2f })
    {
        auto buffer = heldBuffer (0.6f, 0.2f, 8);
        MasterDSP::applyWidth (buffer, 8, wf);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 7), 0.4f + 0.2f * wf);
        EXPECT_FLOAT_EQ (buffer.getSample (1, 7), 0.4f - 0.2f * wf); // wf 0: both (L + R) / 2
    }
}

TEST (MasterDSP, MixPansTiltsAndScalesTheDryPart)
{
    constexpr double rate = 48000.0;
    constexpr int total = 4800;
    const auto dry = wetbus::sine (total, 12000.0, rate, 0.5f);

    auto mixed = [&] (MasterDSP::MixSettings settings, float wetLevel)
    {
        MasterDSP master;
        juce::AudioBuffer<float> main (2, total), wet (2, total);
        main.copyFrom (0, 0, dry.data(), total);
        main.copyFrom (1, 0, dry.data(), total);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (wet.getWritePointer (c), wetLevel, total);
        master.mix (main, wet, total, settings);
        return main;
    };
    auto level = [&] (const juce::AudioBuffer<float>& b, int channel)
    {
        return wetbus::amplitudeAt (b.getReadPointer (channel, 2400), 2400, 12000.0, rate) / 0.5;
    };

    // Dry muted, wet at 1: the output is the wet bus.
    auto out = mixed ({ 1.0f, 0.0f, 0.5f, 0.5f }, 0.3f);
    EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.3f);

    // Dry at 1, centred, no tilt, wet 0: unchanged.
    out = mixed ({ 0.0f, 1.0f, 0.5f, 0.5f }, 0.3f);
    EXPECT_FLOAT_EQ (out.getSample (0, 100), dry[100]);
    EXPECT_FLOAT_EQ (out.getSample (1, 100), dry[100]);

    // Pan fully right: the left side is silent.
    out = mixed ({ 0.0f, 1.0f, 1.0f, 0.5f }, 0.0f);
    EXPECT_EQ (out.getMagnitude (0, 0, total), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (1, 100), dry[100]);

    // Tilt at 12 kHz (a quarter of 48 kHz): the one-pole low-pass 0.15 / (1 - 0.85 z^-1) has
    // gain 0.15 / |1 + 0.85 j| = 0.1143 there; the bright side 2 - H gives |1.9129 + 0.0740 j|.
    EXPECT_NEAR (level (mixed ({ 0.0f, 1.0f, 0.5f, 1.0f }, 0.0f), 0), 0.1143, 0.001);
    EXPECT_NEAR (level (mixed ({ 0.0f, 1.0f, 0.5f, 0.0f }, 0.0f), 1), 1.9144, 0.001);
}
