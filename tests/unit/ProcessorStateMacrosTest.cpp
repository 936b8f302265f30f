#include "ParameterTestHelpers.h"

#include <gtest/gtest.h>

using veltrane::Param;
using namespace testhelpers;

// The stored state lists the macro choices after fields their macros write (ascending ID
// order); a restore must still give back every stored value.
TEST (ProcessorStateMacros, RestoreWithDifferingMacroChoicesReproducesEveryValue)
{
    VeltraneProcessor source;
    const auto saved = setAllToNonDefaults (source);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    VeltraneProcessor target;
    for (const auto choice : { Param::eqPreset, Param::masterStyle, Param::motionType, Param::delayMode })
        ASSERT_NE (plain (target, choice), saved[veltrane::index (choice)]);

    target.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (snapshot (target), saved);
    EXPECT_TRUE (target.getChain().resetRequested.load());

    // The restored choices count as current: re-selecting one writes nothing, another item runs.
    setPlain (target, Param::delayMode, saved[veltrane::index (Param::delayMode)]);
    EXPECT_EQ (plain (target, Param::delayTime), saved[veltrane::index (Param::delayTime)]);
    setPlain (target, Param::delayMode, 3.0f);
    EXPECT_EQ (plain (target, Param::delayTime), 650.0f);
}
