#include "dsp/HarmonyEngine.h"

#include "PitchAndLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

HarmonyEngine::Settings plainSettings (int intervalA, int intervalB, int key = 0, int scale = 0)
{
    HarmonyEngine::Settings settings;
    settings.key = key;
    settings.scale = scale;
    settings.intervalA = intervalA;
    settings.intervalB = intervalB;
    settings.levelA = 1.0f;
    settings.levelB = 1.0f;
    settings.spread = 0.0f;
    settings.humanize = 0.0f; // with voice B's Y at 0.5: no wobble
    return settings;
}

// Runs a mono signal through the engine in blocks and returns voice A's and voice B's left channels.
std::pair<std::vector<float>, std::vector<float>> render (HarmonyEngine& engine, const std::vector<float>& input, const HarmonyEngine::Settings& settings, int blockSize = 480)
{
    const auto length = static_cast<int> (input.size());
    std::vector<float> a (input.size()), b (input.size());
    juce::AudioBuffer<float> voiceA (2, blockSize), voiceB (2, blockSize);

    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = std::min (blockSize, length - start);
        juce::AudioBuffer<float> block (1, n);
        block.copyFrom (0, 0, input.data() + start, n);
        engine.process (block, n, voiceA, voiceB, settings, {});
        std::copy_n (voiceA.getReadPointer (0), n, a.begin() + start);
        std::copy_n (voiceB.getReadPointer (1), n, b.begin() + start);
    }
    return { a, b };
}
} // namespace

TEST (HarmonyEngine, QuantizeToScaleSnapsEveryIntervalChoice)
{
    struct Row
    {
        int key, scale;
        std::array<int, 10> snapped;
    };
    const Row rows[] {
        { 0, 0, { -12, -7, -5, -3, 0, 2, 4, 5, 7, 12 } }, // C Major
        { 0, 1, { -12, -7, -5, -4, 0, 3, 3, 5, 7, 12 } }, // C Natural Minor
        { 0, 6, { -12, -8, -5, -3, 0, 2, 4, 4, 7, 12 } }, // C Lydian
        { 0, 8, { -12, -7, -5, -2, 0, 3, 3, 5, 7, 12 } }, // C Blues
        { 0, 9, { -12, -7, -6, -6, 0, 3, 4, 5, 6, 12 } }, // C Chromatic (0..6 only)
        { 2, 0, { -10, -8, -5, -3, -1, 2, 4, 4, 7, 11 } }, // D Major
        { 9, 1, { -3, -3, -3, -3, 0, 2, 4, 5, 7, 12 } }, // A Natural Minor
    };
    for (const auto& row : rows)
        for (std::size_t choice = 0; choice < 10; ++choice)
            EXPECT_EQ (HarmonyEngine::quantizeToScale (HarmonyEngine::intervalTable[choice], row.key, row.scale), row.snapped[choice])
                << "key " << row.key << " scale " << row.scale << " choice " << choice;

    // A scale outside the table leaves the interval as it is.
    EXPECT_EQ (HarmonyEngine::quantizeToScale (3, 0, 10), 3);
    EXPECT_EQ (HarmonyEngine::quantizeToScale (-7, 5, -1), -7);
}

TEST (HarmonyEngine, UnisonVoiceIsTheMonoInputDelayed2047Samples)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);

    juce::Random random (7);
    std::vector<float> input (12000);
    for (auto& x : input)
        x = random.nextFloat() * 2.0f - 1.0f;

    // Interval "Unison" in key C snaps to 0: ratio exactly 1.
    const auto [a, b] = render (engine, input, plainSettings (4, 4), 512);
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        const auto expected = i >= 2047 ? input[i - 2047] : 0.0f;
        ASSERT_EQ (a[i], expected) << i;
        ASSERT_EQ (b[i], expected) << i;
    }
    EXPECT_EQ (engine.voiceA.writeCounter, 12000);

    // In D major the same choice snaps to -1.
    EXPECT_FLOAT_EQ (HarmonyEngine::intervalRatio (4, 2, 0), std::pow (2.0f, -1.0f / 12.0f));
}

TEST (HarmonyEngine, OctaveVoicesPlayAtHalfAndDoubleSpeed)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);

    // "+12" (r = 2) plays an octave down, "-12" (r = 0.5) an octave up.
    const auto input = testsignals::sine (1000.0, sampleRate, 16000, 0.5f);
    const auto [down, up] = render (engine, input, plainSettings (9, 0));

    // Windows between the ring's jumps: r = 2 reads input time (t - 2047) / 2 until t = 14337;
    // r = 0.5 reads input time 2t - 12286 for t in 6143 .. 12286.
    EXPECT_NEAR (testsignals::zeroCrossingFrequency (down.data(), 4200, 14300, sampleRate), 500.0, 0.5);
    EXPECT_NEAR (testsignals::zeroCrossingFrequency (up.data(), 6200, 12280, sampleRate), 2000.0, 2.0);
}

TEST (HarmonyEngine, SpreadLeansVoiceALeftAndVoiceBRight)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);
    juce::AudioBuffer<float> voiceA (2, 2100), voiceB (2, 2100);
    juce::AudioBuffer<float> input (2, 2100);
    input.clear();
    input.setSample (0, 0, 0.4f);
    input.setSample (1, 0, 0.2f); // mono sum 0.3

    auto settings = plainSettings (4, 4);
    settings.levelA = 0.8f;
    settings.levelB = 0.5f;
    settings.spread = 0.6f;
    engine.process (input, 2100, voiceA, voiceB, settings, {});
    EXPECT_FLOAT_EQ (voiceA.getSample (0, 2047), 0.3f * 0.8f);
    EXPECT_FLOAT_EQ (voiceA.getSample (1, 2047), 0.3f * 0.8f * 0.4f);
    EXPECT_FLOAT_EQ (voiceB.getSample (0, 2047), 0.3f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ (voiceB.getSample (1, 2047), 0.3f * 0.5f);

    settings.spread = 1.0f;
    engine.reset();
    engine.process (input, 2100, voiceA, voiceB, settings, {});
    EXPECT_EQ (voiceA.getMagnitude (1, 0, 2100), 0.0f);
    EXPECT_EQ (voiceB.getMagnitude (0, 0, 2100), 0.0f);
    EXPECT_FLOAT_EQ (voiceA.getSample (0, 2047), 0.3f * 0.8f);
}

TEST (HarmonyEngine, WetGainsCombineLevelMixDepthAndPan)
{
    struct Case
    {
        float level, mix, x, z, left, right;
    };
    const Case cases[] {
        { 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f }, // centre, neutral depth: level x mix
        { 0.8f, 0.8f, 1.0f, 0.5f, 0.0f, 0.64f }, // hard right
        { 0.8f, 0.8f, 0.0f, 0.5f, 0.64f, 0.0f }, // hard left
        { 1.0f, 1.0f, 0.75f, 0.5f, 0.5f, 1.0f }, // pan 0.5: half on the left
        { 1.0f, 1.0f, 0.25f, 0.0f, 0.3f, 0.15f }, // depth 0.3, pan -0.5
        { 1.0f, 0.5f, 0.5f, 1.0f, 0.85f, 0.85f }, // depth 1.7
    };
    for (const auto& c : cases)
    {
        const auto gains = HarmonyEngine::wetGains (c.level, c.mix, c.x, c.z);
        EXPECT_NEAR (gains.left, c.left, 1e-6f) << c.x << " " << c.z;
        EXPECT_NEAR (gains.right, c.right, 1e-6f) << c.x << " " << c.z;
    }
}

TEST (HarmonyEngine, HumanizeWobblesTheRatioOncePerBlock)
{
    HarmonyEngine::Settings settings;
    settings.humanize = 0.2f;
    EXPECT_FLOAT_EQ (HarmonyEngine::effectiveHumanize (settings, { 0.5f, 0.55f }), 0.25f);
    EXPECT_FLOAT_EQ (HarmonyEngine::effectiveHumanize (settings, { 0.5f, 0.0f }), 0.0f);
    EXPECT_FLOAT_EQ (HarmonyEngine::effectiveHumanize (settings, { 0.5f, 1.0f }), 0.7f);
    EXPECT_FLOAT_EQ (HarmonyEngine::effectiveFormant (settings, { 0.0f, 0.5f }), 0.1f);

    HarmonyEngine engine;
    engine.prepare (sampleRate);
    juce::AudioBuffer<float> input (2, 480), voiceA (2, 480), voiceB (2, 480);
    input.clear();
    engine.process (input, 480, voiceA, voiceB, settings, { 0.5f, 0.55f });

    // 3.7 Hz and 4.255 Hz over 480 samples at 48 kHz, B starting at 0.35 rad.
    const auto phaseA = 480.0 * 2.0 * 3.141592653589793 * 3.7 / sampleRate;
    const auto phaseB = 0.35 + phaseA * 1.15;
    EXPECT_NEAR (engine.wobblePhaseA, phaseA, 1e-6);
    EXPECT_NEAR (engine.wobblePhaseB, phaseB, 1e-6);
    // Default intervals in C major: "+3" snaps to 2, "+7" stays 7.
    EXPECT_NEAR (engine.voiceA.ratio, std::pow (2.0, 2.0 / 12.0) * (1.0 + std::sin (phaseA) * 0.25 * 0.003), 1e-6);
    EXPECT_NEAR (engine.voiceB.ratio, std::pow (2.0, 7.0 / 12.0) * (1.0 + std::sin (phaseB) * 0.25 * 0.003), 1e-6);
}

TEST (HarmonyEngine, HumanizeStaysASlightPitchChangeAfterMinutesOfRunning)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);

    // Full humanize on a unison voice: the ratio swings by +-0.3 % once per block.
    auto settings = plainSettings (4, 4);
    settings.humanize = 1.0f;
    const HarmonyEngine::Coordinates coordinates { 0.5f, 1.0f };

    constexpr int blockSize = 480;
    const auto period = testsignals::sine (1000.0, sampleRate, 48, 0.5f); // one cycle, exactly 48 samples
    juce::AudioBuffer<float> input (1, blockSize), voiceA (2, blockSize), voiceB (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
        input.setSample (0, i, period[static_cast<std::size_t> (i % 48)]);

    // Three minutes of running; then one more second, measured.
    for (int block = 0; block < 3 * 60 * 100; ++block)
        engine.process (input, blockSize, voiceA, voiceB, settings, coordinates);

    std::vector<float> output (48000);
    for (int block = 0; block < 100; ++block)
    {
        engine.process (input, blockSize, voiceA, voiceB, settings, coordinates);
        std::copy_n (voiceA.getReadPointer (0), blockSize, output.begin() + block * blockSize);
    }

    for (std::size_t start = 0; start < output.size(); start += 4800)
        EXPECT_NEAR (testsignals::zeroCrossingFrequency (output.data(), start, start + 4800, sampleRate), 1000.0, 4.0) << start;
}

TEST (HarmonyEngine, StandsStillWhileOffAndResetRestoresTheStart)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);
    juce::AudioBuffer<float> input (2, 480), voiceA (2, 480), voiceB (2, 480);
    juce::FloatVectorOperations::fill (input.getWritePointer (0), 0.5f, 480);
    juce::FloatVectorOperations::fill (input.getWritePointer (1), 0.5f, 480);
    engine.process (input, 480, voiceA, voiceB, {}, {});

    const auto counter = engine.voiceA.writeCounter;
    const auto phaseA = engine.wobblePhaseA;
    const auto ringSample = engine.voiceB.ringBuffer[100];

    HarmonyEngine::Settings off;
    off.enabled = false;
    voiceA.setSample (0, 0, 0.77f);
    for (int block = 0; block < 5; ++block)
        engine.process (input, 480, voiceA, voiceB, off, {});
    EXPECT_EQ (engine.voiceA.writeCounter, counter);
    EXPECT_EQ (engine.wobblePhaseA, phaseA);
    EXPECT_EQ (engine.voiceB.ringBuffer[100], ringSample);
    EXPECT_EQ (voiceA.getSample (0, 0), 0.77f);

    // A block of no samples writes nothing.
    engine.process (input, 0, voiceA, voiceB, {}, {});
    EXPECT_EQ (engine.voiceA.writeCounter, counter);

    engine.reset();
    EXPECT_EQ (engine.voiceA.writeCounter, 0);
    EXPECT_EQ (engine.voiceB.writeCounter, 0);
    EXPECT_EQ (engine.wobblePhaseA, 0.0f);
    EXPECT_EQ (engine.wobblePhaseB, 0.35f);
    EXPECT_EQ (engine.voiceB.ringBuffer[100], 0.0f);
    EXPECT_NEAR (engine.voiceA.windowTable[1023], 0.5f - 0.5f * std::cos (2.0f * 3.14159265f * 1023.0f / 2047.0f), 1e-6f);
}

TEST (HarmonyEngine, VoiceBlocksReadWhatTheRingFormulaGives)
{
    // The read position (w - anchor) / r + offset with the mathematical modulo into the ring,
    // as written out per sample, against the voice processing blocks of changing ratio; the
    // first 2047 samples read from negative positions.
    HarmonyVoice voice, reference;
    voice.prepare();
    reference.prepare();
    constexpr std::int64_t n = HarmonyVoice::ringSize;
    const auto wrap = [] (std::int64_t index)
    { return static_cast<std::size_t> (((index % n) + n) % n); };

    std::vector<float> in (512), out (512);
    int counter = 0;
    for (const auto ratio : { 0.5f, 0.749f, 1.0f, 2.0f, 1.3348f, 0.5f })
    {
        voice.setRatio (ratio);
        reference.setRatio (ratio);
        for (int block = 0; block < 12; ++block)
        {
            for (auto& x : in)
                x = std::sin (0.0137f * static_cast<float> (counter++));
            voice.process (in.data(), out.data(), 512);
            for (int i = 0; i < 512; ++i)
            {
                auto& r = reference;
                r.ringBuffer[wrap (r.writeCounter)] = in[static_cast<std::size_t> (i)];
                const auto p = r.readAnchor + static_cast<double> (r.writeCounter - r.anchorCounter) / static_cast<double> (r.ratio);
                const auto q = static_cast<std::int64_t> (p);
                const auto f = static_cast<float> (p - static_cast<double> (q));
                ++r.writeCounter;
                ASSERT_EQ (out[static_cast<std::size_t> (i)], r.ringBuffer[wrap (q)] * (1.0f - f) + r.ringBuffer[wrap (q + 1)] * f) << ratio << ", sample " << r.writeCounter;
            }
        }
    }
    EXPECT_EQ (voice.writeCounter, reference.writeCounter);
}
