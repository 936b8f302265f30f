#include "dsp/DynamicsDSP.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> constantBuffer (int length, float left, float right)
{
    juce::AudioBuffer<float> buffer (2, length);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, length);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, length);
    return buffer;
}
} // namespace

TEST (DynamicsDSP, DefaultSettingsDeriveTheDocumentedLevels)
{
    DynamicsDSP dynamics;
    dynamics.prepare (sampleRate);
    const auto c = dynamics.computeCoefficients ({});

    EXPECT_NEAR (c.gateLevel, 0.001f, 1e-7f);
    EXPECT_NEAR (c.thresholdLevel, 0.0630957f, 1e-6f);
    EXPECT_FLOAT_EQ (c.makeup, 1.0f);
    EXPECT_FLOAT_EQ (c.exponent, -0.6f);
    EXPECT_NEAR (c.attack, std::exp (-1.0 / 480.0), 1e-6);
    EXPECT_NEAR (c.release, std::exp (-1.0 / 5760.0), 1e-7);
}

TEST (DynamicsDSP, HeldLevelSettlesAtTheHardKneeGainOnBothChannels)
{
    DynamicsDSP dynamics;
    dynamics.prepare (sampleRate);

    // Left 0.5 drives the detectors; right follows the same gain.
    auto buffer = constantBuffer (48000, 0.5f, 0.25f);
    dynamics.process (buffer, buffer.getNumSamples(), {});

    // (0.5 / 0.0630957)^-0.6 = 0.28877 (-10.8 dB)
    const auto last = buffer.getNumSamples() - 1;
    EXPECT_NEAR (buffer.getSample (0, last) / 0.5f, 0.28877f, 2e-4f);
    EXPECT_NEAR (buffer.getSample (1, last) / 0.25f, 0.28877f, 2e-4f);
}

TEST (DynamicsDSP, RatioOneIsTransparentAndMakeupAppliesBelowThreshold)
{
    DynamicsDSP dynamics;
    dynamics.prepare (sampleRate);

    DynamicsDSP::Settings unity;
    unity.ratio = 1.0f;
    auto loud = constantBuffer (4800, 0.9f, -0.9f);
    dynamics.process (loud, loud.getNumSamples(), unity);
    EXPECT_FLOAT_EQ (loud.getSample (0, 4799), 0.9f);
    EXPECT_FLOAT_EQ (loud.getSample (1, 4799), -0.9f);

    DynamicsDSP::Settings makeup;
    makeup.makeupDb = 24.0f;
    auto quiet = constantBuffer (4800, 0.01f, 0.01f); // below the -24 dB threshold
    dynamics.reset();
    dynamics.process (quiet, quiet.getNumSamples(), makeup);
    EXPECT_NEAR (quiet.getSample (0, 4799), 0.01f * 15.8489f, 1e-4f);
}

TEST (DynamicsDSP, GateClosesWhenItsEnvelopeDecaysBelowTheThreshold)
{
    DynamicsDSP dynamics;
    dynamics.prepare (sampleRate);

    // One peak of 0.5, then a floor at -80 dB, under the -60 dB gate (and far under the
    // compressor's threshold, so the output is the floor times the gate's gain).
    constexpr int length = 40000;
    constexpr float floor = 1.0e-4f;
    auto buffer = constantBuffer (length, floor, floor);
    buffer.setSample (0, 0, 0.5f);
    dynamics.process (buffer, length, {});

    int closing = -1, firstSilent = -1;
    for (int i = 1; i < length && firstSilent < 0; ++i)
    {
        if (closing < 0 && buffer.getSample (0, i) < floor)
            closing = i;
        if (buffer.getSample (0, i) == 0.0f)
            firstSilent = i;
    }

    // 0.5 x r^k < 0.001 with r = exp(-1/5760): k = 5760 x ln 500 = 35796.1, about 0.75 s. The
    // detector runs in single precision, where r rounds to 0.99982637.
    const auto r = static_cast<double> (std::exp (-1.0f / 5760.0f));
    const auto expected = static_cast<int> (std::ceil (std::log (0.001 / 0.5) / std::log (r)));
    EXPECT_NEAR (expected, 35796, 10);
    EXPECT_NEAR (closing, expected, 1);

    // From there the gate fades out over 20 ms (960 samples) along 3p^2 - 2p^3, half way at
    // 480, then stays closed.
    EXPECT_NEAR (firstSilent - closing, 959, 1);
    EXPECT_NEAR (buffer.getSample (0, closing + 479) / floor, 0.5f, 0.01f);
    EXPECT_GT (buffer.getSample (1, firstSilent - 2), 0.0f);
    for (int i = firstSilent; i < length; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), 0.0f) << i;
        ASSERT_EQ (buffer.getSample (1, i), 0.0f) << i;
    }
}

TEST (DynamicsDSP, GateOpensOverTwoMilliseconds)
{
    DynamicsDSP dynamics;
    dynamics.prepare (sampleRate);
    DynamicsDSP::Settings settings;
    settings.gateThresholdDb = -30.0f;
    settings.compThresholdDb = 0.0f; // no compression of the level below

    // Right after a reset the gate opens at once (the start of the stream), closes on the
    // silence after it, and then takes 96 samples (2 ms) to open again.
    auto first = constantBuffer (200, 0.05f, 0.05f);
    dynamics.process (first, 200, settings);
    EXPECT_FLOAT_EQ (first.getSample (0, 0), 0.05f);
    auto silence = constantBuffer (9600, 0.0f, 0.0f);
    dynamics.process (silence, 9600, settings);
    EXPECT_EQ (dynamics.gatePosition, 0.0f);
    auto tone = constantBuffer (200, 0.05f, 0.05f);
    dynamics.process (tone, 200, settings);
    EXPECT_LT (tone.getSample (0, 0), 0.001f);
    EXPECT_NEAR (tone.getSample (0, 47) / 0.05f, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ (tone.getSample (0, 99), 0.05f);
    EXPECT_FLOAT_EQ (tone.getSample (1, 199), 0.05f);
}

TEST (DynamicsDSP, DetectorsFollowTheLouderChannel)
{
    // A signal on one side alone is detected as on the other; identical channels are detected
    // as one, sample for sample.
    const auto run = [] (float left, float right)
    {
        DynamicsDSP dynamics;
        dynamics.prepare (sampleRate);
        auto buffer = constantBuffer (4800, left, right);
        dynamics.process (buffer, 4800, {});
        return buffer;
    };

    const auto leftOnly = run (0.5f, 0.0f), rightOnly = run (0.0f, 0.5f), both = run (0.5f, 0.5f);
    EXPECT_EQ (rightOnly.getMagnitude (0, 0, 4800), 0.0f);
    EXPECT_EQ (leftOnly.getMagnitude (1, 0, 4800), 0.0f);
    for (int i = 0; i < 4800; ++i)
    {
        ASSERT_EQ (rightOnly.getSample (1, i), leftOnly.getSample (0, i)) << i;
        ASSERT_EQ (both.getSample (0, i), leftOnly.getSample (0, i)) << i;
        ASSERT_EQ (both.getSample (1, i), leftOnly.getSample (0, i)) << i;
    }
    // Compressed toward (0.5 / 0.0631)^-0.6 = 0.2888 of the level, not gated.
    EXPECT_NEAR (rightOnly.getSample (1, 4799) / 0.5f, 0.2888f, 0.01f);
}

TEST (DynamicsDSP, EnvelopesFreezeWhileOffAndResetClearsThem)
{
    DynamicsDSP dynamics;
    dynamics.prepare (sampleRate);
    auto buffer = constantBuffer (480, 0.5f, 0.5f);
    dynamics.process (buffer, 480, {});
    const auto gate = dynamics.gateEnvelope;
    const auto comp = dynamics.compEnvelope;
    ASSERT_GT (comp, 0.0f);

    DynamicsDSP::Settings off;
    off.enabled = false;
    auto untouched = constantBuffer (480, 0.0f, 0.3f);
    dynamics.process (untouched, 480, off);
    EXPECT_EQ (dynamics.gateEnvelope, gate);
    EXPECT_EQ (dynamics.compEnvelope, comp);
    EXPECT_EQ (untouched.getSample (1, 479), 0.3f);

    dynamics.reset();
    EXPECT_EQ (dynamics.gateEnvelope, 0.0f);
    EXPECT_EQ (dynamics.compEnvelope, 0.0f);
}

TEST (DynamicsDSP, TheFirstNoteAfterAPauseIsCompressedFromItsStartLikeTheNextOnes)
{
    // 300 ms bursts of a 200 Hz sine at -12 dBFS into a compressor set as the rhythm presets set
    // it (threshold -42 dB, ratio 6.7, attack 20 ms, release 356 ms): the first 30 ms of a burst
    // after 0.5, 3 and 10 s of silence against the same part of the burst 100 ms after it.
    DynamicsDSP::Settings settings;
    settings.compThresholdDb = -42.0f;
    settings.ratio = 6.7f;
    settings.attackMs = 20.0f;
    settings.releaseMs = 356.0f;
    settings.gateThresholdDb = -80.0f;

    const auto burstStartLevel = [&] (double pause)
    {
        DynamicsDSP dynamics;
        dynamics.prepare (sampleRate);
        const auto burst = static_cast<int> (0.3 * sampleRate), gap = static_cast<int> (0.1 * sampleRate);
        const auto silence = static_cast<int> (pause * sampleRate);
        const auto total = burst + silence + burst + gap + burst;
        juce::AudioBuffer<float> buffer (2, total);
        buffer.clear();
        for (const auto start : { 0, burst + silence, 2 * burst + silence + gap })
            for (int i = 0; i < burst; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, start + i, 0.25f * static_cast<float> (std::sin (2.0 * 3.141592653589793 * 200.0 * i / sampleRate)));
        for (int start = 0; start < total; start += 512)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, std::min (512, total - start));
            dynamics.process (block, block.getNumSamples(), settings);
        }
        const auto window = static_cast<int> (0.03 * sampleRate);
        const auto first = buffer.getRMSLevel (0, burst + silence, window);
        const auto next = buffer.getRMSLevel (0, 2 * burst + silence + gap, window);
        return 20.0 * std::log10 (static_cast<double> (first / next));
    };

    for (const auto pause : { 0.5, 3.0, 10.0 })
        EXPECT_LT (std::abs (burstStartLevel (pause)), 2.0) << pause << " s";
}
