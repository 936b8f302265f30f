// Controls whose effect is easy to miss: each changes the sound with its module on, and
// each leaves it exactly as it was at its neutral value.
#include "ChainScenarios.h"
#include "dsp/DepthStage.h"
#include "dsp/DualVoiceDSP.h"
#include "dsp/Equaliser.h"
#include "dsp/MotionSource.h"
#include "dsp/ToneTilt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using veltrane::Param;
namespace sc = veltrane::scenarios;
constexpr double pi = 3.14159265358979323846;

struct ControlCase
{
    const char* name;
    Param control;
    float neutral, changed;
    // Settings that put the control's module in play, written after the control so that they
    // also undo whatever a macro choice wrote.
    std::vector<std::pair<Param, float>> moduleOn;
};

/** The delay values the mode macros write, held at their defaults. */
std::vector<std::pair<Param, float>> heldDelay()
{
    return { { Param::spaceEnabled, 0.0f }, { Param::delayTime, 375.0f }, { Param::delayFeedback, 0.45f }, { Param::delayTone, 0.5f }, { Param::delayDucking, 0.0f }, { Param::delayPingPong, 0.0f }, { Param::delayReverse, 0.0f } };
}

/** Motion on the filter, at full depth; rate and depth also undo the type macro. */
std::vector<std::pair<Param, float>> heldMotion()
{
    return { { Param::motionTarget, 0.0f }, { Param::motionRate, 3.0f }, { Param::motionDepth, 1.0f } };
}

std::vector<ControlCase> controlCases()
{
    return {
        { "presence", Param::eqPresenceGain, 0.0f, 6.0f, {} },
        { "envAmount", Param::filterEnvAmount, 0.0f, 1.0f, { { Param::filterCutoff, 800.0f } } },
        { "series", Param::filterSeries, 0.0f, 1.0f, { { Param::filterCutoff, 800.0f } } },
        { "comb", Param::filterType, 1.0f, 5.0f, {} },
        { "formant", Param::filterType, 1.0f, 6.0f, {} },
        { "reverse", Param::delayReverse, 0.0f, 1.0f, { { Param::spaceEnabled, 0.0f } } },
        { "multiTap", Param::delayMode, 0.0f, 2.0f, heldDelay() },
        { "shimmerEcho", Param::delayMode, 0.0f, 4.0f, heldDelay() },
        { "motionShape", Param::motionShape, 0.0f, 1.0f, heldMotion() },
        { "motionEnvelope", Param::motionType, 0.0f, 1.0f, heldMotion() },
        { "motionStep", Param::motionType, 0.0f, 2.0f, heldMotion() },
        { "motionRandom", Param::motionType, 0.0f, 3.0f, heldMotion() },
        { "outputWidth", Param::outputWidth, 1.0f, 0.0f, {} },
        { "masterDepth", Param::masterDepth, 0.5f, 1.0f, {} },
        { "toneOffset", Param::dualToneOffset, 0.0f, 1.0f, { { Param::harmonyEnabled, 0.0f }, { Param::dryZ, 0.5f } } },
        { "dualHumanize", Param::dualHumanize, 0.2f, 1.0f, { { Param::harmonyEnabled, 0.0f }, { Param::dryZ, 0.5f } } },
    };
}

sc::StereoSignal renderWith (const std::vector<std::pair<Param, float>>& settings)
{
    auto processor = sc::makeProcessor (-1);
    for (const auto& [p, v] : settings)
        sc::setPlainValue (*processor, p, v);
    const auto input = sc::makeSignal (sc::SignalKind::pluckedMelody, static_cast<int> (2.0 * sc::sampleRate), sc::sampleRate);
    return sc::render (*processor, input, { sc::blockSize });
}

double differenceDb (const sc::StereoSignal& a, const sc::StereoSignal& b)
{
    double signal = 0.0, difference = 0.0;
    for (std::size_t i = 0; i < a.left.size(); ++i)
        for (const auto& [x, y] : { std::pair { a.left[i], b.left[i] }, std::pair { a.right[i], b.right[i] } })
        {
            signal += static_cast<double> (x) * static_cast<double> (x);
            difference += (static_cast<double> (y) - static_cast<double> (x)) * (static_cast<double> (y) - static_cast<double> (x));
        }
    return 10.0 * std::log10 (std::max (difference, 1e-300) / signal);
}

class EveryControlActs : public testing::TestWithParam<ControlCase>
{
};
} // namespace

std::string controlName (const testing::TestParamInfo<ControlCase>& caseInfo);

TEST_P (EveryControlActs, ChangeTheOutputWithTheirModuleOnAndNothingAtTheirNeutralValue)
{
    const auto& c = GetParam();
    const auto withControl = [&c] (std::vector<std::pair<Param, float>> controlValues)
    {
        controlValues.insert (controlValues.end(), c.moduleOn.begin(), c.moduleOn.end());
        return controlValues;
    };
    const auto reference = renderWith (c.moduleOn);

    // There and back: the neutral value itself, after the changed one.
    const auto atNeutral = renderWith (withControl ({ { c.control, c.changed }, { c.control, c.neutral } }));
    for (std::size_t i = 0; i < reference.left.size(); ++i)
    {
        ASSERT_EQ (atNeutral.left[i], reference.left[i]) << c.name << " at sample " << i;
        ASSERT_EQ (atNeutral.right[i], reference.right[i]) << c.name << " at sample " << i;
    }

    const auto changeDb = differenceDb (reference, renderWith (withControl ({ { c.control, c.changed } })));
    if (std::getenv ("VELTRANE_PRINT_ERRORS") != nullptr)
        std::printf ("%-16s %8.1f dB\n", c.name, changeDb);
    EXPECT_GT (changeDb, -40.0) << c.name;
}

std::string controlName (const testing::TestParamInfo<ControlCase>& caseInfo)
{
    return caseInfo.param.name;
}

INSTANTIATE_TEST_SUITE_P (Controls, EveryControlActs, testing::ValuesIn (controlCases()), controlName);

TEST (PresenceBand, RaisesA5kHzSineBy6dBAndLeavesTheChainAtZero)
{
    constexpr double rate = 48000.0;
    Equaliser equaliser;
    equaliser.updateCoefficients (rate, 0.0f, 0.0f, 0.0f, 6.0f);
    EXPECT_TRUE (equaliser.presenceActive());

    const auto gainAt = [&equaliser] (double frequency)
    {
        equaliser.reset();
        juce::AudioBuffer<float> bus (2, 48000);
        for (int i = 0; i < 48000; ++i)
            for (int channel = 0; channel < 2; ++channel)
                bus.setSample (channel, i, 0.2f * static_cast<float> (std::sin (2.0 * pi * frequency * i / rate)));
        equaliser.process (bus, 48000);
        double s = 0.0, c = 0.0;
        for (int i = 24000; i < 48000; ++i)
        {
            s += static_cast<double> (bus.getSample (0, i)) * std::sin (2.0 * pi * frequency * i / rate);
            c += static_cast<double> (bus.getSample (0, i)) * std::cos (2.0 * pi * frequency * i / rate);
        }
        return 2.0 * std::sqrt (s * s + c * c) / 24000.0 / 0.2;
    };
    EXPECT_NEAR (20.0 * std::log10 (gainAt (5000.0)), 6.0, 0.05);
    EXPECT_NEAR (20.0 * std::log10 (gainAt (200.0)), 0.0, 0.1); // far below: untouched

    equaliser.updateCoefficients (rate, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE (equaliser.presenceActive());
}

TEST (OutWidth, ZeroMakesLeftEqualRightAndTwoDoublesTheSide)
{
    auto processor = sc::makeProcessor (-1);
    sc::setPlainValue (*processor, Param::outputWidth, 0.0f);
    const auto input = sc::makeSignal (sc::SignalKind::noiseBursts, 48000, sc::sampleRate);
    const auto mono = sc::render (*processor, input, { sc::blockSize });
    for (std::size_t i = 0; i < mono.left.size(); ++i)
        ASSERT_EQ (mono.left[i], mono.right[i]) << i;

    // Width 2 against width 1 (limiter off): twice the side, the same mid.
    auto plain = sc::makeProcessor (-1), wide = sc::makeProcessor (-1);
    sc::setPlainValue (*wide, Param::outputWidth, 2.0f);
    const auto a = sc::render (*plain, input, { sc::blockSize }), b = sc::render (*wide, input, { sc::blockSize });
    for (std::size_t i = 0; i < a.left.size(); i += 7)
    {
        EXPECT_NEAR (b.left[i] - b.right[i], 2.0f * (a.left[i] - a.right[i]), 1e-5f);
        EXPECT_NEAR (b.left[i] + b.right[i], a.left[i] + a.right[i], 1e-5f);
    }
}

TEST (MasterDepth, FartherAddsReflectionsAndLosesAirCloserAddsAir)
{
    const auto farther = DepthStage::shapeFor (1.0f), closer = DepthStage::shapeFor (0.0f), neutral = DepthStage::shapeFor (0.5f);
    EXPECT_GT (farther.reflectionGain, 0.0f);
    EXPECT_LT (farther.highShelfDb, 0.0f);
    EXPECT_LT (farther.directGain, 1.0f);
    EXPECT_GT (closer.highShelfDb, 0.0f);
    EXPECT_EQ (closer.reflectionGain, 0.0f);
    EXPECT_EQ (neutral.reflectionGain, 0.0f);
    EXPECT_EQ (neutral.highShelfDb, 0.0f);
    EXPECT_TRUE (DepthStage::isNeutral (0.5f));

    // An impulse at depth 1: the direct sound lowered, the first reflection 7.3 ms later on the left.
    DepthStage stage;
    stage.prepare (48000.0);
    juce::AudioBuffer<float> buffer (2, 2048);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    stage.process (buffer, 2048, 1.0f);
    const auto firstReflection = static_cast<int> (0.0073 * 48000.0);
    auto early = 0.0f;
    for (int i = firstReflection - 2; i < firstReflection + 12; ++i)
        early = std::max (early, std::abs (buffer.getSample (0, i)));
    EXPECT_GT (early, 0.05f);
    auto before = 0.0f;
    for (int i = 40; i < firstReflection - 4; ++i)
        before = std::max (before, std::abs (buffer.getSample (0, i)));
    EXPECT_LT (before, 0.2f * early);
}

TEST (DualToneOffset, TiltsTheDoubledVoiceAroundItsPivot)
{
    const auto levelThrough = [] (float amount, double frequency)
    {
        ToneTilt tilt;
        tilt.prepare (48000.0);
        juce::AudioBuffer<float> bus (2, 48000);
        for (int i = 0; i < 48000; ++i)
            for (int channel = 0; channel < 2; ++channel)
                bus.setSample (channel, i, static_cast<float> (std::sin (2.0 * pi * frequency * i / 48000.0)));
        const auto before = bus.getMagnitude (0, 24000, 24000);
        tilt.process (bus, 48000, amount);
        return static_cast<double> (bus.getMagnitude (0, 24000, 24000) / before);
    };
    EXPECT_GT (20.0 * std::log10 (levelThrough (1.0f, 8000.0)), 4.5); // brighter: highs up ...
    EXPECT_LT (20.0 * std::log10 (levelThrough (1.0f, 60.0)), -4.5); // ... lows down
    EXPECT_LT (20.0 * std::log10 (levelThrough (-1.0f, 8000.0)), -3.0); // darker: highs down
    EXPECT_EQ (levelThrough (0.0f, 8000.0), 1.0); // 0: not touched at all
    EXPECT_EQ (levelThrough (0.0f, 60.0), 1.0);
}

TEST (DualHumanize, TheDelayWandersSlowlyAboveTheDefaultAndNotAtOrBelowIt)
{
    EXPECT_EQ (DualVoiceDSP::humanizeAmount (0.0f), 0.0f);
    EXPECT_EQ (DualVoiceDSP::humanizeAmount (0.2f), 0.0f);
    EXPECT_NEAR (DualVoiceDSP::humanizeAmount (0.6f), 0.5f, 1e-6f);
    EXPECT_EQ (DualVoiceDSP::humanizeAmount (1.0f), 1.0f);

    // A click every 100 ms through the doubler at full humanize: the click comes out at a
    // delay that moves (by up to 1.5 ms) instead of always 288 samples behind.
    DualVoiceDSP doubler;
    doubler.prepare (48000.0);
    DualVoiceDSP::Settings settings;
    settings.drift = 0.0f;
    settings.detuneCents = 0.0f; // the detune's taps would sweep the delay too
    settings.humanize = 1.0f;
    const DualVoiceDSP::Coordinates coordinates;
    juce::AudioBuffer<float> input (2, 4800), output (2, 4800);
    auto smallest = 1.0e9, largest = 0.0;
    for (int click = 0; click < 40; ++click)
    {
        input.clear();
        input.setSample (0, 0, 1.0f);
        input.setSample (1, 0, 1.0f);
        doubler.process (input, 4800, output, settings, coordinates);
        double weighted = 0.0, total = 0.0;
        for (int i = 1; i < 600; ++i)
        {
            const auto v = std::abs (static_cast<double> (output.getSample (0, i)));
            weighted += v * i;
            total += v;
        }
        const auto arrival = weighted / total;
        smallest = std::min (smallest, arrival);
        largest = std::max (largest, arrival);
    }
    EXPECT_GT (largest - smallest, 12.0); // more than a quarter ms of wander
    EXPECT_LT (largest - smallest, 2.0 * 72.0 + 2.0); // never beyond +-1.5 ms
}

TEST (MotionTypes, TheLfoMorphsFromSineToTriangleToSquare)
{
    for (const auto phase : { 0.05f, 0.125f, 0.3f, 0.6f, 0.9f })
        EXPECT_EQ (MotionSource::lfoShape (phase, 0.0f), std::sin (6.283185307179586f * phase));
    EXPECT_NEAR (MotionSource::lfoShape (0.125f, 0.5f), 0.5f, 1e-6f); // triangle
    EXPECT_NEAR (MotionSource::lfoShape (0.25f, 0.5f), 1.0f, 1e-6f);
    EXPECT_NEAR (MotionSource::lfoShape (0.625f, 0.5f), -0.5f, 1e-6f);
    EXPECT_NEAR (MotionSource::lfoShape (0.125f, 1.0f), 1.0f, 1e-6f); // square
    EXPECT_NEAR (MotionSource::lfoShape (0.625f, 1.0f), -1.0f, 1e-6f);
    EXPECT_NEAR (MotionSource::lfoShape (0.125f, 0.75f), 0.75f, 1e-6f); // half way to the square
}

TEST (MotionTypes, StepHoldsOneRandomValuePerCycleAndRandomMovesSmoothly)
{
    const juce::AudioBuffer<float> silence (2, 480);
    MotionSource stepSource, randomSource;
    stepSource.prepare (48000.0);
    randomSource.prepare (48000.0);

    // 2 Hz, blocks of 480 samples: 50 blocks per cycle, 20 cycles.
    const auto cycles = 480.0 * 2.0 / 48000.0;
    std::vector<float> steps, smooth;
    for (int block = 0; block < 1000; ++block)
    {
        const auto phase = static_cast<float> (std::fmod ((block + 1) * cycles, 1.0));
        steps.push_back (stepSource.blockValue (MotionSource::step, 0.0f, phase, cycles, 2.0, 0.5f, silence, 480));
        smooth.push_back (randomSource.blockValue (MotionSource::random, 0.0f, phase, cycles, 2.0, 0.5f, silence, 480));
    }

    // Step: changes only at cycle boundaries (every 50th block), and nearly always then.
    int changes = 0;
    for (std::size_t i = 1; i < steps.size(); ++i)
        if (steps[i] != steps[i - 1])
        {
            ++changes;
            EXPECT_EQ ((i + 1) % 50, 0u) << "a step inside a cycle at block " << i;
        }
    EXPECT_GE (changes, 18);
    EXPECT_LE (changes, 20);

    // Random: never a jump (a half cosine over 50 blocks moves at most pi/2 x 2 x depth / 50
    // per block), yet it covers the range over the 20 cycles.
    auto largestStep = 0.0f, low = 1.0f, high = -1.0f;
    for (std::size_t i = 1; i < smooth.size(); ++i)
        largestStep = std::max (largestStep, std::abs (smooth[i] - smooth[i - 1]));
    for (auto v : smooth)
        low = std::min (low, v), high = std::max (high, v);
    EXPECT_LT (largestStep, 0.5f * 3.1416f / 50.0f * 1.01f);
    EXPECT_GT (high - low, 0.5f);
    for (auto v : steps)
        EXPECT_LE (std::abs (v), 0.5f);
}

TEST (MotionTypes, EnvelopeFollowsALevelStep)
{
    MotionSource source;
    source.prepare (48000.0);
    juce::AudioBuffer<float> quiet (2, 480), loud (2, 480);
    quiet.clear();
    for (int i = 0; i < 480; ++i)
        for (int channel = 0; channel < 2; ++channel)
        {
            loud.setSample (channel, i, 0.5f * static_cast<float> (std::sin (2.0 * pi * 300.0 * i / 48000.0)));
            quiet.setSample (channel, i, 0.0005f * static_cast<float> (std::sin (2.0 * pi * 300.0 * i / 48000.0)));
        }

    const auto next = [&source] (const juce::AudioBuffer<float>& block)
    { return source.blockValue (MotionSource::envelope, 0.0f, 0.0f, 0.04, 4.0, 0.8f, block, 480); };
    float value = 0.0f;
    for (int b = 0; b < 20; ++b)
        value = next (quiet);
    EXPECT_LT (value, 0.05f); // -66 dBFS: below the floor
    value = next (loud);
    value = next (loud);
    // -6 dBFS: 54 of 60 dB, 0.9 x depth, reached within two 10 ms blocks.
    EXPECT_NEAR (value, 0.8f * 0.9f, 0.03f);
    // The fall takes one period of the rate (4 Hz: 250 ms): half way down after ~70 ms it is
    // still well up, after two seconds it is gone.
    for (int b = 0; b < 7; ++b)
        value = next (quiet);
    EXPECT_GT (value, 0.5f);
    for (int b = 0; b < 200; ++b)
        value = next (quiet);
    EXPECT_LT (value, 0.05f);
}

namespace
{
class TempoPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        return info;
    }
};

/** The motion values of `blocks` blocks of 480 samples for a type at a free rate of 0.1 Hz,
    synced (120 bpm, "1/4": 2 Hz) or not, dynamics off; the input is loud for the first block,
    then silent. */
std::vector<float> motionValues (int type, bool sync, int blocks)
{
    auto processor = sc::makeProcessor (-1, 48000.0, 480);
    TempoPlayHead playHead;
    processor->setPlayHead (&playHead);
    sc::setPlainValue (*processor, Param::motionType, static_cast<float> (type));
    sc::setPlainValue (*processor, Param::motionRate, 0.1f);
    sc::setPlainValue (*processor, Param::motionDepth, 1.0f);
    sc::setPlainValue (*processor, Param::motionSync, sync ? 1.0f : 0.0f);
    sc::setPlainValue (*processor, Param::delayDivision, 5.0f);
    // The envelope follows the input as it comes, not as the compressor before it shapes it.
    sc::setPlainValue (*processor, Param::dynamicsEnabled, 0.0f);

    std::vector<float> values;
    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        block.clear();
        if (b == 0)
            for (int i = 0; i < 480; ++i)
                block.setSample (0, i, 0.9f), block.setSample (1, i, 0.9f);
        processor->processBlock (block, midi);
        values.push_back (processor->getChain().getMotionValue());
    }
    processor->setPlayHead (nullptr);
    return values;
}

float travel (const std::vector<float>& values)
{
    auto sum = 0.0f;
    for (std::size_t i = 1; i < values.size(); ++i)
        sum += std::abs (values[i] - values[i - 1]);
    return sum;
}
} // namespace

TEST (MotionTypes, EveryTypeRunsAtTheHostTempoWhenSynced)
{
    // 500 blocks are 5 s: ten cycles at the synced 2 Hz, half a cycle at the free 0.1 Hz.
    for (const auto type : { MotionSource::lfo, MotionSource::step, MotionSource::random, MotionSource::orbit })
        EXPECT_GT (travel (motionValues (type, true, 500)), 5.0f * travel (motionValues (type, false, 500))) << "type " << type;

    // The steps of "Step" fall every 50 blocks (half a second).
    const auto steps = motionValues (MotionSource::step, true, 500);
    for (std::size_t i = 1; i < steps.size(); ++i)
    {
        if (steps[i] != steps[i - 1])
        {
            EXPECT_EQ ((i + 1) % 50, 0u) << i;
        }
    }

    // "Envelope" falls over one period of the rate: half a second synced, ten seconds free
    // (held to five); it rises alike (-2 dBFS after one 10 ms block: about 0.83).
    const auto synced = motionValues (MotionSource::envelope, true, 100), free = motionValues (MotionSource::envelope, false, 100);
    EXPECT_GT (synced.front(), 0.8f);
    EXPECT_NEAR (free.front(), synced.front(), 0.01f);
    EXPECT_GT (synced.front() - synced.back(), 5.0f * (free.front() - free.back()));
}
