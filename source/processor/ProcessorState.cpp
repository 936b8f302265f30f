#include "ProcessorState.h"

#include "UntrustedXml.h"

#include <cmath>

namespace
{
// Attributes of the saved state's root: the window as it was last left.
constexpr const char* widthAttribute = "editorWidth";
constexpr const char* heightAttribute = "editorHeight";
constexpr const char* themeAttribute = "editorTheme";
constexpr const char* versionAttribute = "version";
} // namespace

ProcessorState::ProcessorState (juce::AudioProcessorValueTreeState& parameters, Macros& macroChoices, PresetManager& presetManager, CompareSlots& slots, MidiControl& midi, EditorSettings& window, HostReporting& reporting, std::atomic<bool>& reset)
    : apvts (parameters), macros (macroChoices), presets (presetManager), compareSlots (slots), midiControl (midi), editorSettings (window), hostReporting (reporting), resetRequested (reset)
{
}

void ProcessorState::save (juce::MemoryBlock& destination) const
{
    if (const auto xml = apvts.copyState().createXml())
    {
        xml->setAttribute (versionAttribute, formatVersion);
        presets.writeLoadedPreset (*xml);
        compareSlots.write (*xml);
        midiControl.write (*xml);
        for (const auto* attribute : { widthAttribute, heightAttribute, themeAttribute })
            xml->removeAttribute (attribute);
        if (const auto width = editorSettings.width.load(), height = editorSettings.height.load(); width > 0 && height > 0)
        {
            xml->setAttribute (widthAttribute, width);
            xml->setAttribute (heightAttribute, height);
        }
        if (const auto theme = editorSettings.theme.load(); theme >= 0)
            xml->setAttribute (themeAttribute, theme == 1 ? "light" : "dark");
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
    }
}

void ProcessorState::restore (const void* data, int sizeInBytes)
{
    // The framework's reader, made safe for blocks from outside: it never reads past the data,
    // and refuses documents that are too deeply nested or declare entities.
    const auto xml = veltrane::parseStateBlock (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // The A/B slots and the MIDI bindings are no parameters: read, then taken out of what the
    // parameter tree keeps.
    compareSlots.restore (*xml);
    midiControl.restore (*xml);
    xml->deleteAllChildElementsWithTagName (CompareSlots::elementName);
    xml->deleteAllChildElementsWithTagName (MidiControl::elementName);

    // A value that is no number would reach its parameter as NaN (the framework clamps
    // infinities, not NaN): such a field keeps its parameter's current value.
    for (auto* child : xml->getChildIterator())
    {
        if (! child->hasAttribute ("value") || ! std::isnan (child->getStringAttribute ("value").getFloatValue()))
            continue;

        if (const auto* current = apvts.getRawParameterValue (child->getStringAttribute ("id")))
            child->setAttribute ("value", static_cast<double> (current->load()));
        else
            child->removeAttribute ("value");
    }

    // The stored macro choices come after some of the fields their macros write (the tree
    // restores in ID order), so macros are held off: a restore reproduces every stored value.
    xml->setTagName (apvts.state.getType().toString());
    const Macros::Hold holdMacros (macros);
    hostReporting.stateRestoreStarting();
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
    resetRequested.store (true);
    presets.restoreLoadedPreset (*xml);

    // The window's size and theme, when the state has them; the editor keeps a size within its
    // limits and the screen's.
    if (const auto width = xml->getIntAttribute (widthAttribute), height = xml->getIntAttribute (heightAttribute); width > 0 && height > 0 && width <= 100000 && height <= 100000)
    {
        editorSettings.width.store (width);
        editorSettings.height.store (height);
    }
    if (const auto theme = xml->getStringAttribute (themeAttribute); theme == "dark" || theme == "light")
        editorSettings.theme.store (theme == "light" ? 1 : 0);
    hostReporting.stateRestored();
}
