#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

namespace veltrane
{
/** The unit a parameter's value is shown in. */
enum class ValueUnit
{
    decibels, // "-3.2 dB"
    hertz, // "440 Hz", from 1 kHz on "6.00 kHz"
    milliseconds, // "375 ms"
    seconds, // "3.50 s"
    percent, // a 0..1 (or 0..2, -1..1) amount times 100: "45 %"
    cents, // "8.0 ct"
    ratio, // "2.5:1"
    plain, // a bare number: "0.70"
    onOff, // switches: "On" / "Off"
    item // choices: the item's name
};

struct ValueStyle
{
    ValueUnit unit;
    int decimals; // of the number as shown (for hertz: below 1 kHz)
};

/** How a parameter's value reads as text. */
ValueStyle valueStyle (Param) noexcept;

/** The text hosts and the editor show for a plain (not normalised) value, with its unit. */
juce::String formatValue (Param, float plainValue);

/** The plain value for typed text. The unit may be left out ("6" for the cutoff is 6 Hz, "45"
    for a percent is 45 %) or given in another scale ("6 kHz", "0.5 s", "800 ms"). The result
    is not limited to the range: the parameter does that. Text without a number, an unknown
    switch word or choice item gives the parameter's default. */
float parseValue (Param, const juce::String& text);
} // namespace veltrane
