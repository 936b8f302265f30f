#include "dsp/SpaceEngine.h"
#include "WetBusRig.h"
#include "dsp/FastMath.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using wetbus::amplitudeAt;

namespace
{
struct Stereo
{
    std::vector<float> left, right;
};

Stereo runSpace (SpaceEngine& engine, Stereo bus, const SpaceEngine::Settings& settings, int blockSize = 480)
{
    const auto total = static_cast<int> (bus.left.size());
    for (int start = 0; start < total; start += blockSize)
        engine.process (bus.left.data() + start, bus.right.data() + start, std::min (blockSize, total - start), settings);
    return bus;
}

int firstNonZero (const std::vector<float>& samples)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            return static_cast<int> (i);
    return -1;
}

double rms (const std::vector<float>& samples, int begin, int end)
{
    double sum = 0.0;
    for (int i = begin; i < end; ++i)
        sum += static_cast<double> (samples[static_cast<std::size_t> (i)]) * static_cast<double> (samples[static_cast<std::size_t> (i)]);
    return std::sqrt (sum / (end - begin));
}

// No modulation (M = 0.3 - 0.2 - 0.2, limited to 0) and no shimmer (H = 0) unless a test sets it.
SpaceEngine::Settings plainReverb()
{
    SpaceEngine::Settings settings;
    settings.coreZ = 0.0f;
    settings.modDepth = 0.0f;
    settings.shimmer = 0.0f;
    return settings;
}
} // namespace

TEST (SpaceEngine, DelayLengthsScaleWithTheSampleRate)
{
    constexpr std::array<int, 8> at48k { 1214, 1293, 1389, 1475, 1547, 1622, 1694, 1760 }; // trunc(t x 160 / 147)
    constexpr std::array<int, 4> allPassesAt48k { 605, 480, 371, 244 };

    // The right side's spread is 23 (17) samples at 48 kHz and the same time at other rates:
    // trunc(23 x 44.1 / 48) = 21 (and 15) at 44.1 kHz.
    SpaceEngine engine;
    engine.prepare (44100.0);
    for (std::size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (engine.combsL[k].buffer.size(), static_cast<std::size_t> (SpaceEngine::combTunings[k]));
        EXPECT_EQ (engine.combsR[k].buffer.size(), static_cast<std::size_t> (SpaceEngine::combTunings[k] + 21));
    }
    const std::array<std::size_t, 4> allPassesL { 556, 441, 341, 225 }, allPassesR { 571, 456, 356, 240 };
    for (std::size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (engine.allPassesL[k].buffer.size(), allPassesL[k]);
        EXPECT_EQ (engine.allPassesR[k].buffer.size(), allPassesR[k]);
    }
    EXPECT_EQ (engine.shimmerBufferL.size(), 22050u);

    engine.prepare (96000.0);
    EXPECT_EQ (engine.combsR[0].buffer.size(), static_cast<std::size_t> (2429 + 46)); // trunc(1116 x 96 / 44.1) + 2 x 23
    EXPECT_EQ (engine.allPassesR[3].buffer.size(), static_cast<std::size_t> (489 + 34));

    engine.prepare (48000.0);
    for (std::size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (engine.combsL[k].buffer.size(), static_cast<std::size_t> (at48k[k]));
        EXPECT_EQ (engine.combsR[k].buffer.size(), static_cast<std::size_t> (at48k[k] + 23));
    }
    for (std::size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (engine.allPassesL[k].buffer.size(), static_cast<std::size_t> (allPassesAt48k[k]));
        EXPECT_EQ (engine.allPassesR[k].buffer.size(), static_cast<std::size_t> (allPassesAt48k[k] + 17));
    }
    EXPECT_EQ (engine.shimmerBufferR.size(), 24000u);
}

TEST (SpaceEngine, FirstCombOutputArrivesAfterItsLength)
{
    for (const auto& [rate, left, right] : { std::array<double, 3> { 44100.0, 1116, 1137 }, std::array<double, 3> { 48000.0, 1214, 1237 } })
    {
        SpaceEngine engine;
        engine.prepare (rate);
        Stereo bus { std::vector<float> (3000), std::vector<float> (3000) };
        bus.left[0] = bus.right[0] = 1.0f;

        const auto out = runSpace (engine, bus, plainReverb());
        EXPECT_EQ (firstNonZero (out.left), static_cast<int> (left));
        EXPECT_EQ (firstNonZero (out.right), static_cast<int> (right));
        // 0.015 x (1 + 1) through comb 0 and four all-passes that each invert an empty memory.
        EXPECT_FLOAT_EQ (out.left[static_cast<std::size_t> (left)], 0.03f);
        EXPECT_FLOAT_EQ (out.right[static_cast<std::size_t> (right)], 0.03f);
    }
}

namespace
{
/** What a comb keeps per pass for a decay: 60 dB lost over `rt60`, the damping low-pass's loss
    at 750 Hz (its pole taken at 48 kHz) made up, at most 0.998. */
float expectedFeedback (std::size_t comb, double rt60, double pole, bool rightSide = false)
{
    const auto seconds = (SpaceEngine::combTunings[comb] + (rightSide ? 23.0 : 0.0)) / 44100.0;
    const auto w = 2.0 * 3.141592653589793 * 750.0 / 48000.0;
    const auto dampingGain = (1.0 - pole) / std::sqrt (1.0 - 2.0 * pole * std::cos (w) + pole * pole);
    return static_cast<float> (std::min (std::pow (10.0, -3.0 * seconds / rt60) / dampingGain, 0.998));
}
} // namespace

TEST (SpaceEngine, ControlValuesFollowParametersCoordinatesAndMotion)
{
    SpaceEngine::Settings settings; // decay 1 s by default here; the product defaults below
    settings.decay = 3.5f;
    settings.size = 0.72f;
    settings.shimmerY = 0.82f;
    auto c = SpaceEngine::computeControls (settings, 48000.0);
    EXPECT_FLOAT_EQ (c.decayTime, 3.5f); // the CORE at its middle height leaves DECAY as it is
    EXPECT_FLOAT_EQ (c.roomSize, 0.912f);
    EXPECT_FLOAT_EQ (c.inputScale, 1.0f);
    for (std::size_t k = 0; k < SpaceEngine::numCombs; ++k)
    {
        EXPECT_NEAR (c.combFeedback[k], expectedFeedback (k, 3.5, 0.5), 1e-6f) << k;
        // The right side's combs are 23 samples (at 44.1 kHz) longer: a little less per pass.
        EXPECT_NEAR (c.combFeedback[k + SpaceEngine::numCombs], expectedFeedback (k, 3.5, 0.5, true), 1e-6f) << k;
        EXPECT_LT (c.combFeedback[k + SpaceEngine::numCombs], c.combFeedback[k]);
    }
    // The longer a comb, the less it keeps per pass: all lose 60 dB in the same time.
    EXPECT_GT (c.combFeedback[0], c.combFeedback[7]);

    // SIZE scales the time: at 0 (room 0.6 with the sphere's lift taken off) by 0.7 + 0.3 x 0.6 / 0.912.
    settings.size = 0.72f - 0.312f;
    c = SpaceEngine::computeControls (settings, 48000.0);
    EXPECT_NEAR (c.combFeedback[3], expectedFeedback (3, 3.5 * (0.7 + 0.3 * 0.6 / 0.912), 0.5), 1e-6f);
    settings.size = 0.72f;

    // Frozen: every comb keeps all it holds, with no damping, no input and no coupling.
    settings.freeze = true;
    settings.modDepth = 1.0f;
    c = SpaceEngine::computeControls (settings, 48000.0);
    for (const auto feedback : c.combFeedback)
        EXPECT_EQ (feedback, 1.0f);
    EXPECT_EQ (c.damping, 0.0f);
    EXPECT_EQ (c.inputScale, 0.0f);
    EXPECT_EQ (c.modulation, 0.0f);
    settings.freeze = false;
    settings.modDepth = 0.0f;

    settings.diffusion = 0.0f;
    EXPECT_FLOAT_EQ (SpaceEngine::computeControls (settings, 48000.0).damping, 0.8f);
    settings.diffusion = 1.0f;
    EXPECT_FLOAT_EQ (SpaceEngine::computeControls (settings, 48000.0).damping, 0.2f);

    settings = {};
    settings.decay = 20.0f;
    settings.motion = veltrane::MotionSpan::steady ({ veltrane::MotionTarget::spaceDepth, 1.0f });
    c = SpaceEngine::computeControls (settings, 48000.0);
    EXPECT_FLOAT_EQ (c.decayTime, 20.0f); // 20 x 1.3, limited
    EXPECT_FLOAT_EQ (c.modulation, 0.1f);
    // The longest decay keeps every comb below one.
    for (const auto feedback : c.combFeedback)
        EXPECT_LE (feedback, 0.998f);

    // The feedback is the same at every rate: the combs hold the same time at every rate.
    settings = {};
    settings.decay = 0.5f;
    const auto at48 = SpaceEngine::computeControls (settings, 48000.0).combFeedback;
    for (const auto rate : { 44100.0, 96000.0 })
        EXPECT_EQ (SpaceEngine::computeControls (settings, rate).combFeedback, at48) << rate;

    settings.shimmer = 0.5f;
    settings.coreZ = 1.0f; // H = 0.5 + 0.3, M = 0.2
    settings.motion = veltrane::MotionSpan::steady ({ veltrane::MotionTarget::shimmer, -0.4f });
    c = SpaceEngine::computeControls (settings, 44100.0);
    EXPECT_FLOAT_EQ (c.shimmer, 0.7f);
    EXPECT_FLOAT_EQ (c.modulation, 0.24f);
}

TEST (SpaceEngine, FreezeHoldsWhatItCaughtForAMinuteAndTakesNothingNew)
{
    // A second of noise, frozen a second later; then a minute with a second, louder burst in it.
    constexpr double rate = 48000.0;
    constexpr int second = 48000;
    SpaceEngine engine;
    engine.prepare (rate);
    auto settings = plainReverb();
    settings.decay = 3.5f;
    settings.size = 0.72f;
    settings.shimmerY = 0.82f;
    settings.modDepth = 0.5f;
    settings.coreZ = 0.5f; // modulation on, so freeze has to take it out of the loop

    juce::Random random (7);
    const auto noise = [&random] (int length, float level)
    {
        std::vector<float> samples (static_cast<std::size_t> (length));
        for (auto& s : samples)
            s = level * (2.0f * random.nextFloat() - 1.0f);
        return samples;
    };
    Stereo caught { noise (second, 0.3f), {} };
    caught.right = noise (second, 0.3f);
    caught.left.resize (2 * second);
    caught.right.resize (2 * second);
    runSpace (engine, caught, settings);

    settings.freeze = true;
    std::vector<double> levels; // dB of each second
    double dc = 0.0;
    for (int s = 0; s < 62; ++s)
    {
        // Seconds 30 and 31 bring a burst 10 dB louder than the one caught.
        Stereo bus = s == 30 || s == 31 ? Stereo { noise (second, 0.95f), noise (second, 0.95f) } : Stereo { std::vector<float> (second), std::vector<float> (second) };
        const auto out = runSpace (engine, bus, settings);
        levels.push_back (20.0 * std::log10 (rms (out.left, 0, second)));
        for (const auto v : out.left)
            dc += static_cast<double> (v);
    }
    // From the second after the switch (the 20 ms glide is over) to the end.
    const auto [lowest, highest] = std::minmax_element (levels.begin() + 1, levels.end());
    EXPECT_LT (*highest - *lowest, 1.0) << "from " << *lowest << " to " << *highest << " dB";
    EXPECT_NEAR (levels[32], levels[29], 1.0); // the louder burst did not get in
    EXPECT_GT (levels[1], -60.0); // and there is something held
    const auto mean = dc / (61.0 * second);
    EXPECT_LT (std::abs (mean), std::pow (10.0, -80.0 / 20.0));

    // Let go, it decays again.
    settings.freeze = false;
    Stereo silence { std::vector<float> (static_cast<std::size_t> (8 * second)), std::vector<float> (static_cast<std::size_t> (8 * second)) };
    const auto after = runSpace (engine, silence, settings);
    EXPECT_LT (20.0 * std::log10 (rms (after.left, 7 * second, 8 * second)), levels.back() - 40.0);
}

TEST (SpaceEngine, ShimmerAddsTheReverbAnOctaveUp)
{
    // A steady 500 Hz sine; the reverb settles fast (feedback about 0.59) and is linear without
    // modulation, so its output is a 500 Hz sine. The shimmer adds that output read at double
    // speed: a 1000 Hz component at 0.4 x H of its level, continuous within each ring lap.
    constexpr double rate = 48000.0, frequency = 500.0;
    constexpr int total = 120000, lapStart = 4 * 24000, begin = lapStart + 500, count = 19200;

    auto render = [&] (float shimmer)
    {
        SpaceEngine engine;
        engine.prepare (rate);
        auto settings = plainReverb();
        settings.decay = 0.5f;
        settings.size = 0.0f;
        settings.shimmer = shimmer;
        const auto input = wetbus::sine (total, frequency, rate, 0.5f);
        return runSpace (engine, { input, input }, settings);
    };

    const auto plain = render (0.0f);
    const auto shimmering = render (0.5f);
    std::vector<float> added (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        added[static_cast<std::size_t> (i)] = shimmering.left[static_cast<std::size_t> (begin + i)] - plain.left[static_cast<std::size_t> (begin + i)];

    const auto reverbLevel = amplitudeAt (plain.left.data() + begin, count, frequency, rate);
    ASSERT_GT (reverbLevel, 0.01);
    EXPECT_LT (amplitudeAt (plain.left.data() + begin, count, 2.0 * frequency, rate), 1e-3 * reverbLevel);

    EXPECT_NEAR (amplitudeAt (added.data(), count, 2.0 * frequency, rate), 0.4 * 0.5 * reverbLevel, 0.01 * reverbLevel);
    EXPECT_LT (amplitudeAt (added.data(), count, frequency, rate), 0.01 * reverbLevel);
}

namespace
{
/** The engine's algorithm one sample at a time, on the engine's own memories: the form in
    which it is easiest to read, against which the block-wise version is checked. */
void processOneSampleAtATime (SpaceEngine& e, float* left, float* right, int numSamples, const SpaceEngine::Settings& settings)
{
    const auto controls = SpaceEngine::computeControls (settings, e.sampleRate);
    for (auto* bank : { &e.combsL, &e.combsR })
        for (std::size_t k = 0; k < SpaceEngine::numCombs; ++k)
        {
            (*bank)[k].feedback = controls.combFeedback[k + (bank == &e.combsR ? SpaceEngine::numCombs : 0)];
            (*bank)[k].damping = controls.damping;
        }

    constexpr auto twoPi = 6.283185307179586f;
    const auto modStep = veltrane::PhaseRamp::stepFor (0.5 / e.sampleRate);
    const auto length = static_cast<int> (e.shimmerBufferL.size());
    for (int i = 0; i < numSamples; ++i)
    {
        const auto inL = left[i], inR = right[i];
        const auto phase = e.modPhase.advance (modStep, twoPi);
        float sine;
        veltrane::fastmath::preciseSin (&phase, &sine, 1);
        const auto m = sine * controls.coupling;

        const auto x = SpaceEngine::inputGain * controls.inputScale * (inL + inR);
        auto accL = 0.0f, accR = 0.0f;
        for (std::size_t k = 0; k < SpaceEngine::numCombs; ++k)
        {
            const auto outL = e.combsL[k].process (x + m * accL);
            const auto outR = e.combsR[k].process (x - m * accR);
            accL += outL;
            accR += outR;
        }
        auto yL = accL, yR = accR;
        for (auto& allPass : e.allPassesL)
            yL = allPass.process (yL);
        for (auto& allPass : e.allPassesR)
            yR = allPass.process (yR);

        if (controls.shimmer > 0.001f)
        {
            e.shimmerBufferL[static_cast<std::size_t> (e.shimmerWritePosL)] = yL;
            e.shimmerBufferR[static_cast<std::size_t> (e.shimmerWritePosR)] = yR;
            e.shimmerReadPos += 2.0f;
            if (e.shimmerReadPos >= static_cast<float> (length))
                e.shimmerReadPos -= static_cast<float> (length);
            const auto i0 = std::min (static_cast<int> (e.shimmerReadPos), length - 1);
            const auto frac = e.shimmerReadPos - static_cast<float> (i0);
            const auto i1 = static_cast<std::size_t> ((i0 + 1) % length);
            const auto at = static_cast<std::size_t> (i0);
            yL += 0.4f * controls.shimmer * (e.shimmerBufferL[at] * (1.0f - frac) + e.shimmerBufferL[i1] * frac);
            yR += 0.4f * controls.shimmer * (e.shimmerBufferR[at] * (1.0f - frac) + e.shimmerBufferR[i1] * frac);
            if (++e.shimmerWritePosL >= length)
                e.shimmerWritePosL = 0;
            if (++e.shimmerWritePosR >= length)
                e.shimmerWritePosR = 0;
        }
        left[i] = yL;
        right[i] = yR;
    }
}
} // namespace

TEST (SpaceEngine, BlockWiseProcessingComputesWhatOneSampleAtATimeComputes)
{
    // Rates whose shortest all-pass (and at 8 kHz the shortest comb) is shorter than a block;
    // blocks of every awkward size; two seconds, so the shimmer head laps the ring several times.
    constexpr int blockSizes[] { 1, 3, 4, 5, 17, 64, 255, 256, 257, 511, 512, 1000 };
    for (const auto rate : { 8000.0, 22050.0, 48000.0, 96000.0 })
        for (const auto shimmer : { 0.0f, 0.6f })
        {
            SpaceEngine blockWise, reference;
            blockWise.prepare (rate);
            reference.prepare (rate);
            auto settings = SpaceEngine::Settings {};
            settings.shimmer = shimmer;
            settings.shimmerZ = 0.5f;
            settings.modDepth = 0.8f;
            settings.decay = 4.0f;

            const auto total = static_cast<int> (2.0 * rate);
            auto left = wetbus::sine (total, 311.0, rate, 0.4f), right = wetbus::sine (total, 463.0, rate, 0.3f);
            auto expectedL = left, expectedR = right;
            processOneSampleAtATime (reference, expectedL.data(), expectedR.data(), total, settings);
            for (int start = 0, b = 0; start < total; ++b)
            {
                const auto n = std::min (blockSizes[b % 12], total - start);
                blockWise.process (left.data() + start, right.data() + start, n, settings);
                start += n;
            }

            int mismatches = 0;
            for (std::size_t i = 0; i < left.size(); ++i)
                mismatches += (left[i] != expectedL[i]) + (right[i] != expectedR[i]);
            EXPECT_EQ (mismatches, 0) << rate << " Hz, shimmer " << shimmer;
            EXPECT_EQ (blockWise.modPhase.phase, reference.modPhase.phase);
            EXPECT_EQ (blockWise.shimmerReadPos, reference.shimmerReadPos);
            EXPECT_EQ (blockWise.shimmerWritePosL, reference.shimmerWritePosL);
            EXPECT_EQ (blockWise.combsR[7].index, reference.combsR[7].index);
            EXPECT_EQ (blockWise.combsR[7].filterStore, reference.combsR[7].filterStore);
            EXPECT_EQ (blockWise.allPassesL[3].index, reference.allPassesL[3].index);
        }
}
