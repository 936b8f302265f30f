#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane
{
/** Writes a plain value to a parameter the way a control does, as one complete change gesture:
    clamped into the parameter's range (a NaN, never a value of a parameter, counts as 0),
    normalised, with hosts and listeners notified. Presets, macros, the defaults a factory
    preset starts from and the renderer's settings all write through here. */
void writePlainValue (juce::RangedAudioParameter& parameter, float plainValue);

/** The same write inside a change gesture the caller holds open (a drag in the sphere view). */
void writePlainValueInGesture (juce::RangedAudioParameter& parameter, float plainValue);
} // namespace veltrane
