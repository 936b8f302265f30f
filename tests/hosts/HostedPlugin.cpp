/*
 * Loads the built plug-in through JUCE's hosting classes and reaches into the state the host
 * saves, to read or replace the plug-in's own block inside it. loadPlugin reuses a format already
 * registered with the manager or adds one, and succeeds only when exactly one type is found at the
 * identifier. pluginStateOf and restorePluginState both begin from a fresh getStateInformation and
 * unwrap it the same way: for VST3 the base64 text of the IComponent element in JUCE's XML, for
 * LV2 the first quoted literal after "StateString" in the Turtle. valuesInsidePlugin parses that
 * unwrapped block as XML.
 */
#include "HostedPlugin.h"

#include <cstdlib>

namespace veltrane::hosts
{
namespace
{
    juce::String environment (const char* name)
    {
        // An unset variable gives an empty string, never a null pointer handed to juce::String.
        const auto* value = std::getenv (name);
        return value != nullptr ? juce::String (value) : juce::String();
    }
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormatManager& formats,
                                                       const juce::String& format,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error)
{
    juce::AudioPluginFormat* hosting = nullptr;
    juce::String identifier;
    // Scanning first lets repeated calls on one manager share a single format object; if several
    // match, the last one wins.
    for (auto* candidate : formats.getFormats())
        if (candidate->getName() == format)
            hosting = candidate;

    if (format == "VST3")
    {
        if (hosting == nullptr)
            formats.addFormat (hosting = new juce::VST3PluginFormat());
        identifier = environment ("VELTRANE_VST3");
    }
    else
    {
        // Any format name other than "VST3" is hosted as LV2.
        if (hosting == nullptr)
            formats.addFormat (hosting = new juce::LV2PluginFormat());
        // An LV2 plug-in is found by its URI only after its bundle folder has been searched, so
        // the identifier here is the URI, not a path.
        hosting->searchPathsForPlugins (juce::FileSearchPath (environment ("VELTRANE_LV2_DIR")), true, false);
        identifier = lv2Uri;
    }

    juce::OwnedArray<juce::PluginDescription> types;
    hosting->findAllTypesForFile (types, identifier);
    // Zero matches and several matches both fail, with the count in `error`, e.g. "found 0
    // plug-ins at …".
    if (types.size() != 1)
    {
        error = "found " + juce::String (types.size()) + " plug-ins at " + identifier;
        return nullptr;
    }
    return formats.createPluginInstance (*types[0], sampleRate, blockSize, error);
}

juce::MemoryBlock pluginStateOf (juce::AudioPluginInstance& instance, const juce::String& format)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    juce::MemoryBlock inner;

    // A host state that is not JUCE's binary XML leaves `inner` empty.
    if (format == "VST3")
    {
        // JUCE's VST3 host keeps the component's state as text in its own XML.
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
            inner.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {}));
        return inner;
    }

    // An LV2 host saves Turtle; the plug-in's state is one string property in it.
    const auto text = hostState.toString();
    const auto afterProperty = text.fromFirstOccurrenceOf ("StateString", false, false);
    // Trimming further quotes also handles a long literal: for `StateString """QUJD"""` this gives
    // `QUJD"""`, and the next line keeps `QUJD`.
    const auto literal = afterProperty.fromFirstOccurrenceOf ("\"", false, false).trimCharactersAtStart ("\"");
    inner.fromBase64Encoding (literal.upToFirstOccurrenceOf ("\"", false, false));
    return inner;
}

bool restorePluginState (juce::AudioPluginInstance& instance, const juce::String& format, const juce::MemoryBlock& pluginState)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    if (format == "VST3")
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        if (component == nullptr)
            return false;
        // Clearing the old text first means the new base64 replaces the old instead of being
        // appended to it.
        component->deleteAllTextElements();
        component->addTextElement (pluginState.toBase64Encoding());
        juce::MemoryBlock replaced;
        juce::AudioProcessor::copyXmlToBinary (*xml, replaced);
        instance.setStateInformation (replaced.getData(), static_cast<int> (replaced.getSize()));
        return true;
    }

    const auto text = hostState.toString();
    // The Turtle is rebuilt from pieces: head ends with "StateString", opening runs through the
    // first quote, quotes holds any further opening quotes, and rest starts at the closing quote.
    const auto head = text.upToFirstOccurrenceOf ("StateString", true, false);
    const auto afterProperty = text.fromFirstOccurrenceOf ("StateString", false, false);
    const auto opening = afterProperty.upToFirstOccurrenceOf ("\"", true, false);
    const auto literalAndRest = afterProperty.fromFirstOccurrenceOf ("\"", false, false);
    const auto quotes = literalAndRest.initialSectionContainingOnly ("\"");
    const auto rest = literalAndRest.substring (quotes.length()).fromFirstOccurrenceOf ("\"", true, false);
    // A head as long as the whole text means there is no StateString property; an empty rest means
    // the literal has no closing quote.
    if (head.length() == text.length() || rest.isEmpty())
        return false;
    const auto replaced = head + opening + quotes + pluginState.toBase64Encoding() + rest;
    // The length is the UTF-8 byte count, not the character count.
    instance.setStateInformation (replaced.toRawUTF8(), static_cast<int> (replaced.getNumBytesAsUTF8()));
    return true;
}

std::map<juce::String, float> valuesInsidePlugin (juce::AudioPluginInstance& instance, const juce::String& format)
{
    std::map<juce::String, float> values;
    const auto state = pluginStateOf (instance, format);
    // Only children carrying both an id and a value are kept, so other elements such as a MIDI
    // block are skipped.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize())))
        for (const auto* child : xml->getChildIterator())
            if (child->hasAttribute ("id") && child->hasAttribute ("value"))
                values[child->getStringAttribute ("id")] = static_cast<float> (child->getDoubleAttribute ("value"));
    return values;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    // The first parameter with that name wins.
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

void runBlocks (juce::AudioPluginInstance& instance, int blocks, int blockSize)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        // The plug-in writes its output into the same buffer, so it is cleared before every block
        // to keep the input silent.
        buffer.clear();
        instance.processBlock (buffer, midi);
    }
}
} // namespace veltrane::hosts
