#include "dsp/DualVoiceDSP.h"
#include "PitchAndLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;

DualVoiceDSP::Settings steadySettings()
{
    DualVoiceDSP::Settings settings;
    settings.drift = 0.0f; // no level drift and no detune: both sides carry the plain delayed copy
    settings.detuneCents = 0.0f;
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
    ASSERT_EQ (dual.historyLength, 2400); // 50 ms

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
    // the level swing is at most 0.2 %, shaped by a parabola that meets the sine at each
    // quarter turn.
    const auto i = 4799;
    const auto phaseL = 2.0 * 3.141592653589793 * 0.8 * 4800.0 / sampleRate;
    const auto phaseR = 3.141592653589793 + 1.03 * phaseL;
    // A steady input comes through the detune unchanged, so only the drift moves it.
    const auto swing = [] (double phase)
    {
        const auto x = 1.0 - std::fmod (phase, 2.0 * 3.141592653589793) / 3.141592653589793;
        return 4.0 * x * (1.0 - std::abs (x));
    };
    const auto expectedL = 0.5 * (1.0 + 0.002 * swing (phaseL));
    const auto expectedR = 0.5 * (1.0 + 0.002 * swing (phaseR));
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
    const auto writeIndex = dual.writeIndex;
    const auto clock = dual.driftClock;

    // Off for a while: nothing moves and the output buffer is left alone.
    auto off = steadySettings();
    off.enabled = false;
    output.clear();
    output.setSample (0, 0, 0.123f);
    for (int block = 0; block < 10; ++block)
        dual.process (input, 100, output, off, {});
    EXPECT_EQ (dual.writeIndex, writeIndex);
    EXPECT_EQ (dual.driftClock, clock);
    EXPECT_EQ (output.getSample (0, 0), 0.123f);

    // On again: the held impulse comes out 288 samples after it went in.
    juce::AudioBuffer<float> silence (2, 300);
    silence.clear();
    juce::AudioBuffer<float> later (2, 300);
    dual.process (silence, 300, later, steadySettings(), {});
    EXPECT_FLOAT_EQ (later.getSample (0, 188), 1.0f);

    dual.reset();
    EXPECT_EQ (dual.writeIndex, 0);
    EXPECT_EQ (dual.driftClock, 0u);
    dual.process (silence, 300, later, steadySettings(), {});
    EXPECT_EQ (later.getMagnitude (0, 300), 0.0f);
}

namespace
{
/** The doubler one sample at a time, on its own line, tap cycle and drift clock: checks the
    block-wise reads, writes, taps and drift. */
void processOneSampleAtATime (DualVoiceDSP& e, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numSamples, const DualVoiceDSP::Settings& settings, const DualVoiceDSP::Coordinates& coordinates)
{
    const auto detune = DualVoiceDSP::effectiveDetune (settings, coordinates);
    const auto width = DualVoiceDSP::effectiveWidth (settings, coordinates);
    const auto d = static_cast<float> (e.delayInSamples (DualVoiceDSP::effectiveDelayMs (settings, coordinates)));
    const auto span = static_cast<float> (DualVoiceDSP::spanMs (detune) * 0.001 * e.sampleRate);
    const auto phaseStep = veltrane::PhaseRamp::stepFor (1.0 / (DualVoiceDSP::cycleSeconds (detune) * e.sampleRate));
    const auto depth = 0.002f * settings.drift;
    const auto length = e.lineLength();
    const auto read = [&] (float delay)
    {
        const auto whole = static_cast<int> (delay);
        const auto fraction = delay - static_cast<float> (whole);
        const auto a = e.line[static_cast<std::size_t> ((e.writeIndex - whole + 2 * length) % length)];
        const auto b = e.line[static_cast<std::size_t> ((e.writeIndex - whole - 1 + 2 * length) % length)];
        return a + fraction * (b - a);
    };
    const auto pitched = [&] (float phase, bool falling)
    {
        const auto sweep = falling ? 1.0f - phase : phase;
        const auto other = sweep >= 0.5f ? sweep - 0.5f : sweep + 0.5f;
        const auto leading = read (d + span * sweep), trailing = read (d + span * other);
        const auto gain = DualVoiceDSP::tapGain (phase);
        return gain == 1.0f ? leading : (gain == 0.0f ? trailing : trailing + gain * (leading - trailing));
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = input.getNumChannels() > 1 ? (input.getSample (0, i) + input.getSample (1, i)) / 2.0f : input.getSample (0, i);
        ++e.driftClock;
        e.line[static_cast<std::size_t> (e.writeIndex)] = x;
        e.line[static_cast<std::size_t> (e.writeIndex + length)] = x;
        const auto phase = e.tapPhase.advance (phaseStep, 1.0f);
        const auto yL = pitched (phase, true) * (1.0f + depth * DualVoiceDSP::driftSwing (e.driftClock, true, e.sampleRate));
        const auto yR = pitched (phase, false) * (1.0f + depth * DualVoiceDSP::driftSwing (e.driftClock, false, e.sampleRate));
        const auto mid = (yL + yR) / 2.0f;
        const auto side = (yL - yR) / 2.0f * width;
        output.setSample (0, i, mid + side);
        output.setSample (1, i, mid - side);
        e.writeIndex = (e.writeIndex + 1) % length;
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
            EXPECT_EQ (blockWise.writeIndex, reference.writeIndex);
            EXPECT_EQ (blockWise.driftClock, reference.driftClock);
            EXPECT_EQ (blockWise.tapPhase.phase, reference.tapPhase.phase);
            EXPECT_EQ (blockWise.line, reference.line);
        }
}

namespace
{
/** The doubler's two sides for a centred input, after a second of settling. */
juce::AudioBuffer<float> doubled (const std::vector<float>& input, const DualVoiceDSP::Settings& settings, const DualVoiceDSP::Coordinates& coordinates)
{
    DualVoiceDSP dual;
    dual.prepare (sampleRate);
    const auto total = static_cast<int> (input.size());
    juce::AudioBuffer<float> in (1, total), out (2, total);
    std::copy (input.begin(), input.end(), in.getWritePointer (0));
    for (int start = 0; start < total; start += 512)
    {
        const auto n = std::min (512, total - start);
        const juce::AudioBuffer<float> block (const_cast<float* const*> (in.getArrayOfReadPointers()), 1, start, n);
        juce::AudioBuffer<float> outBlock (out.getArrayOfWritePointers(), 2, start, n);
        dual.process (block, n, outBlock, settings, coordinates);
    }
    return out;
}
} // namespace

// DETUNE pitches the copy: up on the left and as far down on the right, heard apart at full
// width. The copy's pitch is the power-weighted mean frequency of its spectrum (the taps' fades
// spread a sine into a cluster of lines around the shifted pitch).
TEST (DualVoiceDSP, DetuneShiftsEachSideByTheKnobsCents)
{
    const auto input = testsignals::sine (440.0, sampleRate, static_cast<std::size_t> (9.0 * sampleRate), 0.5f);
    for (const auto cents : { 0.0f, 8.0f, 25.0f, 50.0f })
    {
        auto settings = steadySettings();
        settings.detuneCents = cents;
        settings.width = 1.0f;
        const auto out = doubled (input, settings, { 1.0f, 0.5f, 0.5f }); // X 1: full width; Y 0.5: the knob's own cents
        for (const auto channel : { 0, 1 })
        {
            const auto centroid = testsignals::spectralCentroid (out.getReadPointer (channel), 48000, input.size(), sampleRate, 380.0, 510.0);
            const auto measured = 1200.0 * std::log2 (centroid / 440.0);
            const auto expected = static_cast<double> (channel == 0 ? cents : -cents);
            EXPECT_NEAR (measured, expected, std::max (0.1 * std::abs (expected), 0.05)) << cents << " cents, channel " << channel;
            if (std::getenv ("VELTRANE_PRINT_DETUNE") != nullptr)
                std::printf ("detune %4.0f cents, %s: %+7.2f cents\n", static_cast<double> (cents), channel == 0 ? "left " : "right", measured);
        }
    }
}

// WIDTH takes the two detuned sides from the same mix in both channels to apart; a centred
// noise comes out with no side at 0 and a side nearly as strong as its mid at 1.
TEST (DualVoiceDSP, WidthSpreadsTheDetunedSidesOfACentredSource)
{
    std::vector<float> noise (static_cast<std::size_t> (4.0 * sampleRate));
    juce::Random random (7);
    for (auto& sample : noise)
        sample = random.nextFloat() - 0.5f;

    std::vector<double> sideToMidDb;
    for (const auto width : { 0.0f, 0.5f, 1.0f })
    {
        DualVoiceDSP::Settings settings; // detune 8 cents, the default
        settings.width = width;
        const auto out = doubled (noise, settings, { 0.5f, 0.5f, 0.5f }); // X 0.5: the knob's own width
        double mid = 0.0, side = 0.0;
        for (int i = 48000; i < out.getNumSamples(); ++i)
        {
            const auto l = static_cast<double> (out.getSample (0, i)), r = static_cast<double> (out.getSample (1, i));
            mid += (l + r) * (l + r) / 4.0;
            side += (l - r) * (l - r) / 4.0;
        }
        sideToMidDb.push_back (10.0 * std::log10 (std::max (side, 1.0e-30) / mid));
    }
    if (std::getenv ("VELTRANE_PRINT_DETUNE") != nullptr)
        std::printf ("doubler side/mid at width 0 / 0.5 / 1: %.1f / %.1f / %.1f dB\n", sideToMidDb[0], sideToMidDb[1], sideToMidDb[2]);
    EXPECT_LT (sideToMidDb[0], -100.0); // identical sides
    EXPECT_NEAR (sideToMidDb[1], sideToMidDb[2] - 6.02, 0.5); // the side scales with the width
    EXPECT_GT (sideToMidDb[2], -3.0); // wide: the two sides nearly uncorrelated
}
