#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace veltrane
{
/** How a preset file value becomes its parameter's plain value. */
namespace presetTransform
{
    constexpr int unchanged = 0; // v
    constexpr int linear = 1; // minimum + (maximum - minimum) * v
    constexpr int cutoff = 3; // v * 17920 + 80: 0 gives 80 Hz, 1 gives 18000 Hz
    constexpr int onOff = 9; // 1 when v > 0.5, else 0
    constexpr int choiceIndex = 10; // v (the file holds the index itself)
} // namespace presetTransform

/** One field key of the preset format and the parameter it sets. Factory files describe most
    values as fractions of a musically useful range and use a few keys of their own. */
struct PresetFieldMap
{
    juce::String key;
    juce::String parameterID;
    int transform = presetTransform::unchanged;
    float minimum = 0.0f;
    float maximum = 1.0f;
};

/** The 92 known field keys, built once on first use. */
const std::vector<PresetFieldMap>& getPresetFieldMap();

/** The record whose key equals `key` exactly, or nullptr. */
const PresetFieldMap* findPresetField (const juce::String& key);

/** The plain parameter value of a file value under the record's transform. */
float transformPresetValue (const PresetFieldMap& field, float fileValue);

/** Writes one plain value to the record's parameter as one complete change gesture; values
    outside the parameter's range are clamped. Does nothing for an unknown parameter. */
void applyMappedValue (juce::AudioProcessorValueTreeState& state, const PresetFieldMap& field, float plainValue);

/** The element whose `param` children a document holds: its first `preset` child (any letter
    case), or the document itself when it has none. */
const juce::XmlElement& findPresetElement (const juce::XmlElement& document);

/** The IDs of the parameters a document sets through the field map (factory rules), each once. */
juce::StringArray presetParameterIds (juce::AudioProcessorValueTreeState& state, const juce::XmlElement& document);

/** Applies a preset document through the field map (factory rules): keys of the map are
    transformed, other ids that name a parameter are taken as plain values, anything else is
    skipped. True when at least one field was applied. */
bool applyPresetXml (juce::AudioProcessorValueTreeState& state, const juce::XmlElement& document);

/** Applies a document whose ids are parameter IDs and whose values are plain values (saved user
    presets); the field map is not consulted. True when at least one field was applied. */
bool applyPlainPresetXml (juce::AudioProcessorValueTreeState& state, const juce::XmlElement& document);
} // namespace veltrane
