#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testhelpers
{
/** A mouse event at `position` in `component` (pressed at `downAt`), as the window would send
    it; `mods` carries the buttons and keys held. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods = {}, juce::Point<float> downAt = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component,
                             &component,
                             now,
                             downAt,
                             now,
                             1,
                             position != downAt);
}
} // namespace testhelpers
