#include "PluginProcessor.h"
#include "PresetFieldMap.h"
#include "UntrustedXml.h"

namespace
{
// Saved user presets mark their `preset` element with this attribute: their ids are parameter
// IDs and their values plain values, not the fractions of the factory format.
constexpr const char* valuesAttribute = "values";
constexpr const char* plainValues = "plain";
} // namespace

bool VeltraneProcessor::applyPresetDocument (const juce::XmlElement& document)
{
    const auto& preset = veltrane::findPresetElement (document);
    if (preset.getStringAttribute (valuesAttribute) != plainValues)
        return veltrane::applyPresetXml (apvts, document);

    // A saved file lists the macro choices after fields their macros write (ascending ID
    // order); held off, the macros cannot overwrite the saved values.
    const Macros::Hold holdMacros (macros);
    return veltrane::applyPlainPresetXml (apvts, document);
}

bool VeltraneProcessor::saveUserPreset (const juce::File& file, const juce::String& name)
{
    juce::XmlElement document ("VELTRANEFXP");
    auto* preset = document.createNewChildElement ("preset");
    preset->setAttribute ("name", name);
    preset->setAttribute (valuesAttribute, plainValues);

    // The state keeps its PARAM children in ascending ID order; the value strings are copied
    // unchanged, so that reading them back gives the very same floats.
    if (const auto state = apvts.copyState().createXml())
    {
        for (const auto* child : state->getChildIterator())
        {
            if (! child->getTagName().equalsIgnoreCase ("PARAM"))
                continue;

            auto* param = preset->createNewChildElement ("param");
            param->setAttribute ("id", child->getStringAttribute ("id"));
            param->setAttribute ("value", child->getStringAttribute ("value"));
        }
    }

    if (! document.writeTo (file))
        return false;

    // The saved file now holds the current settings: the list shows it as the loaded preset.
    noteLoadedUserPreset (file);
    return true;
}

bool VeltraneProcessor::loadUserPreset (const juce::File& file)
{
    // Read as text first: parsed straight from the file, a document could make the parser load
    // other files (an endless device, say) through its document type declaration.
    const auto document = veltrane::parsePresetFile (file);
    if (document == nullptr || ! applyPresetDocument (*document))
        return false;

    noteLoadedUserPreset (file);
    return true;
}

void VeltraneProcessor::noteLoadedUserPreset (const juce::File& file)
{
    loadedUserFile = file;
    loadedProgram.store (-1);
    loadedPresetChanged.sendChangeMessage();
}

LoadedPreset VeltraneProcessor::getLoadedPreset() const
{
    const auto program = loadedProgram.load();
    if (program >= 0)
        return { program, {} };
    return { -1, loadedUserFile };
}

void VeltraneProcessor::resetAllToDefaults()
{
    // master.style comes after the three fields its macro writes: were the macros live, a style
    // returning to its default would overwrite those fields with its own row.
    const Macros::Hold holdMacros (macros);
    for (auto* parameter : getParameters())
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
}
