#include "MacroTables.h"
#include "ParameterTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using veltrane::Param;
using namespace testhelpers;

namespace
{
// Records gesture and value events of every parameter, in order.
struct EventRecorder : juce::AudioProcessorParameter::Listener
{
    enum Kind
    {
        begin,
        value,
        end
    };

    explicit EventRecorder (VeltraneProcessor& p)
        : processor (p)
    {
        for (auto* param : processor.getParameters())
            param->addListener (this);
    }

    ~EventRecorder() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { events.emplace_back (index, value); }
    void parameterGestureChanged (int index, bool starting) override { events.emplace_back (index, starting ? begin : end); }

    VeltraneProcessor& processor;
    std::vector<std::pair<int, Kind>> events;
};

int itemCount (Param choice) { return static_cast<int> (veltrane::definition (choice).maximum) + 1; }

// A value of a macro target that no macro row writes, so that the macro's write is visible.
float sentinelFor (VeltraneProcessor& processor, Param target, float rowValue)
{
    const auto& s = veltrane::definition (target);
    if (s.kind == veltrane::ParameterKind::toggle)
        return rowValue > 0.5f ? 0.0f : 1.0f;
    return stored (processor, target, s.minimum + 0.123f * (s.maximum - s.minimum));
}

class MacroItem : public testing::TestWithParam<MacroRow>
{
};
} // namespace

TEST_P (MacroItem, WritesItsRowAsGesturesAndNothingElse)
{
    const auto& row = GetParam();
    VeltraneProcessor processor;

    // Start from another item with every target away from the row's values.
    setPlain (processor, row.choice, static_cast<float> ((row.item + 1) % itemCount (row.choice)));
    for (const auto& [target, value] : row.writes)
    {
        setPlain (processor, target, sentinelFor (processor, target, value));
        ASSERT_NE (plain (processor, target), stored (processor, target, value));
    }

    const auto before = snapshot (processor);
    EventRecorder recorder (processor);
    setPlain (processor, row.choice, static_cast<float> (row.item));

    EXPECT_EQ (parameter (processor, row.choice).getCurrentValueAsText(), row.itemName);
    EXPECT_EQ (plain (processor, row.choice), static_cast<float> (row.item));

    std::vector<std::pair<int, EventRecorder::Kind>> expectedTargetEvents;
    for (const auto& [target, value] : row.writes)
    {
        EXPECT_NEAR (plain (processor, target), value, 1.0e-4f) << veltrane::definition (target).id;
        const auto index = static_cast<int> (veltrane::index (target));
        expectedTargetEvents.insert (expectedTargetEvents.end(), { { index, EventRecorder::begin }, { index, EventRecorder::value }, { index, EventRecorder::end } });
    }

    // Every other parameter, the other three macro choices among them, keeps its value.
    const auto after = snapshot (processor);
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        const auto p = static_cast<Param> (i);
        const auto isTarget = std::any_of (row.writes.begin(), row.writes.end(), [p] (const auto& w)
                                           { return w.first == p; });
        if (p != row.choice && ! isTarget)
        {
            EXPECT_EQ (after[i], before[i]) << veltrane::parameterTable[i].id;
        }
    }

    // Each write is one complete gesture, in the row's order.
    std::vector<std::pair<int, EventRecorder::Kind>> targetEvents;
    for (const auto& event : recorder.events)
        if (std::any_of (row.writes.begin(), row.writes.end(), [&event] (const auto& w)
                         { return static_cast<int> (veltrane::index (w.first)) == event.first; }))
            targetEvents.push_back (event);
    EXPECT_EQ (targetEvents, expectedTargetEvents);

    // No macro ran from a macro: the only macro choice that saw a value was the one chosen.
    for (const auto& event : recorder.events)
        if (isMacroChoice (static_cast<Param> (event.first)))
        {
            EXPECT_EQ (event.first, static_cast<int> (veltrane::index (row.choice)));
        }
}

static std::string macroItemName (const testing::TestParamInfo<MacroRow>& item)
{
    const auto module = toString (veltrane::definition (item.param.choice).id).upToFirstOccurrenceOf (".", false, false);
    return (module + juce::String (item.param.itemName).removeCharacters (" ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P (AllItems, MacroItem, testing::ValuesIn (macroRows()), macroItemName);

TEST (Macros, ReselectingTheCurrentItemWritesNothingAlsoOnTheFirstWrite)
{
    // The framework calls listeners on the first write after construction even when the value is
    // unchanged; that must not run the macro.
    VeltraneProcessor processor;
    setPlain (processor, Param::eqLowGain, 7.0f);
    setPlain (processor, Param::delayDucking, 0.9f);

    setPlain (processor, Param::eqPreset, 0.0f);
    setPlain (processor, Param::delayMode, 0.0f);

    EXPECT_FLOAT_EQ (plain (processor, Param::eqLowGain), 7.0f);
    EXPECT_FLOAT_EQ (plain (processor, Param::delayDucking), 0.9f);

    // An actual change still runs it.
    setPlain (processor, Param::eqPreset, 4.0f);
    EXPECT_FLOAT_EQ (plain (processor, Param::eqLowGain), -2.0f);
}

TEST (Macros, TargetsStayFreeAfterTheChoice)
{
    VeltraneProcessor processor;
    setPlain (processor, Param::eqPreset, 4.0f); // Air Lift
    setPlain (processor, Param::eqLowGain, 6.0f);
    EXPECT_EQ (parameter (processor, Param::eqPreset).getCurrentValueAsText(), "Air Lift");
    EXPECT_FLOAT_EQ (plain (processor, Param::eqLowGain), 6.0f);

    // Ping Pong turns ping-pong on and the reverse switch off; Reverse turns ping-pong off and
    // the reverse switch on; a mode after it turns the switch off again.
    setPlain (processor, Param::delayReverse, 1.0f);
    setPlain (processor, Param::delayMode, 1.0f);
    EXPECT_EQ (plain (processor, Param::delayPingPong), 1.0f);
    EXPECT_EQ (plain (processor, Param::delayTime), 420.0f);
    EXPECT_EQ (plain (processor, Param::delayReverse), 0.0f);
    setPlain (processor, Param::delayMode, 3.0f);
    EXPECT_EQ (plain (processor, Param::delayPingPong), 0.0f);
    EXPECT_EQ (plain (processor, Param::delayTime), 650.0f);
    EXPECT_EQ (plain (processor, Param::delayReverse), 1.0f);
    setPlain (processor, Param::delayMode, 4.0f);
    EXPECT_EQ (plain (processor, Param::delayReverse), 0.0f);

    // The switch stays free after the choice.
    setPlain (processor, Param::delayReverse, 1.0f);
    EXPECT_EQ (parameter (processor, Param::delayMode).getCurrentValueAsText(), "Shimmer Echo");
    EXPECT_EQ (plain (processor, Param::delayReverse), 1.0f);
}

TEST (Macros, ChoiceValueIsRoundedHalfAwayFromZeroAndClamped)
{
    struct Case
    {
        float value;
        float expectedLowGain; // eq.lowGain of the item the value selects
    };
    const Case cases[] {
        { 3.5f, -2.0f }, // 4, Air Lift
        { 99.0f, 3.5f }, // clamped to 6, Cinematic Wide
        { -3.0f, 0.0f }, // clamped to 0, Default
        { 2.49f, -1.5f }, // 2, Bright Lead
        { 0.5f, 3.0f }, // 1, Warm Ruze
    };

    VeltraneProcessor processor;
    for (const auto& c : cases)
    {
        processor.getMacros().choiceChanged ("eq.preset", c.value);
        EXPECT_FLOAT_EQ (plain (processor, Param::eqLowGain), c.expectedLowGain) << c.value;
    }
}

TEST (Macros, OtherParametersRunNoMacro)
{
    VeltraneProcessor processor;
    const auto before = snapshot (processor);
    processor.getMacros().choiceChanged ("eq.lowGain", 4.0f);
    processor.getMacros().choiceChanged ("delay.time", 1.0f);
    EXPECT_EQ (snapshot (processor), before);
}
