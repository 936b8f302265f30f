#include "PlainValue.h"

#include <cmath>

namespace veltrane
{
void writePlainValueInGesture (juce::RangedAudioParameter& parameter, float plainValue)
{
    const auto& range = parameter.getNormalisableRange();
    // Clamped to the range first, so that an out-of-range or infinite value lands on the nearest
    // end.
    const auto plain = std::isnan (plainValue) ? 0.0f : plainValue;
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (juce::jlimit (range.start, range.end, plain))));
}

void writePlainValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.beginChangeGesture();
    writePlainValueInGesture (parameter, plainValue);
    parameter.endChangeGesture();
}
} // namespace veltrane
