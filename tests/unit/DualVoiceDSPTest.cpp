#include "dsp/DualVoiceDSP.h"
#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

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

namespace
{
/** The doubler one sample at a time, on its own lines and phases (the drift sine taken by the
    same four-lane function the engine uses): checks the block-wise reads and writes. */
void processOneSampleAtATime (DualVoiceDSP& e, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numSamples, const DualVoiceDSP::Settings& settings, const DualVoiceDSP::Coordinates& coordinates)
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    const auto detune = DualVoiceDSP::effectiveDetune (settings, coordinates);
    const auto width = DualVoiceDSP::effectiveWidth (settings, coordinates);
    const auto d = e.delayInSamples (DualVoiceDSP::effectiveDelayMs (settings, coordinates));
    const auto increment = twoPi * 0.8f / static_cast<float> (e.sampleRate);
    const auto rL = std::pow (2.0f, detune / 2400.0f), rR = std::pow (2.0f, -detune / 2400.0f);
    const auto depth = 0.002f * settings.drift;
    const auto sine = [] (float phase)
    { return veltrane::simd::lane0 (veltrane::fastmath::sin (veltrane::simd::Float4::broadcast (phase))); };
    const auto length = static_cast<int> (e.delayLineL.size());

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = input.getNumChannels() > 1 ? (input.getSample (0, i) + input.getSample (1, i)) / 2.0f : input.getSample (0, i);
        for (auto* phase : { &e.driftPhaseL, &e.driftPhaseR })
        {
            *phase += phase == &e.driftPhaseL ? increment : 1.03f * increment;
            while (*phase >= twoPi)
                *phase -= twoPi;
        }
        e.delayLineL[static_cast<std::size_t> (e.writeIndexL)] = x;
        e.delayLineR[static_cast<std::size_t> (e.writeIndexR)] = x;
        const auto yL = e.delayLineL[static_cast<std::size_t> ((e.writeIndexL - d + length) % length)] * (1.0f + depth * sine (e.driftPhaseL) * rL);
        const auto yR = e.delayLineR[static_cast<std::size_t> ((e.writeIndexR - d + length) % length)] * (1.0f + depth * sine (e.driftPhaseR) * rR);
        const auto mid = (yL + yR) / 2.0f;
        const auto side = (yL - yR) / 2.0f * width;
        output.setSample (0, i, mid + side);
        output.setSample (1, i, mid - side);
        e.writeIndexL = (e.writeIndexL + 1) % length;
        e.writeIndexR = (e.writeIndexR + 1) % length;
    }
}
} // namespace

TEST (DualVoiceDSP, BlockWiseProcessingComputesWhatOneSampleAtATimeComputes)
{
    // The shortest delay, a usual one and the longest (one sample short of the line), from a
    // stereo and a mono input, in blocks of awkward sizes.
    constexpr int blockSizes[] { 1, 3, 4, 5, 17, 64, 255, 256, 257, 511, 512, 1000 };
    for (const auto delayMs : { 0.0f, 6.0f, 30.0f })
        for (const auto channels : { 1, 2 })
        {
            DualVoiceDSP blockWise, reference;
            blockWise.prepare (sampleRate);
            reference.prepare (sampleRate);
            DualVoiceDSP::Settings settings;
            settings.delayMs = delayMs;
            settings.drift = 1.0f;
            settings.detuneCents = 50.0f;
            const DualVoiceDSP::Coordinates coordinates { 0.5f, 0.5f, 1.0f };

            constexpr int total = 48000;
            juce::AudioBuffer<float> input (channels, total), expected (2, total), output (2, total);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < total; ++i)
                    input.setSample (c, i, std::sin (0.01f * static_cast<float> ((c + 1) * i)) * 0.5f);

            processOneSampleAtATime (reference, input, expected, total, settings, coordinates);
            for (int start = 0, b = 0; start < total; ++b)
            {
                const auto n = std::min (blockSizes[b % 12], total - start);
                const juce::AudioBuffer<float> in (const_cast<float* const*> (input.getArrayOfReadPointers()), channels, start, n);
                juce::AudioBuffer<float> out (output.getArrayOfWritePointers(), 2, start, n);
                blockWise.process (in, n, out, settings, coordinates);
                start += n;
            }

            int mismatches = 0;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < total; ++i)
                    mismatches += output.getSample (c, i) != expected.getSample (c, i);
            EXPECT_EQ (mismatches, 0) << delayMs << " ms, " << channels << " input channels";
            EXPECT_EQ (blockWise.writeIndexR, reference.writeIndexR);
            EXPECT_EQ (blockWise.driftPhaseR, reference.driftPhaseR);
            EXPECT_EQ (blockWise.delayLineL, reference.delayLineL);
        }
}
