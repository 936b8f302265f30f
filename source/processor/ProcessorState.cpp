#include "PluginProcessor.h"

void VeltraneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void VeltraneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // The stored macro choices come after some of the fields their macros write (the tree
    // restores in ID order), so macros are held off: a restore reproduces every stored value.
    xml->setTagName (apvts.state.getType().toString());
    const juce::ScopedValueSetter<bool> holdMacros (macrosSuspended, true);
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
    resetRequested.store (true);
}

juce::File VeltraneProcessor::getUserPresetFolder() const
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Veltrane")
                            .getChildFile ("Presets");
    [[maybe_unused]] const auto created = folder.createDirectory();
    return folder;
}
