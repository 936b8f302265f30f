#include "PluginProcessor.h"
#include "UntrustedXml.h"

#include <cmath>

void VeltraneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void VeltraneProcessor::setStateInformation (const void* data, int sizeInBytes)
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
    restoreWatchPending.store (false);
    for (std::size_t i = 0; i < parameterObjects.size(); ++i)
        valuesBeforeRestore[i].store (parameterObjects[i]->getValue(), std::memory_order_relaxed);
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
    for (std::size_t i = 0; i < parameterObjects.size(); ++i)
        restoredValues[i].store (parameterObjects[i]->getValue(), std::memory_order_relaxed);
    restoreWatchPending.store (true, std::memory_order_release);
    resetRequested.store (true);

    // A VST3 wrapper does not listen while it restores a state: the report waits for the block.
    if (wrapperType == wrapperType_LV2)
        reportValuesToHost();
    else if (wrapperType == wrapperType_VST3)
        hostReportPending.store (true);
}
