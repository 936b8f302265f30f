#include "dsp/DualVoiceDSP.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;

DualVoiceDSP::Settings steadySettings()
{
    DualVoiceDSP::Settings settings;
    settings.drift = 0.0f; // no level drift: both sides carry the plain delayed copy
    return settings;
}

juce::AudioBuffer<float> impulse (int length, float left, float right)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, 0, left);
    buffer.setSample (1, 0, right);
    return buffer;
}
} // namespace

TEST (DualVoiceDSP, DelayInSamplesFollowsTheDepthOfZ)
{
    DualVoiceDSP dual;
    dual.prepare (sampleRate);
    ASSERT_EQ (dual.delayLineL.size(), 2400u);

    DualVoiceDSP::Settings settings;
    EXPECT_EQ (dual.delayInSamples (DualVoiceDSP::effectiveDelayMs (settings, { 0.5f, 0.5f, 0.5f })), 288);

    settings.delayMs = 30.0f; // 51 ms at Z 1: beyond the line, held to 2399
    EXPECT_EQ (dual.delayInSamples (DualVoiceDSP::effectiveDelayMs (settings, { 0.5f, 0.5f, 1.0f })), 2399);

    settings.delayMs = 10.0f; // 3 ms at Z 0
    EXPECT_EQ (dual.delayInSamples (DualVoiceDSP::effectiveDelayMs (settings, { 0.5f, 0.5f, 0.0f })), 144);

    settings.delayMs = 0.0f;
    EXPECT_EQ (dual.delayInSamples (DualVoiceDSP::effectiveDelayMs (settings, {})), 1);
}

TEST (DualVoiceDSP, WidthAndDetuneScaleWithTheirCoordinates)
{
    DualVoiceDSP::Settings settings; // width 0.8, detune 8
    EXPECT_FLOAT_EQ (DualVoiceDSP::effectiveWidth (settings, { 0.5f, 0.5f, 0.5f }), 0.8f);
    EXPECT_FLOAT_EQ (DualVoiceDSP::effectiveWidth (settings, { 1.0f, 0.5f, 0.5f }), 1.0f); // 1.36 held to 1
    EXPECT_FLOAT_EQ (DualVoiceDSP::effectiveWidth (settings, { 0.0f, 0.5f, 0.5f }), 0.24f);
    EXPECT_FLOAT_EQ (DualVoiceDSP::effectiveDetune (settings, { 0.5f, 0.35f, 0.5f }), 6.32f);
}

TEST (DualVoiceDSP, OutputIsTheMonoSumDelayed)
{
    DualVoiceDSP dual;
    dual.prepare (sampleRate);
    juce::AudioBuffer<float> output (2, 480);

    auto input = impulse (480, 0.6f, 0.2f);
    dual.process (input, 480, output, steadySettings(), {});

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 480; ++i)
            ASSERT_FLOAT_EQ (output.getSample (channel, i), i == 288 ? 0.4f : 0.0f) << channel << " " << i;
}

TEST (DualVoiceDSP, CancellingChannelsLeaveTheDoublerSilent)
{
    DualVoiceDSP dual;
    dual.prepare (sampleRate);
    juce::AudioBuffer<float> output (2, 480);

    juce::AudioBuffer<float> input (2, 480);
    for (int i = 0; i < 480; ++i)
    {
        const auto x = std::sin (0.05f * static_cast<float> (i));
        input.setSample (0, i, x);
        input.setSample (1, i, -x);
    }
    DualVoiceDSP::Settings drifting;
    drifting.drift = 1.0f;
    for (int block = 0; block < 3; ++block)
        dual.process (input, 480, output, drifting, { 1.0f, 1.0f, 0.5f });

    EXPECT_EQ (output.getMagnitude (0, 0, 480), 0.0f);
    EXPECT_EQ (output.getMagnitude (1, 0, 480), 0.0f);
}

TEST (DualVoiceDSP, DriftMakesTheSidesDifferAndWidthSpreadsThem)
{
    juce::AudioBuffer<float> input (1, 4800);
    juce::FloatVectorOperations::fill (input.getWritePointer (0), 0.5f, 4800);
    juce::AudioBuffer<float> output (2, 4800);

    DualVoiceDSP::Settings settings;
    settings.drift = 1.0f;
    settings.width = 0.0f;
    DualVoiceDSP dual;
    dual.prepare (sampleRate);
    dual.process (input, 4800, output, settings, {});
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (output.getSample (0, i), output.getSample (1, i)) << i; // width 0: both sides are mid

    settings.width = 1.0f;
    dual.reset();
    dual.process (input, 4800, output, settings, {});
    // At the last sample, left and right drift at 0.8 and 0.824 Hz from phases 0 and pi;
    // the level swing is at most 0.2 %.
    const auto i = 4799;
    const auto phaseL = 2.0 * 3.141592653589793 * 0.8 * 4800.0 / sampleRate;
    const auto phaseR = 3.141592653589793 + 1.03 * phaseL;
    const auto expectedL = 0.5 * (1.0 + 0.002 * std::sin (phaseL) * std::pow (2.0, 8.0 / 2400.0));
    const auto expectedR = 0.5 * (1.0 + 0.002 * std::sin (phaseR) * std::pow (2.0, -8.0 / 2400.0));
    EXPECT_NEAR (output.getSample (0, i), expectedL, 2e-6);
    EXPECT_NEAR (output.getSample (1, i), expectedR, 2e-6);
    EXPECT_GT (std::abs (output.getSample (0, i) - output.getSample (1, i)), 1e-4f);
}

TEST (DualVoiceDSP, HoldsStillWhileOffAndResetClearsTheLines)
{
    DualVoiceDSP dual;
    dual.prepare (sampleRate);
    juce::AudioBuffer<float> output (2, 100);
    auto input = impulse (100, 1.0f, 1.0f);
    dual.process (input, 100, output, steadySettings(), {});
    const auto writeIndex = dual.writeIndexL;
    const auto phase = dual.driftPhaseL;

    // Off for a while: nothing moves and the output buffer is left alone.
    auto off = steadySettings();
    off.enabled = false;
    output.clear();
    output.setSample (0, 0, 0.123f);
    for (int block = 0; block < 10; ++block)
        dual.process (input, 100, output, off, {});
    EXPECT_EQ (dual.writeIndexL, writeIndex);
    EXPECT_EQ (dual.driftPhaseL, phase);
    EXPECT_EQ (output.getSample (0, 0), 0.123f);

    // On again: the held impulse comes out 288 samples after it went in.
    juce::AudioBuffer<float> silence (2, 300);
    silence.clear();
    juce::AudioBuffer<float> later (2, 300);
    dual.process (silence, 300, later, steadySettings(), {});
    EXPECT_FLOAT_EQ (later.getSample (0, 188), 1.0f);

    dual.reset();
    EXPECT_EQ (dual.writeIndexL, 0);
    EXPECT_EQ (dual.driftPhaseR, juce::MathConstants<float>::pi);
    dual.process (silence, 300, later, steadySettings(), {});
    EXPECT_EQ (later.getMagnitude (0, 300), 0.0f);
}
