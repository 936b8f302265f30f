#include "ProcessorState.h"

#include "UntrustedXml.h"

#include <cmath>

ProcessorState::ProcessorState (juce::AudioProcessorValueTreeState& parameters, Macros& macroChoices, PresetManager& presetManager, HostReporting& reporting, std::atomic<bool>& reset)
    : apvts (parameters), macros (macroChoices), presets (presetManager), hostReporting (reporting), resetRequested (reset)
{
}

void ProcessorState::save (juce::MemoryBlock& destination) const
{
    if (const auto xml = apvts.copyState().createXml())
    {
        presets.writeLoadedPreset (*xml);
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
    hostReporting.stateRestored();
}
