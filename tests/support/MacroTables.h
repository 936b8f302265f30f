/*
 * Lists, for each of the four macro choices (eqPreset, masterStyle, motionType, delayMode), every
 * item's index, its name and the plain values it writes to other parameters, in writing order.
 * macroRows builds the whole table once, on its first call, and returns that same vector on every
 * later call. macroRow searches it for a single item, so callers can name an item by choice and
 * index instead of scanning the table themselves.
 */
#pragma once

#include "processor/ParameterTable.h"

#include <stdexcept>
#include <utility>
#include <vector>

// What each macro item writes, in writing order, as plain values.
namespace testhelpers
{
// One item of one macro choice; its data alone says what selecting that item should do to the
// parameters it writes.
struct MacroRow
{
    // The choice parameter whose value selects this row.
    veltrane::Param choice;
    // Zero-based index of the item within its choice: 0 to 6 for eqPreset, 0 to 4 for the other
    // three.
    int item;
    // Points to a string literal, so the pointer stays valid for the whole program.
    const char* itemName;
    // Pairs of a target parameter and the plain value written to it, kept in the order the macro
    // writes them.
    std::vector<std::pair<veltrane::Param, float>> writes;
};

inline const std::vector<MacroRow>& macroRows()
{
    using P = veltrane::Param;
    // A function-local static is initialised once, even with concurrent first calls, so the
    // returned reference never dangles. Rows are grouped by choice, with items in ascending order.
    static const std::vector<MacroRow> rows {
        { P::eqPreset, 0, "Default", { { P::eqLowGain, 0.0f }, { P::eqMidGain, 0.0f }, { P::eqHighGain, 0.0f }, { P::eqPresenceGain, 0.0f } } },
        { P::eqPreset, 1, "Warm Ruze", { { P::eqLowGain, 3.0f }, { P::eqMidGain, 1.5f }, { P::eqHighGain, -2.0f }, { P::eqPresenceGain, 0.5f } } },
        { P::eqPreset, 2, "Bright Lead", { { P::eqLowGain, -1.5f }, { P::eqMidGain, 2.0f }, { P::eqHighGain, 4.5f }, { P::eqPresenceGain, 3.0f } } },
        { P::eqPreset, 3, "Dark Rhythm", { { P::eqLowGain, 4.5f }, { P::eqMidGain, -2.5f }, { P::eqHighGain, -4.0f }, { P::eqPresenceGain, -1.0f } } },
        { P::eqPreset, 4, "Air Lift", { { P::eqLowGain, -2.0f }, { P::eqMidGain, 0.0f }, { P::eqHighGain, 3.5f }, { P::eqPresenceGain, 5.0f } } },
        { P::eqPreset, 5, "Tape Soft", { { P::eqLowGain, 2.5f }, { P::eqMidGain, -1.0f }, { P::eqHighGain, -2.0f }, { P::eqPresenceGain, 1.5f } } },
        { P::eqPreset, 6, "Cinematic Wide", { { P::eqLowGain, 3.5f }, { P::eqMidGain, 0.5f }, { P::eqHighGain, 2.5f }, { P::eqPresenceGain, 3.0f } } },

        { P::masterStyle, 0, "Clean", { { P::masterSaturate, 0.0f }, { P::masterGlue, 0.0f }, { P::masterWidth, 1.0f } } },
        { P::masterStyle, 1, "Soft Tube", { { P::masterSaturate, 0.30f }, { P::masterGlue, 0.20f }, { P::masterWidth, 1.05f } } },
        { P::masterStyle, 2, "Tape", { { P::masterSaturate, 0.45f }, { P::masterGlue, 0.35f }, { P::masterWidth, 1.10f } } },
        { P::masterStyle, 3, "Wide Cinema", { { P::masterSaturate, 0.20f }, { P::masterGlue, 0.15f }, { P::masterWidth, 1.55f } } },
        { P::masterStyle, 4, "Vintage Pedal", { { P::masterSaturate, 0.65f }, { P::masterGlue, 0.30f }, { P::masterWidth, 0.95f } } },

        { P::motionType, 0, "LFO", { { P::motionRate, 0.5f }, { P::motionDepth, 0.30f } } },
        { P::motionType, 1, "Envelope", { { P::motionRate, 4.0f }, { P::motionDepth, 0.50f } } },
        { P::motionType, 2, "Step", { { P::motionRate, 2.0f }, { P::motionDepth, 0.45f } } },
        { P::motionType, 3, "Random", { { P::motionRate, 0.8f }, { P::motionDepth, 0.60f } } },
        { P::motionType, 4, "Orbit", { { P::motionRate, 0.3f }, { P::motionDepth, 0.40f } } },

        { P::delayMode, 0, "Stereo", { { P::delayTime, 375.0f }, { P::delayFeedback, 0.45f }, { P::delayTone, 0.55f }, { P::delayDucking, 0.20f }, { P::delayPingPong, 0.0f }, { P::delayReverse, 0.0f } } },
        { P::delayMode, 1, "Ping Pong", { { P::delayTime, 420.0f }, { P::delayFeedback, 0.55f }, { P::delayTone, 0.50f }, { P::delayDucking, 0.15f }, { P::delayPingPong, 1.0f }, { P::delayReverse, 0.0f } } },
        { P::delayMode, 2, "Multi Tap", { { P::delayTime, 280.0f }, { P::delayFeedback, 0.40f }, { P::delayTone, 0.60f }, { P::delayDucking, 0.30f }, { P::delayPingPong, 0.0f }, { P::delayReverse, 0.0f } } },
        { P::delayMode, 3, "Reverse", { { P::delayTime, 650.0f }, { P::delayFeedback, 0.65f }, { P::delayTone, 0.45f }, { P::delayDucking, 0.10f }, { P::delayPingPong, 0.0f }, { P::delayReverse, 1.0f } } },
        { P::delayMode, 4, "Shimmer Echo", { { P::delayTime, 500.0f }, { P::delayFeedback, 0.50f }, { P::delayTone, 0.65f }, { P::delayDucking, 0.10f }, { P::delayPingPong, 0.0f }, { P::delayReverse, 0.0f } } },
    };
    return rows;
}

// A linear search that returns the first row matching both keys. Each (choice, item) pair appears
// only once, so the match is unique. For example, (masterStyle, 2) yields "Tape" with saturate
// 0.45, glue 0.35 and width 1.10.
inline const MacroRow& macroRow (veltrane::Param choice, int item)
{
    for (const auto& row : macroRows())
        if (row.choice == choice && row.item == item)
            return row;
    // Reached for an index outside a choice's items, such as (eqPreset, 7), or for a parameter
    // that is not one of the four choices.
    throw std::out_of_range ("no such macro item");
}
} // namespace testhelpers
