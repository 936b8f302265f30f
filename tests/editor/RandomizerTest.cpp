/*
 * Checks the randomizer that a top-bar press runs on a processor's parameter tree. Each press is
 * driven by a seeded juce::Random, and a twin generator with the same seed replays its draws in
 * the same order: 21 sphere coordinates, then 11 effect values, then a 33rd draw that picks the
 * delay mode from Randomizer::delayModeItems. seedLandingOn searches for a seed whose 33rd draw
 * lands on a wanted mode, so a test can choose between staying in the current mode and running
 * that mode's macro. The tests then compare stored values, untouched parameters, gesture counts,
 * the reset flag and a tree that lacks most parameters.
 */
#include "topbar/Randomizer.h"
#include "GestureCounter.h"
#include "ParameterTestHelpers.h"
#include "ProcessorWithParameters.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using veltrane::Param;
using namespace testhelpers;

namespace
{
// The seven nodes whose .x, .y and .z parameters a press writes, in the order the draws are taken;
// 7 × 3 gives the 21 coordinate draws.
const char* const nodeIds[] { "zurovorez.dry", "zurovorez.voiceA", "zurovorez.voiceB", "zurovorez.dual", "zurovorez.delay", "zurovorez.shimmer", "zurovorez.core" };

// One effect parameter and the slice of its 0–1 range that a draw r lands in; the rows are listed
// in draw order, so the twin replays depend on the array's order.
struct EffectRange
{
    Param parameter;
    // E.g. delay.tone with offset 0.3 and span 0.5 takes normalised values from 0.3 to 0.8.
    float offset, span; // normalised: offset + span * r
};
// The eleven effect draws, taken after the coordinates: draws 22 to 32 of a press.
const EffectRange effectRanges[] {
    { Param::spaceShimmer, 0.0f, 0.5f },
    { Param::spaceModDepth, 0.1f, 0.3f },
    { Param::delayFeedback, 0.0f, 0.5f },
    { Param::delayTone, 0.3f, 0.5f },
    { Param::delayWidth, 0.4f, 0.5f },
    { Param::dualDetune, 0.0f, 0.4f },
    { Param::dualWidth, 0.4f, 0.55f },
    { Param::dualDrift, 0.0f, 0.45f },
    { Param::harmonySpread, 0.4f, 0.5f },
    { Param::harmonyHumanize, 0.15f, 0.35f },
    { Param::harmonyFormant, 0.3f, 0.4f },
};

/** The normalised value a parameter holds after `normalised` was written (snapped to its step). */
float storedNormalised (VeltraneProcessor& processor, const juce::String& id, float normalised)
{
    // Runs the value through the parameter's own range: to plain units, snapped to a legal step,
    // and back to 0–1. A stepped parameter is then compared with a value it can actually hold
    // rather than with the raw draw.
    auto* parameter = processor.apvts.getParameter (id);
    const auto& range = parameter->getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (normalised)));
}

float normalisedValue (VeltraneProcessor& processor, const juce::String& id)
{
    // getValue reports the normalised 0–1 value, the same scale storedNormalised returns.
    return processor.apvts.getParameter (id)->getValue();
}

void press (VeltraneProcessor& processor, juce::Random& random)
{
    // A fresh Randomizer for each press shares the caller's generator, so consecutive presses
    // continue one random sequence. The chain's resetRequested flag is handed over for the press
    // to set.
    Randomizer (random).randomize (processor.apvts, processor.getChain().resetRequested);
}

/** The delay mode item a press with this generator will land on: the 33rd draw. */
int predictedModeItem (juce::int64 seed)
{
    // Skips the 32 float draws of coordinates and effects, then takes the mode index 0–2 exactly
    // as a press does.
    juce::Random twin (seed);
    for (int i = 0; i < 32; ++i)
        twin.nextFloat();
    return Randomizer::delayModeItems[twin.nextInt (3)];
}

juce::int64 seedLandingOn (int item)
{
    // Tries seeds 1, 2, 3 … until the predicted mode equals item, so item must be one of
    // delayModeItems for the search to end.
    for (juce::int64 seed = 1;; ++seed)
        if (predictedModeItem (seed) == item)
            return seed;
}

} // namespace

TEST (RandomizerTest, APressWritesTheDrawsInOrderIntoTheirRanges)
{
    VeltraneProcessor processor;
    // A fresh processor is in Stereo (mode 0), so a seed landing on 0 leaves the delay macro out
    // and every drawn value stays as written.
    const juce::int64 seed = seedLandingOn (0); // Stereo, the current mode: no macro runs
    juce::Random random (seed);
    press (processor, random);

    // The same draws, worked through by hand.
    juce::Random twin (seed);
    // Replays the draws node by node, x then y then z, the order in which the press takes them.
    for (const juce::String node : nodeIds)
    {
        const auto rx = twin.nextFloat();
        // voiceA x lies in 0 to 0.4 and voiceB x in 0.6 to 1.0. Every other axis is 0.5 ± 0.35,
        // i.e. 0.15 to 0.85; for example r = 0.25 gives 0.5 + 0.35 × −0.5 = 0.325.
        const auto x = node == "zurovorez.voiceA" ? 0.4f * rx : node == "zurovorez.voiceB" ? 0.6f + 0.4f * rx
                                                                                           : 0.5f + 0.35f * (2.0f * rx - 1.0f);
        const auto y = 0.5f + 0.35f * (2.0f * twin.nextFloat() - 1.0f);
        const auto z = 0.5f + 0.35f * (2.0f * twin.nextFloat() - 1.0f);
        // The tolerance is 1e-6 on the normalised scale; the expected side is snapped through the
        // parameter's range first.
        EXPECT_NEAR (normalisedValue (processor, node + ".x"), storedNormalised (processor, node + ".x", x), 1e-6f) << node;
        EXPECT_NEAR (normalisedValue (processor, node + ".y"), storedNormalised (processor, node + ".y", y), 1e-6f) << node;
        EXPECT_NEAR (normalisedValue (processor, node + ".z"), storedNormalised (processor, node + ".z", z), 1e-6f) << node;
    }
    // The effect draws follow the coordinates in array order, so the twin's state here matches the
    // press's state after 21 draws.
    for (const auto& effect : effectRanges)
    {
        const auto id = toString (veltrane::definition (effect.parameter).id);
        EXPECT_NEAR (normalisedValue (processor, id), storedNormalised (processor, id, effect.offset + effect.span * twin.nextFloat()), 1e-6f) << id;
    }
    // The 33rd draw must pick item 0, as the seed was chosen to do, and the plain mode stays at 0.
    EXPECT_EQ (Randomizer::delayModeItems[twin.nextInt (3)], 0);
    EXPECT_EQ (plain (processor, Param::delayMode), 0.0f);
}

TEST (RandomizerTest, OverManyPressesEveryValueStaysInItsRangeAndTheModeIsOneOfThree)
{
    VeltraneProcessor processor;
    // A fixed seed keeps the 400 presses repeatable.
    juce::Random random (20260412);
    std::set<int> modesSeen;

    for (int pressNumber = 0; pressNumber < 400; ++pressNumber)
    {
        // Recorded before the press, because a mode change lets the macro overwrite the drawn
        // feedback and tone.
        const auto modeBefore = static_cast<int> (plain (processor, Param::delayMode));
        press (processor, random);

        for (const juce::String node : nodeIds)
            for (const auto* axis : { ".x", ".y", ".z" })
            {
                // The coordinates are read as plain values and checked against the same bounds the
                // draws use.
                const auto value = processor.apvts.getRawParameterValue (node + axis)->load();
                auto low = 0.15f, high = 0.85f;
                if (juce::String (axis) == ".x" && node == "zurovorez.voiceA")
                    low = 0.0f, high = 0.4f;
                if (juce::String (axis) == ".x" && node == "zurovorez.voiceB")
                    low = 0.6f, high = 1.0f;
                EXPECT_GE (value, low) << node << axis;
                EXPECT_LE (value, high) << node << axis;
            }

        const auto mode = static_cast<int> (plain (processor, Param::delayMode));
        // Only items 0, 1 and 4 may come out; ASSERT stops this test at the first other value.
        ASSERT_TRUE (mode == 0 || mode == 1 || mode == 4) << mode;
        modesSeen.insert (mode);

        for (const auto& effect : effectRanges)
        {
            // A changed mode overwrites the drawn feedback and tone with its own row.
            if (mode != modeBefore && (effect.parameter == Param::delayFeedback || effect.parameter == Param::delayTone))
                continue;

            // Bounds are converted to plain units through the parameter's own range, with 1e-4 of
            // slack for step snapping and float rounding.
            auto& parameter = testhelpers::parameter (processor, effect.parameter);
            const auto low = parameter.convertFrom0to1 (effect.offset);
            const auto high = parameter.convertFrom0to1 (effect.offset + effect.span);
            const auto value = plain (processor, effect.parameter);
            EXPECT_GE (value, low - 1e-4f) << veltrane::definition (effect.parameter).id;
            EXPECT_LE (value, high + 1e-4f) << veltrane::definition (effect.parameter).id;
        }
    }

    // Over 400 presses each of the three modes must have appeared at least once.
    EXPECT_EQ (modesSeen, (std::set<int> { 0, 1, 4 }));
}

TEST (RandomizerTest, APressNeverTouchesKeyScaleIntervalsSwitchesMixEqMasterOutputBypassOrMotion)
{
    VeltraneProcessor processor;
    // Every parameter is moved off its default first, so a press that reset something to its
    // default would also show up as a change.
    setAllToNonDefaults (processor);
    const auto before = snapshot (processor);

    // What a press may write: the 21 coordinates, the 11 effect values, the delay mode and the
    // fields of the delay macro (the reverse switch among them).
    std::set<std::size_t> written;
    // Coordinate parameters are found by their string id, effects and delay fields by their enum
    // index; both land in one set of indices.
    for (const juce::String node : nodeIds)
        for (const auto* axis : { ".x", ".y", ".z" })
            written.insert (static_cast<std::size_t> (veltrane::findParameterIndex ((node + axis).toStdString())));
    for (const auto& effect : effectRanges)
        written.insert (veltrane::index (effect.parameter));
    for (const auto p : { Param::delayMode, Param::delayTime, Param::delayDucking, Param::delayPingPong, Param::delayReverse })
        written.insert (veltrane::index (p));
    // 21 coordinates + 11 effects + delay mode, time, ducking, ping-pong and reverse = 37.
    // Feedback and tone are already among the effect rows, which is why the macro's fields add
    // only four.
    ASSERT_EQ (written.size(), 37u);

    juce::Random random (99);
    // Sixty presses, so the comparison covers many draws rather than a single one.
    for (int i = 0; i < 60; ++i)
        press (processor, random);

    const auto after = snapshot (processor);
    int unchangedChecked = 0;
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        if (written.count (i) != 0)
            continue;
        EXPECT_EQ (after[i], before[i]) << veltrane::parameterTable[i].id;
        ++unchangedChecked;
    }
    // 102 parameters minus the 37 a press may write leaves 65; the count proves the loop visited
    // every other parameter.
    EXPECT_EQ (unchangedChecked, 65);

    // The spot checks: key, scale, intervals, switches, mix, EQ, master, output, bypass, motion.
    for (const auto p : { Param::harmonyKey, Param::harmonyScale, Param::harmonyVoiceAInterval, Param::harmonyVoiceBInterval, Param::delayEnabled, Param::mixWet, Param::mixKillDry, Param::eqPreset, Param::eqLowGain, Param::masterStyle, Param::masterSaturate, Param::outputGain, Param::bypass, Param::motionType, Param::motionRate, Param::motionSync })
        EXPECT_EQ (written.count (veltrane::index (p)), 0u) << veltrane::definition (p).id;
}

TEST (RandomizerTest, MovingFromStereoToPingPongEndsWithThePingPongRow)
{
    VeltraneProcessor processor;
    // Precondition: a fresh processor starts in Stereo, so landing on item 1 is a mode change.
    ASSERT_EQ (plain (processor, Param::delayMode), 0.0f);
    juce::Random random (seedLandingOn (1));
    press (processor, random);

    EXPECT_EQ (plain (processor, Param::delayMode), 1.0f);
    // These are the Ping Pong row's values. The macro writes them after the draws, so they replace
    // the drawn feedback and tone.
    EXPECT_FLOAT_EQ (plain (processor, Param::delayTime), 420.0f);
    EXPECT_FLOAT_EQ (plain (processor, Param::delayFeedback), 0.55f);
    EXPECT_FLOAT_EQ (plain (processor, Param::delayTone), 0.5f);
    EXPECT_FLOAT_EQ (plain (processor, Param::delayDucking), 0.15f);
    EXPECT_EQ (plain (processor, Param::delayPingPong), 1.0f);
}

TEST (RandomizerTest, LandingOnTheCurrentModeKeepsTheDrawnFeedbackAndToneAndTheOtherDelayFields)
{
    VeltraneProcessor processor;
    // Non-default time, ducking and ping-pong values, which a macro would overwrite; they must
    // survive a press that stays in Stereo.
    setPlain (processor, Param::delayTime, 999.0f);
    setPlain (processor, Param::delayDucking, 0.77f);
    setPlain (processor, Param::delayPingPong, 1.0f);
    const auto seed = seedLandingOn (0);
    juce::Random random (seed);
    press (processor, random);

    juce::Random twin (seed);
    // Skips the 21 coordinate draws plus the two effect rows before delay.feedback. The next two
    // draws are feedback (0 + 0.5r) and tone (0.3 + 0.5r).
    for (int i = 0; i < 21 + 2; ++i) // the coordinates, space.shimmer and space.modDepth
        twin.nextFloat();
    const auto feedback = 0.5f * twin.nextFloat();
    const auto tone = 0.3f + 0.5f * twin.nextFloat();

    EXPECT_EQ (plain (processor, Param::delayMode), 0.0f);
    EXPECT_NEAR (parameter (processor, Param::delayFeedback).getValue(), storedNormalised (processor, "delay.feedback", feedback), 1e-6f);
    EXPECT_NEAR (parameter (processor, Param::delayTone).getValue(), storedNormalised (processor, "delay.tone", tone), 1e-6f);
    EXPECT_FLOAT_EQ (plain (processor, Param::delayTime), 999.0f);
    EXPECT_FLOAT_EQ (plain (processor, Param::delayDucking), 0.77f);
    EXPECT_EQ (plain (processor, Param::delayPingPong), 1.0f);
}

TEST (RandomizerTest, EveryWriteIsOneCompleteGestureAndThePressRequestsAnEngineReset)
{
    VeltraneProcessor processor;
    // Cleared first, so only the press can set it.
    processor.getChain().resetRequested.store (false);
    GestureCounter counter (processor);
    juce::Random random (seedLandingOn (4)); // Stereo to Shimmer Echo: the macro writes too
    press (processor, random);

    EXPECT_TRUE (processor.getChain().resetRequested.load());
    // No parameter changed outside a begin/end gesture pair, and no gesture was left open.
    EXPECT_EQ (counter.changesOutsideGesture, 0);
    EXPECT_TRUE (counter.open.empty());

    // 33 writes of the press and the macro's 6 (delay.feedback and delay.tone twice).
    int gestures = 0;
    // Each written parameter is begun once, except feedback and tone, which the draw and then the
    // macro each write. Every begin needs a matching end.
    for (const auto& [index, count] : counter.begun)
    {
        const auto p = static_cast<Param> (index);
        const auto twice = p == Param::delayFeedback || p == Param::delayTone;
        EXPECT_EQ (count, twice ? 2 : 1) << veltrane::parameterTable[static_cast<std::size_t> (index)].id;
        EXPECT_EQ (counter.ended[index], count);
        gestures += count;
    }
    // 33 = 21 coordinates + 11 effects + the mode; the macro's 6 writes include feedback and tone
    // a second time.
    EXPECT_EQ (gestures, 33 + 6);
}

TEST (RandomizerTest, AParameterTheTreeLacksIsSkipped)
{
    // A tree with only two of the parameters a press writes.
    ProcessorWithParameters two ("Two", { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "space.shimmer", 1 }, "Shimmer", 0.0f, 1.0f, 0.9f), std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "delay.mode", 1 }, "Mode", juce::StringArray { "Stereo", "Ping Pong", "Multi Tap", "Reverse", "Shimmer Echo" }, 3) });

    // A local reset flag, since this tree belongs to no processor chain.
    std::atomic<bool> reset { false };
    juce::Random random (seedLandingOn (1));
    // Called directly on the two-parameter tree; the ids the press cannot find there are skipped
    // without failing.
    Randomizer (random).randomize (two.state, reset);

    // Shimmer starts at 0.9 and its draw spans 0 to 0.5, so a value at or below 0.5 proves it was
    // written.
    EXPECT_LE (two.state.getRawParameterValue ("space.shimmer")->load(), 0.5f);
    // The mode starts at 3 and the seed lands on 1; the macro's other fields are absent from this
    // tree.
    EXPECT_EQ (two.state.getRawParameterValue ("delay.mode")->load(), 1.0f);
    EXPECT_TRUE (reset.load());
}
