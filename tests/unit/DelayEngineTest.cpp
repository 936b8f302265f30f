#include "dsp/DelayEngine.h"
#include "WetBusRig.h"
#include "dsp/BiquadDesigns.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
struct Stereo
{
    std::vector<float> left, right;
};

Stereo runDelay (DelayEngine& engine, Stereo input, const DelayEngine::Settings& settings, int blockSize = 512)
{
    const auto total = static_cast<int> (input.left.size());
    for (int start = 0; start < total; start += blockSize)
        engine.process (input.left.data() + start, input.right.data() + start, std::min (blockSize, total - start), settings);
    return input;
}

int firstNonZeroAfterStart (const std::vector<float>& samples)
{
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            return static_cast<int> (i);
    return -1;
}

float maxAbs (const std::vector<float>& samples, int begin, int end)
{
    auto peak = 0.0f;
    for (int i = begin; i < end; ++i)
        peak = std::max (peak, std::abs (samples[static_cast<std::size_t> (i)]));
    return peak;
}

DelayEngine::Settings brightEchoes (float timeMs)
{
    DelayEngine::Settings settings;
    settings.timeMs = timeMs;
    settings.tone = 1.0f; // 12 kHz: the echo of an impulse starts on its first sample
    settings.width = 0.0f; // the echoes' mid on both sides (the width is checked on its own)
    return settings;
}

struct EchoCase
{
    double sampleRate;
    float freeTimeMs;
    bool sync;
    int division;
    std::optional<double> bpm;
    int expectedOffset;
};

class DelayEchoOffset : public testing::TestWithParam<EchoCase>
{
};
} // namespace

TEST_P (DelayEchoOffset, ImpulseComesBackAfterTheDelayTimeInWholeSamples)
{
    const auto& c = GetParam();
    DelayEngine engine;
    engine.prepare (c.sampleRate);

    auto settings = brightEchoes (c.freeTimeMs);
    settings.sync = c.sync;
    settings.division = c.division;
    settings.hostBpm = c.bpm;

    Stereo input { std::vector<float> (static_cast<std::size_t> (c.expectedOffset + 64)), {} };
    input.left[0] = 1.0f;
    input.right = input.left;

    const auto out = runDelay (engine, input, settings);
    EXPECT_EQ (firstNonZeroAfterStart (out.left), c.expectedOffset);
    EXPECT_EQ (firstNonZeroAfterStart (out.right), c.expectedOffset);
    EXPECT_FLOAT_EQ (out.left[0], 1.0f); // the input stays in the bus at full level
}

INSTANTIATE_TEST_SUITE_P (
    FreeAndSynced,
    DelayEchoOffset,
    testing::Values (
        EchoCase { 48000.0, 375.0f, false, 0, std::nullopt, 18000 },
        EchoCase { 44100.0, 375.0f, false, 0, std::nullopt, 16537 }, // 16537.5 truncated
        EchoCase { 48000.0, 250.0f, true, 4, 120.0, 18000 }, // 1/8D at 120 BPM: 375 ms
        EchoCase { 48000.0, 250.0f, true, 6, 120.0, 16000 }, // 1/4T at 120 BPM: 333.33 ms
        EchoCase { 48000.0, 250.0f, true, 9, 60.0, 96000 }, // 1/1 at 60 BPM asks 4000 ms, gets 2000
        EchoCase { 48000.0, 250.0f, true, 0, 400.0, 960 }, // 1/32 at 400 BPM asks 18.75 ms, gets 20
        EchoCase { 48000.0, 250.0f, true, 4, std::nullopt, 12000 }, // no tempo: free time
        EchoCase { 48000.0, 250.0f, true, 4, 0.0, 12000 }, // tempo 0: free time
        EchoCase { 48000.0, 250.0f, false, 4, 120.0, 12000 })); // sync off ignores the tempo

struct FeedbackCase
{
    float feedback, coordinateZ;
    veltrane::MotionTarget motionTarget;
    float motionValue;
    float expected;
};

class DelayFeedback : public testing::TestWithParam<FeedbackCase>
{
};

TEST_P (DelayFeedback, HeldInputSettlesAtTheClampedLoopGain)
{
    const auto& c = GetParam();
    DelayEngine engine;
    engine.prepare (48000.0);

    auto settings = brightEchoes (1.0f);
    settings.feedback = c.feedback;
    settings.feedbackZ = c.coordinateZ;
    settings.motion = veltrane::MotionSpan::steady ({ c.motionTarget, c.motionValue });
    EXPECT_NEAR (DelayEngine::feedbackAmount (settings), c.expected, 1e-6f);

    // A held level x settles at x + x / (1 - fb): the low-pass passes it at unity gain.
    constexpr float x = 0.01f;
    const auto out = runDelay (engine, { std::vector<float> (200000, x), std::vector<float> (200000, x) }, settings);
    EXPECT_NEAR (out.left.back(), x + x / (1.0f - c.expected), 2e-4f);
    EXPECT_NEAR (out.right.back(), out.left.back(), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P (Clamps,
                          DelayFeedback,
                          testing::Values (FeedbackCase { 0.45f, 0.5f, veltrane::MotionTarget::filter, 0.0f, 0.45f },
                                           FeedbackCase { 0.95f, 1.0f, veltrane::MotionTarget::filter, 0.0f, 0.92f }, // not 1.25
                                           FeedbackCase { 0.1f, 0.0f, veltrane::MotionTarget::filter, 0.0f, 0.0f }, // not -0.2
                                           FeedbackCase { 0.5f, 0.5f, veltrane::MotionTarget::delayFeedback, 0.3f, 0.56f }, // motion on "Delay Feedback"
                                           FeedbackCase { 0.5f, 0.5f, veltrane::MotionTarget::spaceDepth, 0.3f, 0.5f }, // motion elsewhere
                                           FeedbackCase { 0.9f, 0.5f, veltrane::MotionTarget::delayFeedback, 0.3f, 0.92f }));

TEST (DelayEngine, ToneAndWidthFollowTheirCoordinates)
{
    DelayEngine::Settings settings;
    settings.tone = 0.0f;
    EXPECT_FLOAT_EQ (DelayEngine::toneCutoffHz (settings), 1200.0f);
    settings.tone = 0.5f;
    settings.toneY = 0.72f;
    EXPECT_NEAR (DelayEngine::toneCutoffHz (settings), 8263.2f, 0.01f);
    settings.tone = 1.0f;
    EXPECT_FLOAT_EQ (DelayEngine::toneCutoffHz (settings), 12000.0f);

    settings.width = 0.0f;
    EXPECT_FLOAT_EQ (DelayEngine::echoWidth (settings), 0.0f);
    settings.width = 1.0f;
    settings.widthX = 0.5f;
    EXPECT_FLOAT_EQ (DelayEngine::echoWidth (settings), 1.0f);
    settings.widthX = 1.0f;
    EXPECT_FLOAT_EQ (DelayEngine::echoWidth (settings), 1.0f); // 1.7 limited
}

TEST (DelayEngine, PingPongEchoesOneDelayTimeApartAlternatingFromTheLeft)
{
    // An impulse in the centre, and one on the right alone, each with a 300 ms time and feedback
    // 0.6 at WIDTH 1: echoes at 300, 600, 900 and 1200 ms, left, right, left, right, each side at
    // least 15 dB over the other, and nothing in between. At 44.1 and 96 kHz too.
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        float firstEcho[2] {};
        for (const auto centred : { true, false })
        {
            DelayEngine engine;
            engine.prepare (rate);
            auto settings = brightEchoes (300.0f);
            settings.pingPong = true;
            settings.feedback = 0.6f;
            settings.width = 1.0f;
            ASSERT_FLOAT_EQ (DelayEngine::echoWidth (settings), 1.0f);

            const auto echo = static_cast<int> (std::lround (0.3 * rate));
            Stereo input { std::vector<float> (static_cast<std::size_t> (5 * echo)), std::vector<float> (static_cast<std::size_t> (5 * echo)) };
            input.right[0] = 1.0f;
            if (centred)
                input.left[0] = 1.0f;
            const auto out = runDelay (engine, input, settings);

            const auto within1ms = static_cast<int> (0.001 * rate);
            for (int k = 1; k <= 4; ++k)
            {
                const auto& near = k % 2 == 1 ? out.left : out.right;
                const auto& far = k % 2 == 1 ? out.right : out.left;
                const auto at = k * echo;
                const auto peak = maxAbs (near, at - within1ms, at + within1ms);
                EXPECT_GT (peak, 0.02f) << rate << " Hz, echo " << k;
                // Where it starts: the first sample above a thousandth of its peak (the tone
                // filter, passed k times, rounds the impulse's rise by a sample or two).
                auto onset = at - within1ms;
                while (std::abs (near[static_cast<std::size_t> (onset)]) < 1.0e-3f * peak)
                    ++onset;
                EXPECT_GE (onset, at) << rate << " Hz, echo " << k;
                EXPECT_LE (onset, at + 2) << rate << " Hz, echo " << k;
                EXPECT_GT (20.0f * std::log10 (peak / std::max (maxAbs (far, at - within1ms, at + within1ms), 1.0e-9f)), 15.0f) << rate << " Hz, echo " << k;
                EXPECT_LT (maxAbs (near, (k - 1) * echo + echo / 2, at - within1ms), 1.0e-3f * peak) << rate << " Hz, before echo " << k;
            }
            firstEcho[centred ? 0 : 1] = maxAbs (out.left, echo - within1ms, echo + within1ms);
        }
        // The first echo carries the input summed to mono: half of the right-only impulse.
        EXPECT_NEAR (firstEcho[1] / firstEcho[0], 0.5f, 0.01f) << rate;
    }
}

struct DuckingCase
{
    float ducking, expectedSteadyOutput;
};

class DelayDucking : public testing::TestWithParam<DuckingCase>
{
};

TEST_P (DelayDucking, LoudInputScalesOnlyTheFeedback)
{
    // Held level 0.5 (envelope above 0.25: full ducking), feedback 0.9. The echo settles at
    // 0.5 / (1 - 0.9 g) with g = 1 - ducking, and the bus carries input plus echo.
    DelayEngine engine;
    engine.prepare (48000.0);
    auto settings = brightEchoes (1.0f);
    settings.feedback = 0.9f;
    settings.ducking = GetParam().ducking;

    const auto out = runDelay (engine, { std::vector<float> (48000, 0.5f), std::vector<float> (48000, 0.5f) }, settings);
    EXPECT_NEAR (out.left.back(), GetParam().expectedSteadyOutput, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P (HeldInput,
                          DelayDucking,
                          testing::Values (DuckingCase { 0.0f, 5.5f },
                                           DuckingCase { 0.5f, 0.5f + 0.5f / 0.55f },
                                           DuckingCase { 1.0f, 1.0f })); // one echo, no tail

TEST (DelayEngine, FeedbackReturnsAsTheDuckerReleases)
{
    // 100 ms echo, full ducking while a level of 0.5 is held for one second, then silence.
    DelayEngine engine;
    engine.prepare (48000.0);
    auto settings = brightEchoes (100.0f);
    settings.feedback = 0.9f;
    settings.ducking = 1.0f;

    constexpr int hold = 48000, echo = 4800;
    Stereo input { std::vector<float> (hold + 3 * echo), {} };
    std::fill (input.left.begin(), input.left.begin() + hold, 0.5f);
    input.right = input.left;
    const auto out = runDelay (engine, input, settings);

    EXPECT_NEAR (out.left[hold - 1], 1.0f, 1e-3f); // input + one echo, no build-up
    EXPECT_NEAR (out.left[hold + 100], 0.5f, 1e-3f); // the last held inputs still echo

    // Those echoes are written back with g = 1 - min(4 x 0.5 x 0.999^(k + 1), 1), k samples
    // after the input stopped, and return one echo time later at 0.9 g x 0.5.
    const auto repeatAt = [] (int k)
    { return 0.45f * std::max (0.0f, 1.0f - 2.0f * std::pow (0.999f, static_cast<float> (k + 1))); };
    EXPECT_NEAR (out.left[hold + echo + 100], repeatAt (100), 1e-3f); // still ducked: 0
    EXPECT_NEAR (out.left[hold + echo + 4000], repeatAt (4000), 1e-3f); // released: about 0.434
    EXPECT_GT (repeatAt (4000), 0.43f);
}

namespace
{
/** The engine's algorithm one sample at a time, on the engine's own lines and filter states:
    the form in which it is easiest to read, against which the block-wise version is checked. */
void processOneSampleAtATime (DelayEngine& e, float* left, float* right, int numSamples, const DelayEngine::Settings& settings)
{
    const auto timeMs = DelayEngine::delayTimeMs (settings);
    const auto fb = DelayEngine::feedbackAmount (settings);
    const auto cutoff = std::min (DelayEngine::toneCutoffHz (settings), static_cast<float> (0.45 * e.sampleRate));
    const auto tone = veltrane::designs::lowPass (e.sampleRate, cutoff, 0.707f);
    const auto width = DelayEngine::echoWidth (settings);
    const auto dL = e.delayInSamples (timeMs);
    const auto dR = dL;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto inL = left[i];
        const auto inR = right != nullptr ? right[i] : inL;
        auto g = 1.0f;
        if (settings.ducking > 0.001f)
        {
            e.duckEnvelope = std::max (0.999f * e.duckEnvelope, std::max (std::abs (inL), std::abs (inR)));
            g = 1.0f - settings.ducking * std::min (4.0f * e.duckEnvelope, 1.0f);
        }
        auto readL = e.writePosL - dL;
        if (readL < 0)
            readL += e.maxDelaySamples;
        auto readR = e.writePosR - dR;
        if (readR < 0)
            readR += e.maxDelaySamples;
        const auto eL = e.toneStates[0][0].process (tone, e.delayLineL[static_cast<std::size_t> (readL)]);
        const auto eR = e.toneStates[0][1].process (tone, e.delayLineR[static_cast<std::size_t> (readR)]);
        const auto sourceL = settings.pingPong ? eR : eL;
        const auto sourceR = settings.pingPong ? eL : eR;
        // Ping-pong: the input summed to mono into the left line only.
        e.delayLineL[static_cast<std::size_t> (e.writePosL)] = (settings.pingPong ? 0.5f * (inL + inR) : inL) + sourceL * fb * g;
        e.delayLineR[static_cast<std::size_t> (e.writePosR)] = (settings.pingPong ? 0.0f : inR) + sourceR * fb * g;
        if (++e.writePosL >= e.maxDelaySamples)
            e.writePosL = 0;
        if (++e.writePosR >= e.maxDelaySamples)
            e.writePosR = 0;
        const auto mid = (eL + eR) * 0.5f;
        // Without ping-pong an all-pass copy of the mid joins the side; with it the all-pass
        // rests, emptied.
        auto spread = 0.0f;
        if (settings.pingPong)
        {
            std::fill (e.spreadLine.begin(), e.spreadLine.end(), 0.0f);
        }
        else
        {
            const auto delayed = e.spreadLine[static_cast<std::size_t> (e.spreadPosition)];
            const auto fed = mid + DelayEngine::spreadGain * delayed;
            e.spreadLine[static_cast<std::size_t> (e.spreadPosition)] = fed;
            e.spreadPosition = (e.spreadPosition + 1) % static_cast<int> (e.spreadLine.size());
            spread = (delayed - DelayEngine::spreadGain * fed) * DelayEngine::spreadLevel;
        }
        const auto side = ((eL - eR) * 0.5f + spread) * width;
        left[i] += mid + side;
        if (right != nullptr)
            right[i] += mid - side;
    }
}
} // namespace

TEST (DelayEngine, BlockWiseProcessingComputesWhatOneSampleAtATimeComputes)
{
    struct Case
    {
        float timeMs;
        bool pingPong;
        float ducking;
        bool mono;
    };
    // Delays of a few samples (shorter than any block), the usual range, and the full line,
    // whose read position is the next one to be written.
    const Case cases[] { { 0.05f, false, 0.0f, false }, { 0.1f, true, 0.5f, false }, { 7.0f, true, 0.0f, false }, { 375.0f, false, 0.3f, false }, { 375.0f, true, 0.0f, true }, { 2000.0f, false, 0.0f, false }, { 2000.0f, true, 0.8f, false } };
    constexpr int blockSizes[] { 1, 3, 4, 5, 17, 64, 255, 256, 257, 511, 512, 1000 };

    for (const auto& c : cases)
    {
        DelayEngine blockWise, reference;
        blockWise.prepare (48000.0);
        reference.prepare (48000.0);
        DelayEngine::Settings settings;
        settings.timeMs = c.timeMs;
        settings.pingPong = c.pingPong;
        settings.ducking = c.ducking;
        settings.feedback = 0.7f;
        settings.tone = 0.4f;

        constexpr int total = 3 * 48000;
        auto left = wetbus::sine (total, 220.0, 48000.0, 0.4f), right = wetbus::sine (total, 330.0, 48000.0, 0.2f);
        for (int i = 0; i < total; i += 7919) // bursts for the ducker
            left[static_cast<std::size_t> (i)] = 0.9f;
        auto expectedL = left, expectedR = right;
        processOneSampleAtATime (reference, expectedL.data(), c.mono ? nullptr : expectedR.data(), total, settings);
        for (int start = 0, b = 0; start < total; ++b)
        {
            const auto n = std::min (blockSizes[b % 12], total - start);
            blockWise.process (left.data() + start, c.mono ? nullptr : right.data() + start, n, settings);
            start += n;
        }

        int mismatches = 0;
        for (std::size_t i = 0; i < left.size(); ++i)
            mismatches += (left[i] != expectedL[i]) + (right[i] != expectedR[i]);
        EXPECT_EQ (mismatches, 0) << c.timeMs << " ms, ping-pong " << c.pingPong << ", mono " << c.mono;
        EXPECT_EQ (blockWise.writePosL, reference.writePosL);
        EXPECT_EQ (blockWise.duckEnvelope, reference.duckEnvelope);
        EXPECT_EQ (blockWise.toneStates[0][1].s1, reference.toneStates[0][1].s1);
        EXPECT_EQ (blockWise.spreadLine, reference.spreadLine);
    }
}

// WIDTH spreads the echoes of a centred source: none at 0, and at 1 a side nearly as strong as
// the mid; ping-pong's echoes are left to their alternation (checked above).
TEST (DelayEngine, WidthSpreadsTheEchoesOfACentredSource)
{
    constexpr int total = 4 * 48000;
    std::vector<float> noise (static_cast<std::size_t> (total));
    juce::Random random (11);
    for (auto& sample : noise)
        sample = random.nextFloat() - 0.5f;

    std::vector<double> sideToMidDb;
    for (const auto width : { 0.0f, 0.5f, 1.0f })
    {
        DelayEngine engine;
        engine.prepare (48000.0);
        auto settings = brightEchoes (250.0f);
        settings.feedback = 0.5f;
        settings.width = width;
        settings.widthX = 0.5f; // the knob's own width
        auto left = noise, right = noise;
        for (int start = 0; start < total; start += 512)
            engine.process (left.data() + start, right.data() + start, 512, settings);
        double mid = 0.0, side = 0.0;
        for (int i = 48000; i < total; ++i)
        {
            // The echoes alone: the input is added unchanged to both sides.
            const auto l = static_cast<double> (left[static_cast<std::size_t> (i)] - noise[static_cast<std::size_t> (i)]);
            const auto r = static_cast<double> (right[static_cast<std::size_t> (i)] - noise[static_cast<std::size_t> (i)]);
            mid += (l + r) * (l + r) / 4.0;
            side += (l - r) * (l - r) / 4.0;
        }
        sideToMidDb.push_back (10.0 * std::log10 (std::max (side, 1.0e-30) / mid));
    }
    if (std::getenv ("VELTRANE_PRINT_DETUNE") != nullptr)
        std::printf ("delay side/mid at width 0 / 0.5 / 1: %.1f / %.1f / %.1f dB\n", sideToMidDb[0], sideToMidDb[1], sideToMidDb[2]);
    EXPECT_LT (sideToMidDb[0], -100.0);
    EXPECT_NEAR (sideToMidDb[1], sideToMidDb[2] - 6.02, 0.5);
    EXPECT_GT (sideToMidDb[2], -3.0);
    EXPECT_LT (sideToMidDb[2], 0.0); // and not wider than the mid
}
