#include "PlainValue.h"

#include <cmath>

namespace veltrane
{
void writePlainValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    const auto& range = parameter.getNormalisableRange();
    // Clamped to the range first, so that an out-of-range or infinite value lands on the nearest
    // end.
    const auto plain = std::isnan (plainValue) ? 0.0f : plainValue;
    const auto normalised = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (juce::jlimit (range.start, range.end, plain)));

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace veltrane
