/*
 * Tests the preset field map and `applyPresetXml`, which reads a preset XML document into a
 * parameter tree. The map must hold 92 unique keys, each naming an existing parameter and one of a
 * fixed set of transform codes. Each key's value must reach its parameter through that transform,
 * with clamping, and text that is not a number must read as zero. The document's structure is read
 * leniently, and a known key counts as applied even when the tree lacks its parameter. Fields are
 * applied in document order, so a macro choice's writes sit between earlier and later fields.
 */
#include "processor/PresetFieldMap.h"
#include "ParameterTestHelpers.h"
#include "ProcessorWithParameters.h"

#include <gtest/gtest.h>

#include <set>

using veltrane::Param;
using namespace testhelpers;

namespace
{
// Asserts only in debug builds that the text parsed, then hands the caller ownership of the root
// element.
std::unique_ptr<juce::XmlElement> parse (const char* text)
{
    auto xml = juce::parseXML (juce::String (text));
    jassert (xml != nullptr);
    return xml;
}

// Wraps one id/value pair in the root, preset and param elements the reader expects. Both go in as
// given, so a case can pass text such as "nan" that is not a number.
juce::String singleParamDocument (const juce::String& id, const juce::String& value)
{
    return "<VELTRANEFXP><preset name=\"t\"><param id=\"" + id + "\" value=\"" + value + "\"/></preset></VELTRANEFXP>";
}

// A processor whose tree holds only mix.wet: for fields whose parameter the tree lacks.
struct OneParameterProcessor : ProcessorWithParameters
{
    // Passes "Veltrane" as the state type together with the one-parameter layout below.
    OneParameterProcessor()
        : ProcessorWithParameters ("Veltrane", makeLayout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // Range 0..1 with default 1.0; the test at the end relies on that default to show the
        // value was left untouched.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix.wet", 0 }, "Wet", juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f), 1.0f));
        return layout;
    }
};
} // namespace

TEST (PresetFieldMap, HoldsTheNinetyTwoKnownKeys)
{
    const auto& map = veltrane::getPresetFieldMap();
    // Exactly 92 fields, so adding or dropping a key must also change this count.
    ASSERT_EQ (map.size(), 92u);

    std::set<juce::String> keys;
    for (const auto& field : map)
    {
        // `insert().second` is false when the key was already seen, so a duplicate key fails and
        // is named.
        EXPECT_TRUE (keys.insert (field.key).second) << field.key;
        // A non-negative index means the field's target parameter exists in the processor's
        // parameter list.
        EXPECT_GE (veltrane::findParameterIndex (field.parameterID.toStdString()), 0) << field.parameterID;
        // Only these five transform codes are allowed; a new code must be added here as well.
        EXPECT_TRUE (std::set<int> ({ 0, 1, 3, 9, 10 }).count (field.transform) == 1) << field.key;
    }

    // Every Zurovorez coordinate is a plain fraction under its own ID.
    for (const auto* node : { "dry", "voiceA", "voiceB", "dual", "delay", "shimmer", "core" })
        for (const auto* axis : { "x", "y", "z" })
        {
            // 7 nodes times 3 axes gives 21 coordinate IDs, each of which must be its own key.
            const auto id = juce::String ("zurovorez.") + node + "." + axis;
            const auto* field = veltrane::findPresetField (id);
            ASSERT_NE (field, nullptr) << id;
            EXPECT_EQ (field->parameterID, id);
            EXPECT_EQ (field->transform, 0);
        }

    // A parameter ID is not a key in the map, and lookup is case-sensitive, so "Filter.env" does
    // not match "filter.env".
    EXPECT_EQ (veltrane::findPresetField ("filter.envAmount"), nullptr);
    EXPECT_EQ (veltrane::findPresetField ("Filter.env"), nullptr);
}

TEST (PresetFieldMap, EachFieldReachesItsParameterThroughItsTransform)
{
    struct Case
    {
        const char* key;
        const char* value;
        Param target;
        float expected; // plain value the parameter holds afterwards
    };
    // Each case gives the plain value expected after applying one field. For example, filter.env
    // 0.15 becomes -1 + 2 x 0.15 = -0.7, and filter.cutoff 2 goes past the range and is clamped to
    // 20000. An ID that is not a key falls back to the parameter of that ID, taken plain.
    const Case cases[] {
        { "filter.env", "0.15", Param::filterEnvAmount, -0.7f }, // -1 + 2 x 0.15
        { "filter.envAmount", "0.15", Param::filterEnvAmount, 0.15f }, // no key: the ID itself, plain
        { "filter.cutoff", "1", Param::filterCutoff, 18000.0f }, // not the range's 20000
        { "filter.cutoff", "0", Param::filterCutoff, 80.0f },
        { "filter.cutoff", "2", Param::filterCutoff, 20000.0f }, // 35920 Hz, clamped
        { "filter.resonance", "1", Param::filterResonance, 18.0f },
        { "input.gain", "0.75", Param::inputGain, 12.0f },
        { "output.gain", "0", Param::outputGain, -24.0f },
        { "output.limiter_on", "0.6", Param::outputLimiter, 1.0f },
        { "output.limiter_on", "0.5", Param::outputLimiter, 0.0f }, // only above one half
        { "space.decay_time", "1", Param::spaceDecay, 12.0f },
        { "space.shimmer_height", "0.3", Param::spaceShimmer, 0.3f },
        { "space.shimmer_pan", "0.3", Param::spaceDiffusion, 0.3f },
        { "delay.duck", "0.4", Param::delayDucking, 0.4f },
        { "delay.ping_pong", "1", Param::delayPingPong, 1.0f },
        { "delay.feedback", "1", Param::delayFeedback, 0.95f },
        { "mix.kill_dry", "0", Param::mixKillDry, 0.0f },
        { "dual.delay", "0.5", Param::dualDelayMs, 15.0f },
        { "dual.detune", "-1", Param::dualDetune, 0.0f }, // clamped
        { "dynamics.threshold", "0.5", Param::compThreshold, -30.0f },
        { "dynamics.attack", "1", Param::compAttack, 200.0f },
        { "dynamics.makeup", "0.25", Param::compMakeup, 6.0f },
        { "motion.rate", "0", Param::motionRate, 0.01f },
        { "eq.presence", "0.75", Param::eqPresenceGain, 6.0f },
        { "harmony.key", "9", Param::harmonyKey, 9.0f },
        { "filter.type", "5", Param::filterType, 5.0f },
        { "master.width", "0.55", Param::masterWidth, 0.55f }, // a plain 0.55 of the 0..2 range
        { "mix.wet", "1.7", Param::mixWet, 1.0f }, // clamped
        { "dual.toneOffset", "-0.25", Param::dualToneOffset, -0.25f }, // parameter ID, no key
        { "delay.time", "nan", Param::delayTime, 20.0f }, // no number: 0, then transformed
    };

    for (const auto& c : cases)
    {
        // A fresh processor for each case, so no earlier case's value can pass for this one's
        // result.
        VeltraneProcessor processor;
        const auto document = juce::parseXML (singleParamDocument (c.key, c.value));
        ASSERT_NE (document, nullptr);
        EXPECT_TRUE (veltrane::applyPresetXml (processor.apvts, *document)) << c.key;
        // The tolerance of 1e-4 absorbs float rounding in the transforms and the parameter ranges.
        EXPECT_NEAR (plain (processor, c.target), c.expected, 1.0e-4f) << c.key << " = " << c.value;
    }
}

TEST (PresetFieldMap, UnparseableOrMissingValuesReadAsZero)
{
    VeltraneProcessor processor;
    const auto document = parse (R"(<VELTRANEFXP><preset name="t">
        <param id="mix.wet" value="loud"/>
        <param id="filter.env" value="abc"/>
        <param id="harmony.spread"/>
        <param id="master.glue" value="nan"/>
    </preset></VELTRANEFXP>)");

    // Starts master.glue away from zero, so reading "nan" as 0 shows up as a change.
    setPlain (processor, Param::masterGlue, 0.5f);
    EXPECT_TRUE (veltrane::applyPresetXml (processor.apvts, *document));
    EXPECT_EQ (plain (processor, Param::mixWet), 0.0f);
    // The text "abc" reads as 0, which the -1..1 transform maps to -1 + 2 x 0 = -1.
    EXPECT_EQ (plain (processor, Param::filterEnvAmount), -1.0f); // 0 under the -1..1 transform
    // A param with no value attribute also reads as 0.
    EXPECT_EQ (plain (processor, Param::harmonySpread), 0.0f);
    EXPECT_EQ (plain (processor, Param::masterGlue), 0.0f);
}

TEST (PresetFieldMap, DocumentStructureIsReadLeniently)
{
    struct Case
    {
        const char* name;
        const char* xml;
        bool applied;
        float expectedWet;
    };
    // The root's tag is free and tags match in any letter case, but attribute names must be exact.
    // Only the first preset is read, and non-param elements are skipped. A childless preset yields
    // false even though a param sits beside it. Unknown or empty IDs are ignored and count only
    // when no known ID is present.
    const Case cases[] {
        { "params directly under the root", R"(<Anything><param id="mix.wet" value="0.25"/></Anything>)", true, 0.25f },
        { "tags in any letter case", R"(<VELTRANEFXP><PRESET name="t"><Param id="mix.wet" value="0.25"/></PRESET></VELTRANEFXP>)", true, 0.25f },
        { "first preset only", R"(<VELTRANEFXP><preset><param id="mix.wet" value="0.25"/></preset><preset><param id="mix.wet" value="0.75"/></preset></VELTRANEFXP>)", true, 0.25f },
        { "other elements skipped", R"(<VELTRANEFXP><preset><description>x</description><value id="mix.wet" value="0.9"/><param id="mix.wet" value="0.25"/></preset></VELTRANEFXP>)", true, 0.25f },
        { "attribute names exact", R"(<VELTRANEFXP><preset><param ID="mix.wet" VALUE="0.5"/></preset></VELTRANEFXP>)", false, 1.0f },
        { "preset without children", R"(<VELTRANEFXP><preset name="empty"/><param id="mix.wet" value="0.5"/></VELTRANEFXP>)", false, 1.0f },
        { "only unknown ids", R"(<VELTRANEFXP><preset><param id="mix.volume" value="0.5"/><param id="" value="0.5"/></preset></VELTRANEFXP>)", false, 1.0f },
        { "unknown ids among known", R"(<VELTRANEFXP><preset><param id="mix.volume" value="0.5"/><param id="mix.wet" value="0.25"/></preset></VELTRANEFXP>)", true, 0.25f },
    };

    for (const auto& c : cases)
    {
        VeltraneProcessor processor;
        // The full parameter snapshot is taken before applying, so any stray write is caught.
        const auto before = snapshot (processor);
        const auto document = parse (c.xml);
        EXPECT_EQ (veltrane::applyPresetXml (processor.apvts, *document), c.applied) << c.name;
        EXPECT_FLOAT_EQ (plain (processor, Param::mixWet), c.expectedWet) << c.name;

        auto after = snapshot (processor);
        // Copies mix.wet back so the comparison covers every other parameter.
        after[veltrane::index (Param::mixWet)] = before[veltrane::index (Param::mixWet)];
        EXPECT_EQ (after, before) << c.name << ": nothing but mix.wet may change";
    }
}

TEST (PresetFieldMap, AKnownKeyCountsEvenWhenTheTreeLacksItsParameter)
{
    OneParameterProcessor processor;
    const auto document = parse (R"(<VELTRANEFXP><preset><param id="filter.env" value="0.5"/></preset></VELTRANEFXP>)");
    // filter.env is a map key, so the call reports success even though this tree has only mix.wet.
    EXPECT_TRUE (veltrane::applyPresetXml (processor.state, *document));
    // Still 1.0, the layout's default: the missing parameter was skipped without touching others.
    EXPECT_FLOAT_EQ (processor.state.getRawParameterValue ("mix.wet")->load(), 1.0f);

    const auto unknown = parse (R"(<VELTRANEFXP><preset><param id="filter.envAmount" value="0.5"/></preset></VELTRANEFXP>)");
    // The fallback to a parameter ID needs that parameter in the tree. Here it is absent, so
    // nothing counts and the call returns false.
    EXPECT_FALSE (veltrane::applyPresetXml (processor.state, *unknown));
}

TEST (PresetFieldMap, AMacroChoiceInADocumentActsBeforeTheFollowingFields)
{
    VeltraneProcessor processor;
    const auto document = parse (R"(<VELTRANEFXP><preset>
        <param id="delay.duck" value="0.9"/>
        <param id="delay.mode" value="1"/>
        <param id="delay.time" value="0.5"/>
    </preset></VELTRANEFXP>)");
    // The order is duck, then mode, then time. The mode's macro overwrites the duck value read
    // before it, and the time read after it overwrites the macro's.
    EXPECT_TRUE (veltrane::applyPresetXml (processor.apvts, *document));

    EXPECT_EQ (plain (processor, Param::delayTime), 1010.0f); // the file's, written after the macro
    EXPECT_FLOAT_EQ (plain (processor, Param::delayDucking), 0.15f); // the macro's, written after the file's
    EXPECT_EQ (plain (processor, Param::delayPingPong), 1.0f); // the macro's
}
