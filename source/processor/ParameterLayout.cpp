#include "ParameterText.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
juce::String toJuceString (std::string_view text)
{
    return juce::String (text.data(), text.size());
}

/** The parameter's text with its unit, cut to what a host has room for (0: no limit). */
juce::String textFor (veltrane::Param p, float plainValue, int maximumLength)
{
    const auto text = veltrane::formatValue (p, plainValue);
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

/** The position, 0 to 1, of a plain value in a range, worked out in double precision and
    rounded once. */
float positionOf (double low, double high, double skew, float value) noexcept
{
    const auto p = std::clamp ((static_cast<double> (value) - low) / (high - low), 0.0, 1.0);
    return static_cast<float> (skew == 1.0 || p <= 0.0 ? p : std::pow (p, skew));
}

/** The decimal step a float step stands for (0.001f is 0.0010000000475, meant as 0.001). */
double decimalStep (float step) noexcept
{
    if (step <= 0.0f)
        return 0.0;
    const auto scale = std::pow (10.0, 6.0 - std::floor (std::log10 (static_cast<double> (step))));
    return std::round (static_cast<double> (step) * scale) / scale;
}

int trailingZeroBits (float value) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    bits &= 0x7fffffu;
    if (bits == 0)
        return 23;
    auto count = 0;
    for (; (bits & 1u) == 0; bits >>= 1)
        ++count;
    return count;
}

/** The range of a floating parameter. Its conversions are our own, in double precision:
    - the framework's skewed conversion goes through the C library's expf and logf, whose last
      bits differ between library versions, so the same position would play a slightly different
      cutoff or time on another system;
    - of the few floats next to the exact value of a position, the roundest one that gives the
      same position back is taken, so that a default, a preset's value or a typed value survives
      the trip through a position (6000 Hz stays 6000 Hz, not 6000.0005), however many times a
      host or the framework makes it;
    - a value snaps to the step's grid counted in double, so a default on the grid stays itself.
    Otherwise a default could sit a bit away from itself by a different amount on each framework
    version, and the harmony's choices, which hang on the last bits, would differ. */
juce::NormalisableRange<float> rangeFor (const veltrane::ParameterDefinition& definition)
{
    const auto skew = static_cast<double> (definition.skew);
    juce::NormalisableRange<float> range { definition.minimum,
                                           definition.maximum,
                                           [skew] (float start, float end, float proportion)
                                           {
                                               const auto low = static_cast<double> (start), high = static_cast<double> (end);
                                               const auto p = std::clamp (static_cast<double> (proportion), 0.0, 1.0);
                                               if (p <= 0.0)
                                                   return start;
                                               if (p >= 1.0)
                                                   return end;
                                               const auto estimate = static_cast<float> (low + (high - low) * (skew == 1.0 ? p : std::pow (p, 1.0 / skew)));
                                               auto best = estimate;
                                               auto below = estimate, above = estimate;
                                               for (int step = 0; step < 2; ++step)
                                               {
                                                   below = std::nextafter (below, start);
                                                   above = std::nextafter (above, end);
                                                   for (const auto candidate : { below, above })
                                                       if (trailingZeroBits (candidate) > trailingZeroBits (best) && positionOf (low, high, skew, candidate) == proportion)
                                                           best = candidate;
                                               }
                                               return best;
                                           },
                                           [skew] (float start, float end, float value)
                                           { return positionOf (static_cast<double> (start), static_cast<double> (end), skew, value); },
                                           [step = decimalStep (definition.step)] (float start, float end, float value)
                                           {
                                               // On the step's grid, counted in double: 650 steps of 0.001 are 0.65, not 0.65000004.
                                               auto snapped = static_cast<double> (value);
                                               if (step > 0.0)
                                                   snapped = static_cast<double> (start) + step * std::round ((snapped - static_cast<double> (start)) / step);
                                               return static_cast<float> (std::clamp (snapped, static_cast<double> (start), static_cast<double> (end)));
                                           } };
    // Reported as before, for the sliders and anything that asks; the conversions above apply.
    range.interval = definition.step;
    range.skew = definition.skew;
    return range;
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (veltrane::Param p)
{
    const auto& definition = veltrane::definition (p);
    const auto id = juce::ParameterID { toJuceString (definition.id), 0 };
    const auto name = toJuceString (definition.name);

    // Only the text conversions are ours; ranges, defaults and everything stored stay as they were.
    switch (definition.kind)
    {
        case veltrane::ParameterKind::toggle:
            return std::make_unique<juce::AudioParameterBool> (id,
                                                               name,
                                                               definition.defaultValue > 0.5f,
                                                               juce::AudioParameterBoolAttributes()
                                                                   .withStringFromValueFunction ([p] (bool on, int length)
                                                                                                 { return textFor (p, on ? 1.0f : 0.0f, length); })
                                                                   .withValueFromStringFunction ([p] (const juce::String& text)
                                                                                                 { return veltrane::parseValue (p, text) > 0.5f; }));

        case veltrane::ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice> (id,
                                                                 name,
                                                                 juce::StringArray::fromTokens (toJuceString (definition.choices), "|", {}),
                                                                 static_cast<int> (definition.defaultValue),
                                                                 juce::AudioParameterChoiceAttributes()
                                                                     .withStringFromValueFunction ([p] (int index, int length)
                                                                                                   { return textFor (p, static_cast<float> (index), length); })
                                                                     .withValueFromStringFunction ([p] (const juce::String& text)
                                                                                                   { return static_cast<int> (veltrane::parseValue (p, text)); }));

        case veltrane::ParameterKind::floating:
            break;
    }

    return std::make_unique<juce::AudioParameterFloat> (id,
                                                        name,
                                                        rangeFor (definition),
                                                        definition.defaultValue,
                                                        juce::AudioParameterFloatAttributes()
                                                            .withStringFromValueFunction ([p] (float value, int length)
                                                                                          { return textFor (p, value, length); })
                                                            .withValueFromStringFunction ([p] (const juce::String& text)
                                                                                          { return veltrane::parseValue (p, text); }));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout VeltraneProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        layout.add (makeParameter (static_cast<veltrane::Param> (i)));

    return layout;
}
