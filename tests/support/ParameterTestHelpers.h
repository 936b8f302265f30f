#pragma once

#include "processor/PluginProcessor.h"

#include <array>
#include <string_view>

// Small helpers shared by the preset, macro and state tests: plain-value access to the
// processor's parameters by typed handle.
namespace testhelpers
{
inline juce::String toString (std::string_view text) { return juce::String (text.data(), text.size()); }

inline juce::RangedAudioParameter& parameter (VeltraneProcessor& processor, veltrane::Param p)
{
    auto* found = processor.apvts.getParameter (toString (veltrane::definition (p).id));
    jassert (found != nullptr);
    return *found;
}

inline float plain (VeltraneProcessor& processor, veltrane::Param p)
{
    return processor.apvts.getRawParameterValue (toString (veltrane::definition (p).id))->load();
}

/** Writes a plain value the way a control would: normalised, notifying host and listeners. */
inline void setPlain (VeltraneProcessor& processor, veltrane::Param p, float value)
{
    auto& param = parameter (processor, p);
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

/** The value the parameter stores when a plain value is written through the range's
    normalisation (clamped, then snapped to the step on the way back). */
inline float stored (VeltraneProcessor& processor, veltrane::Param p, float value)
{
    auto& param = parameter (processor, p);
    const auto& range = param.getNormalisableRange();
    return param.convertFrom0to1 (range.convertTo0to1 (juce::jlimit (range.start, range.end, value)));
}

using Snapshot = std::array<float, veltrane::numParameters>;

inline Snapshot snapshot (VeltraneProcessor& processor)
{
    Snapshot values {};
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        values[i] = plain (processor, static_cast<veltrane::Param> (i));
    return values;
}

inline bool isMacroChoice (veltrane::Param p)
{
    using veltrane::Param;
    return p == Param::eqPreset || p == Param::masterStyle || p == Param::motionType || p == Param::delayMode;
}

/** A value on the parameter's step grid that differs from its default: the next item of a
    choice, the other state of a switch, 37 % (or 61 %) of a float's range. */
inline float nonDefaultValue (VeltraneProcessor& processor, veltrane::Param p)
{
    const auto& s = veltrane::definition (p);
    switch (s.kind)
    {
        case veltrane::ParameterKind::toggle:
            return s.defaultValue > 0.5f ? 0.0f : 1.0f;
        case veltrane::ParameterKind::choice:
            return std::fmod (s.defaultValue + 1.0f, s.maximum + 1.0f);
        case veltrane::ParameterKind::floating:
            break;
    }

    const auto candidate = stored (processor, p, s.minimum + 0.37f * (s.maximum - s.minimum));
    return candidate != s.defaultValue ? candidate : stored (processor, p, s.minimum + 0.61f * (s.maximum - s.minimum));
}

/** Puts every parameter at a non-default value. The macro choices go first, so that their
    macros cannot overwrite the values chosen for the fields they write. Returns the values. */
inline Snapshot setAllToNonDefaults (VeltraneProcessor& processor)
{
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        if (isMacroChoice (static_cast<veltrane::Param> (i)))
            setPlain (processor, static_cast<veltrane::Param> (i), nonDefaultValue (processor, static_cast<veltrane::Param> (i)));

    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        if (! isMacroChoice (static_cast<veltrane::Param> (i)))
            setPlain (processor, static_cast<veltrane::Param> (i), nonDefaultValue (processor, static_cast<veltrane::Param> (i)));

    return snapshot (processor);
}
} // namespace testhelpers
