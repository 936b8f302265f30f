/*
 * Checks the processor's parameters against a published list: ids, names, kinds, ranges, steps,
 * skews and defaults in host index order. It also checks the items of each choice, a few landmark
 * indices, the skewed cutoff mapping, exact round trips of grid values through normalised
 * positions, clamping at the range ends, and that the parameter table's typed handles match the
 * host indices. The list is pipe-separated text that publishedRows splits into rows, and the
 * fixture gives each test its own fresh processor.
 */
#include "processor/PluginProcessor.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// The published parameter list, one row per parameter in index order:
// id|display name|kind|minimum|maximum|step|skew|default (bool defaults are on/off).
constexpr const char* publishedParameters = R"(input.gain|Input Gain|float|-24|24|0.1|1|0
filter.enabled|Filter On|bool|||||on
filter.type|Filter Type|choice|0|6|||1
filter.cutoff|Cutoff|float|20|20000|1|0.4|6000
filter.resonance|Resonance|float|0.1|18|0.01|1|0.7
filter.drive|Drive|float|0|1|0.001|1|0
filter.envAmount|Env Amount|float|-1|1|0.001|1|0
filter.series|Filter Series|bool|||||off
harmony.enabled|Harmony On|bool|||||on
harmony.key|Key|choice|0|11|||0
harmony.scale|Scale|choice|0|9|||0
harmony.voiceA.interval|Voice A Interval|choice|0|9|||5
harmony.voiceA.level|Voice A Level|float|0|1|0.001|1|0.8
harmony.voiceB.interval|Voice B Interval|choice|0|9|||8
harmony.voiceB.level|Voice B Level|float|0|1|0.001|1|0.5
harmony.spread|Spread|float|0|1|0.001|1|0.6
harmony.humanize|Humanize|float|0|1|0.001|1|0.2
harmony.formant|Formant|float|0|1|0.001|1|0.5
harmony.trackingMode|Tracking|choice|0|3|||1
zurovorez.dry.x|zurovorez.dry X|float|0|1|0.001|1|0.5
zurovorez.dry.y|zurovorez.dry Y|float|0|1|0.001|1|0.15
zurovorez.dry.z|zurovorez.dry Z|float|0|1|0.001|1|0.5
zurovorez.voiceA.x|zurovorez.voiceA X|float|0|1|0.001|1|0.22
zurovorez.voiceA.y|zurovorez.voiceA Y|float|0|1|0.001|1|0.55
zurovorez.voiceA.z|zurovorez.voiceA Z|float|0|1|0.001|1|0.5
zurovorez.voiceB.x|zurovorez.voiceB X|float|0|1|0.001|1|0.78
zurovorez.voiceB.y|zurovorez.voiceB Y|float|0|1|0.001|1|0.55
zurovorez.voiceB.z|zurovorez.voiceB Z|float|0|1|0.001|1|0.5
zurovorez.dual.x|zurovorez.dual X|float|0|1|0.001|1|0.5
zurovorez.dual.y|zurovorez.dual Y|float|0|1|0.001|1|0.35
zurovorez.dual.z|zurovorez.dual Z|float|0|1|0.001|1|0.5
zurovorez.delay.x|zurovorez.delay X|float|0|1|0.001|1|0.68
zurovorez.delay.y|zurovorez.delay Y|float|0|1|0.001|1|0.72
zurovorez.delay.z|zurovorez.delay Z|float|0|1|0.001|1|0.5
zurovorez.shimmer.x|zurovorez.shimmer X|float|0|1|0.001|1|0.32
zurovorez.shimmer.y|zurovorez.shimmer Y|float|0|1|0.001|1|0.82
zurovorez.shimmer.z|zurovorez.shimmer Z|float|0|1|0.001|1|0.5
zurovorez.core.x|zurovorez.core X|float|0|1|0.001|1|0.5
zurovorez.core.y|zurovorez.core Y|float|0|1|0.001|1|0.5
zurovorez.core.z|zurovorez.core Z|float|0|1|0.001|1|0.5
zurovorez.motionAmount|Motion Amount|float|0|1|0.001|1|0
zurovorez.orbitSpeed|Orbit Speed|float|0|1|0.001|1|0.3
mix.wet|Wet|float|0|1|0.001|1|1
mix.dry|Dry|float|0|1|0.001|1|0
mix.harmony|Harmony Mix|float|0|1|0.001|1|0.8
mix.space|Space Mix|float|0|1|0.001|1|0.65
mix.killDry|Kill Dry|bool|||||on
eq.enabled|EQ On|bool|||||on
eq.preset|EQ Preset|choice|0|6|||0
eq.lowGain|EQ Low|float|-12|12|0.1|1|0
eq.midGain|EQ Mid|float|-12|12|0.1|1|0
eq.highGain|EQ High|float|-12|12|0.1|1|0
eq.presenceGain|Presence|float|-12|12|0.1|1|0
delay.enabled|Delay On|bool|||||on
delay.mode|Delay Mode|choice|0|4|||0
delay.time|Delay Time|float|20|2000|1|0.5|375
delay.sync|Delay Sync|bool|||||off
delay.division|Delay Div|choice|0|9|||5
delay.feedback|Delay Feedback|float|0|0.95|0.001|1|0.45
delay.pingPong|Ping Pong|bool|||||off
delay.reverse|Reverse Delay|bool|||||off
delay.ducking|Delay Ducking|float|0|1|0.001|1|0
delay.tone|Delay Tone|float|0|1|0.001|1|0.5
delay.width|Delay Width|float|0|1|0.001|1|0.7
dual.enabled|Dual On|bool|||||on
dual.detune|Detune|float|0|50|0.1|1|8
dual.drift|Drift|float|0|1|0.001|1|0.2
dual.delayMs|Dual Delay|float|0|30|0.1|1|6
dual.humanize|Dual Humanize|float|0|1|0.001|1|0.2
dual.width|Dual Width|float|0|1|0.001|1|0.8
dual.toneOffset|Tone Offset|float|-1|1|0.001|1|0
motion.enabled|Motion On|bool|||||on
motion.type|Motion Type|choice|0|4|||0
motion.rate|Motion Rate|float|0.01|10|0.01|0.5|1
motion.depth|Motion Depth|float|0|1|0.001|1|0.3
motion.shape|Motion Shape|float|0|1|0.001|1|0
motion.target|Motion Target|choice|0|5|||2
motion.sync|Motion Sync|bool|||||off
dynamics.gateThreshold|Gate|float|-80|0|0.1|1|-60
dynamics.enabled|Dynamics On|bool|||||on
dynamics.compThreshold|Threshold|float|-60|0|0.1|1|-24
dynamics.ratio|Ratio|float|1|20|0.1|1|2.5
dynamics.attack|Attack|float|0.1|200|0.1|1|10
dynamics.release|Release|float|10|1000|1|1|120
dynamics.makeup|Makeup|float|0|24|0.1|1|0
space.enabled|Space On|bool|||||on
space.decay|Decay|float|0.1|20|0.01|0.4|3.5
space.size|Size|float|0|1|0.001|1|0.72
space.diffusion|Diffusion|float|0|1|0.001|1|0.5
space.shimmer|Shimmer|float|0|1|0.001|1|0.45
space.freeze|Freeze|bool|||||off
space.modDepth|Space Mod|float|0|1|0.001|1|0.3
master.enabled|Master On|bool|||||on
master.saturate|Saturate|float|0|1|0.001|1|0.4
master.glue|Glue|float|0|1|0.001|1|0
master.width|Width|float|0|2|0.001|1|1
master.depth|Depth|float|0|1|0.001|1|0.5
master.style|Style|choice|0|4|||1
output.gain|Output Gain|float|-24|12|0.1|1|-3.2
output.limiter|Limiter|bool|||||off
output.width|Out Width|float|0|2|0.001|1|1
bypass|Bypass|bool|||||off
)";
} // namespace

namespace
{
// One row of the list kept as text; bool rows leave minimum, maximum, step and skew empty.
struct PublishedRow
{
    juce::String id, name, kind, minimum, maximum, step, skew, defaultValue;
};

std::vector<PublishedRow> publishedRows()
{
    std::vector<PublishedRow> rows;
    // fromLines also yields an empty line after the last row, which the check below skips.
    for (const auto& line : juce::StringArray::fromLines (publishedParameters))
    {
        if (line.isEmpty())
            continue;
        // No quote characters are given. The bool rows depend on the empty fields between adjacent
        // pipes being kept, so that f[7] holds on or off in every row.
        const auto f = juce::StringArray::fromTokens (line, "|", {});
        rows.push_back ({ f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7] });
    }
    return rows;
}

// A gtest fixture is built anew for each test, so values one test sets do not carry into the next.
struct ParameterSetTest : ::testing::Test
{
    VeltraneProcessor processor;
};
} // namespace

TEST_F (ParameterSetTest, HasThePublishedParametersInIndexOrder)
{
    const auto rows = publishedRows();
    const auto& parameters = processor.getParameters();
    // Both counts are asserted before the loop so that indexing rows by the parameter index cannot
    // run past the list.
    ASSERT_EQ (rows.size(), 102u);
    ASSERT_EQ (parameters.size(), 102);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = rows[static_cast<size_t> (i)];
        SCOPED_TRACE (row.id.toStdString());
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), row.id);
        // 100 leaves room for the full name, so no shortening hides a mismatch.
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getLabel(), juce::String());
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);

        // The default is stored normalised; converting it back gives the plain value to compare.
        const auto defaultPlain = ranged->convertFrom0to1 (ranged->getDefaultValue());
        // A processor nobody has touched must hold every default.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (row.id)->load(), defaultPlain) << "fresh value is the default";

        if (row.kind == "float")
        {
            auto* floating = dynamic_cast<juce::AudioParameterFloat*> (ranged);
            ASSERT_NE (floating, nullptr);
            const auto& range = floating->range;
            EXPECT_FLOAT_EQ (range.start, row.minimum.getFloatValue());
            EXPECT_FLOAT_EQ (range.end, row.maximum.getFloatValue());
            EXPECT_FLOAT_EQ (range.interval, row.step.getFloatValue());
            EXPECT_FLOAT_EQ (range.skew, row.skew.getFloatValue());
            EXPECT_FALSE (range.symmetricSkew);
            // Compared within 1e-4 because the default passed through normalisation.
            EXPECT_NEAR (defaultPlain, row.defaultValue.getFloatValue(), 1.0e-4f);
        }
        else if (row.kind == "bool")
        {
            auto* toggle = dynamic_cast<juce::AudioParameterBool*> (ranged);
            ASSERT_NE (toggle, nullptr);
            // The list writes bool defaults as "on" and "off".
            EXPECT_EQ (toggle->get(), row.defaultValue == "on");
        }
        else
        {
            ASSERT_EQ (row.kind, "choice");
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged);
            ASSERT_NE (choice, nullptr);
            // Choices list their last index as the maximum, so filter.type with 0 to 6 has 7
            // items.
            EXPECT_EQ (choice->choices.size(), row.maximum.getIntValue() + 1);
            EXPECT_EQ (choice->getIndex(), row.defaultValue.getIntValue());
        }
    }
}

TEST_F (ParameterSetTest, ChoiceItemsAreInFormatOrder)
{
    // Keyed by parameter id; the value is the exact item list in order.
    const std::map<juce::String, juce::StringArray> expected {
        { "filter.type", { "Low Pass 12dB", "Low Pass 24dB", "High Pass", "Band Pass", "Notch", "Comb", "Formant" } },
        { "harmony.key", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" } },
        { "harmony.scale", { "Major", "Natural Minor", "Harmonic Minor", "Melodic Minor", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Blues", "Chromatic" } },
        { "harmony.voiceA.interval", { "-12", "-7", "-5", "-3", "Unison", "+3", "+4", "+5", "+7", "+12" } },
        { "harmony.voiceB.interval", { "-12", "-7", "-5", "-3", "Unison", "+3", "+4", "+5", "+7", "+12" } },
        { "harmony.trackingMode", { "Fast", "Smooth", "Solo", "Chord-Safe" } },
        { "eq.preset", { "Default", "Warm Ruze", "Bright Lead", "Dark Rhythm", "Air Lift", "Tape Soft", "Cinematic Wide" } },
        { "delay.mode", { "Stereo", "Ping Pong", "Multi Tap", "Reverse", "Shimmer Echo" } },
        { "delay.division", { "1/32", "1/16", "1/8", "1/8T", "1/8D", "1/4", "1/4T", "1/4D", "1/2", "1/1" } },
        { "motion.type", { "LFO", "Envelope", "Step", "Random", "Orbit" } },
        { "motion.target", { "Filter", "Harmony Pan", "Delay Feedback", "Space Depth", "Shimmer", "Width" } },
        { "master.style", { "Clean", "Soft Tube", "Tape", "Wide Cinema", "Vintage Pedal" } },
    };

    int choiceCount = 0;
    for (auto* parameter : processor.getParameters())
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            ++choiceCount;
            const auto found = expected.find (choice->getParameterID());
            ASSERT_NE (found, expected.end()) << choice->getParameterID();
            EXPECT_EQ (choice->choices, found->second) << choice->getParameterID();
        }
    // Every choice parameter was found in the map, and equal counts mean none of the 12 expected
    // ones is missing.
    EXPECT_EQ (choiceCount, static_cast<int> (expected.size()));
}

TEST_F (ParameterSetTest, LandmarkIndices)
{
    const auto& parameters = processor.getParameters();
    // The zurovorez block starts at index 19, and dynamics.gateThreshold sits at 78, just before
    // dynamics.enabled at 79.
    const std::pair<int, const char*> landmarks[] { { 0, "input.gain" }, { 19, "zurovorez.dry.x" }, { 40, "zurovorez.motionAmount" }, { 78, "dynamics.gateThreshold" }, { 79, "dynamics.enabled" }, { 101, "bypass" } };
    for (const auto& [index, id] : landmarks)
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters[index])->getParameterID(), id);
}

TEST_F (ParameterSetTest, CutoffUsesTheSkewedMapping)
{
    auto* cutoff = processor.apvts.getParameter ("filter.cutoff");
    cutoff->setValueNotifyingHost (0.5f);
    // The skewed mapping is minimum + span · p^(1/skew): 0.5^2.5 ≈ 0.17678, times 19980 is about
    // 3532, plus 20 is about 3552 Hz.
    const auto expected = 20.0 + 19980.0 * std::pow (0.5, 1.0 / 0.4);
    // The stored value is snapped to the 1 Hz step, so it may differ from the exact curve by up to
    // 1.
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("filter.cutoff")->load(), expected, 1.0); // step 1 Hz
    // Pins the worked number so that an error in the formula above cannot go unnoticed.
    EXPECT_NEAR (expected, 3552.0, 0.01);
}

// A default, a preset's value or a typed value travels to a host and back as a position; it must
// come back as itself, not a few last bits away (by how much would differ between framework and
// library versions, and the harmony's choices hang on the last bits).
TEST_F (ParameterSetTest, ValuesOnTheStepGridComeBackExactlyFromTheirPositions)
{
    // Only float parameters have a step grid worth walking; toggles and choices are skipped.
    for (const auto& definition : veltrane::parameterTable)
    {
        if (definition.kind != veltrane::ParameterKind::floating)
            continue;
        const auto id = juce::String (definition.id.data(), definition.id.size());
        SCOPED_TRACE (id.toStdString());
        auto* parameter = processor.apvts.getParameter (id);
        // EXPECT_EQ, not near: the default must be stored exactly.
        EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), definition.defaultValue) << "a fresh processor";

        // The default, both ends and points of the step grid across the range.
        std::vector<float> values { definition.defaultValue, definition.minimum, definition.maximum };
        const auto step = juce::String (definition.step, 6).getDoubleValue(); // 0.001f meant as 0.001
        // The number of whole steps across the range, for example (2000 − 20) / 1 = 1980 for
        // delay.time.
        const auto steps = std::round ((static_cast<double> (definition.maximum) - static_cast<double> (definition.minimum)) / step);
        for (int k = 1; k < 8; ++k)
            values.push_back (static_cast<float> (static_cast<double> (definition.minimum) + std::round (steps * k / 8.0) * step));

        for (const auto value : values)
        {
            const auto position = parameter->convertTo0to1 (value);
            // Exact float equality: the value must return as itself, not just close to it.
            EXPECT_EQ (parameter->convertFrom0to1 (position), value);
            // Then through the host path, where the stored value must also match exactly.
            parameter->setValueNotifyingHost (position);
            EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), value);
        }
    }
}

TEST_F (ParameterSetTest, RangesClampAtTheirEnds)
{
    auto* feedback = processor.apvts.getParameter ("delay.feedback");
    // Position 1 must give exactly the top of the range, 0.95, not a value past it.
    feedback->setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("delay.feedback")->load(), 0.95f);

    for (const auto* id : { "master.width", "output.width" })
    {
        // Both width ranges end at 2.
        processor.apvts.getParameter (id)->setValueNotifyingHost (1.0f);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (id)->load(), 2.0f) << id;
    }
}

TEST_F (ParameterSetTest, TypedHandlesMatchTheHostIndex)
{
    const auto& parameters = processor.getParameters();
    // The parameter table's order must be the host's index order.
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        const auto& definition = veltrane::parameterTable[i];
        const auto id = juce::String (definition.id.data(), definition.id.size());
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters[static_cast<int> (i)])->getParameterID(), id);
        // Looking a parameter up by its id string gives back its table index.
        EXPECT_EQ (veltrane::findParameterIndex (definition.id), static_cast<int> (i));
    }
    // An unknown id gives -1.
    EXPECT_EQ (veltrane::findParameterIndex ("no.such"), -1);
    // bypass is the last of the 102 parameters.
    EXPECT_EQ (veltrane::index (veltrane::Param::bypass), 101u);
}
