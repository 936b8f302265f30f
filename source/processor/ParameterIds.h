#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

namespace veltrane
{
/** A parameter's ID as the tree, its attachments and the stored state spell it. */
inline juce::String parameterId (Param p)
{
    const auto id = definition (p).id;
    return juce::String::fromUTF8 (id.data(), static_cast<int> (id.size()));
}
} // namespace veltrane
