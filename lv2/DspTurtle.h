#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane::lv2
{
/** The Turtle local name JUCE's LV2 wrapper gives a parameter ID: "filter.type" becomes
    "filter_type" (its subject in dsp.ttl is plug:filter_type). */
juce::String localNameFor (const juce::String& parameterId);

/** One parameter as hosts should read it: a choice as an integer list whose items sit at the
    indices the plug-in reads, a switch as a boolean toggle, a number with its LV2 unit where
    LV2 has one. `index` is the parameter's index (it picks the unit). */
juce::String describeParameter (const juce::RangedAudioParameter& parameter, int index);

/** JUCE's dsp.ttl with each parameter's description replaced by describeParameter's, the
    `hidden` parameter left out (description and patch lists), and the plug-in's classes added.
    Running it on its own result changes nothing. On text that does not describe exactly these
    parameters it returns an empty string and says why in `error`. */
juce::String correctDspTurtle (const juce::String& original,
                               const juce::Array<juce::AudioProcessorParameter*>& parameters,
                               const juce::AudioProcessorParameter* hidden,
                               const juce::String& pluginUri,
                               juce::String& error);
} // namespace veltrane::lv2
