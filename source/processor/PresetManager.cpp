#include "PresetManager.h"

#include "PlainValue.h"
#include "PresetFieldMap.h"
#include "UntrustedXml.h"

#include <BinaryData.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace
{
// Resource names of the factory documents, in program order.
constexpr const char* presetResourceNames[] {
    "_001_Moonlit_Fifths_xml",
    "_002_Dual_Orbit_Lead_xml",
    "_003_Angelic_Thirds_xml",
    "_004_Reverse_Ruze_Delay_xml",
    "_005_Infinite_Freeze_Choir_xml",
    "_006_Desert_Night_Solo_xml",
    "_007_Dark_Matter_Rhythm_xml",
    "_008_Shimmer_Cathedral_xml",
    "_009_Lunar_Blues_xml",
    "_010_Cosmic_Slide_xml",
    "_011_Velvet_Doubler_xml",
    "_012_Neon_Phrygian_xml",
    "_013_Aurora_Lead_xml",
    "_014_Sunrise_Lead_xml",
    "_015_Twilight_Solo_xml",
    "_016_Eclipse_Rhythm_xml",
    "_017_Stardust_Shimmer_xml"
};
} // namespace

namespace
{
// Saved user presets mark their `preset` element with this attribute: their ids are parameter
// IDs and their values plain values, not the fractions of the factory format.
constexpr const char* valuesAttribute = "values";
constexpr const char* plainValues = "plain";
} // namespace

PresetManager::PresetManager (juce::AudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& stateToUse, Macros& macrosToUse, std::atomic<bool>& resetRequestedToUse)
    : processor (processorToUse), state (stateToUse), macros (macrosToUse), resetRequested (resetRequestedToUse)
{
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        const auto& id = veltrane::parameterTable[i].id;
        rawValues[i] = state.getRawParameterValue (juce::String (id.data(), id.size()));
        jassert (rawValues[i] != nullptr);
        loadedValues[i].store (veltrane::parameterTable[i].defaultValue);
    }
}

const juce::StringArray& PresetManager::getFactoryPresetNames()
{
    static const juce::StringArray names {
        "001 Moonlit Fifths", "002 Dual Orbit Lead", "003 Angelic Thirds", "004 Reverse Ruze Delay", "005 Infinite Freeze", "006 Desert Night Solo", "007 Dark Matter Rhythm", "008 Shimmer Cathedral", "009 Lunar Blues", "010 Cosmic Slide", "011 Velvet Doubler", "012 Neon Phrygian", "013 Aurora Lead", "014 Sunrise Lead", "015 Twilight Solo", "016 Eclipse Rhythm", "017 Stardust Shimmer"
    };
    return names;
}

juce::String PresetManager::getEmbeddedPresetXml (int index)
{
    if (index < 0 || index >= static_cast<int> (std::size (presetResourceNames)))
        return {};

    int size = 0;
    const auto* data = BinaryData::getNamedResource (presetResourceNames[index], size);
    if (data == nullptr || size <= 0)
        return {};

    return juce::String::fromUTF8 (data, size);
}

bool PresetManager::loadFactoryProgram (int program)
{
    const auto text = getEmbeddedPresetXml (program);
    if (text.isEmpty())
        return false;

    const auto applied = loadFactoryPresetText (text, getFactoryPresetNames()[program]);

    // Whoever set the program (the preset list, a host), the list shows it.
    noteLoaded (program);
    return applied;
}

bool PresetManager::loadFactoryPresetText (const juce::String& xmlText, const juce::String& listName)
{
    const auto document = veltrane::parseUntrustedXml (xmlText);
    if (document == nullptr)
        return false;

    const auto setByDocument = veltrane::presetParameterIds (state, *document);
    if (setByDocument.isEmpty())
        return false;

    {
        // A factory preset sounds the same whatever was loaded before: what it does not set
        // returns to its default first, and so does every macro choice (a choice the preset sets
        // then runs its macro exactly when it would on a fresh processor). The macros are held
        // off meanwhile, so that none of them writes over another default. The bypass is the
        // user's, not the preset's.
        const Macros::Hold holdMacros (macros);
        for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        {
            const auto& definition = veltrane::parameterTable[i];
            const auto id = juce::String (definition.id.data(), definition.id.size());
            const auto isMacro = Macros::isMacroChoice (definition.id);
            if (static_cast<veltrane::Param> (i) == veltrane::Param::bypass || (setByDocument.contains (id) && ! isMacro)
                || rawValues[i]->load() == definition.defaultValue)
                continue;
            if (auto* parameter = state.getParameter (id))
                veltrane::writePlainValue (*parameter, definition.defaultValue);
        }
    }

    if (! veltrane::applyPresetXml (state, *document))
        return false;

    std::fputs (("Preset loaded: " + listName + "\n").toRawUTF8(), stderr);
    std::fflush (stderr);
    resetRequested.store (true);
    return true;
}

bool PresetManager::applyPresetDocument (const juce::XmlElement& document)
{
    const auto& preset = veltrane::findPresetElement (document);
    if (preset.getStringAttribute (valuesAttribute) != plainValues)
        return veltrane::applyPresetXml (state, document);

    // A saved file lists the macro choices after fields their macros write (ascending ID
    // order); held off, the macros cannot overwrite the saved values.
    const Macros::Hold holdMacros (macros);
    return veltrane::applyPlainPresetXml (state, document);
}

bool PresetManager::saveUserPreset (const juce::File& file, const juce::String& name)
{
    juce::XmlElement document ("VELTRANEFXP");
    document.setAttribute ("version", userPresetVersion);
    auto* preset = document.createNewChildElement ("preset");
    preset->setAttribute ("name", name);
    preset->setAttribute (valuesAttribute, plainValues);

    // The state keeps its PARAM children in ascending ID order; the value strings are copied
    // unchanged, so that reading them back gives the very same floats.
    if (const auto tree = state.copyState().createXml())
    {
        for (const auto* child : tree->getChildIterator())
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

bool PresetManager::loadUserPreset (const juce::File& file)
{
    // Read as text first: parsed straight from the file, a document could make the parser load
    // other files (an endless device, say) through its document type declaration.
    const auto document = veltrane::parsePresetFile (file);
    if (document == nullptr || ! applyPresetDocument (*document))
        return false;

    noteLoadedUserPreset (file);
    return true;
}

void PresetManager::noteLoadedUserPreset (const juce::File& file)
{
    loadedUserFile = file;
    noteLoaded (fromUserFile);
}

void PresetManager::noteRandomSettings() { noteLoaded (fromRandomizer); }

void PresetManager::userPresetRenamed (const juce::File& from, const juce::File& to)
{
    if (loadedSource.load() == fromUserFile && loadedUserFile == from)
    {
        loadedUserFile = to;
        loadedPresetChanged.sendChangeMessage();
    }
}

void PresetManager::noteLoaded (int source)
{
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        loadedValues[i].store (rawValues[i]->load());
    restoredAsModified.store (false);
    loadedSource.store (source);
    loadedPresetChanged.sendChangeMessage();
}

bool PresetManager::LoadedRecord::operator== (const LoadedRecord& other) const
{
    return source == other.source && userFile == other.userFile && values == other.values && restoredAsModified == other.restoredAsModified;
}

PresetManager::LoadedRecord PresetManager::getLoadedRecord() const
{
    LoadedRecord record;
    record.source = loadedSource.load();
    record.userFile = loadedUserFile;
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        record.values[i] = loadedValues[i].load();
    record.restoredAsModified = restoredAsModified.load();
    return record;
}

void PresetManager::restoreLoadedRecord (const LoadedRecord& record)
{
    loadedUserFile = record.userFile;
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        loadedValues[i].store (record.values[i]);
    restoredAsModified.store (record.restoredAsModified);
    loadedSource.store (record.source);
    loadedPresetChanged.sendChangeMessage();
}

LoadedPreset PresetManager::getLoadedPreset() const
{
    using Source = LoadedPreset::Source;
    const auto source = loadedSource.load();
    if (source >= 0)
        return { Source::factory, source, {} };
    if (source == fromUserFile)
        return { Source::user, -1, loadedUserFile };
    return { source == fromRandomizer ? Source::random : Source::defaults, -1, {} };
}

juce::String PresetManager::getLoadedPresetName() const
{
    const auto loaded = getLoadedPreset();
    switch (loaded.source)
    {
        case LoadedPreset::Source::factory:
            return getFactoryPresetNames()[loaded.program];
        case LoadedPreset::Source::user:
            return loaded.userFile.getFileNameWithoutExtension();
        case LoadedPreset::Source::random:
            return randomName;
        case LoadedPreset::Source::defaults:
            break;
    }
    return initName;
}

bool PresetManager::isModified() const
{
    if (restoredAsModified.load())
        return true;

    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        if (static_cast<veltrane::Param> (i) != veltrane::Param::bypass && rawValues[i]->load() != loadedValues[i].load())
            return true;
    return false;
}

namespace
{
// Attributes of the saved state's root: where the settings came from.
constexpr const char* loadedAttribute = "loadedPreset";
constexpr const char* programAttribute = "loadedProgram";
constexpr const char* fileAttribute = "loadedFile";
constexpr const char* modifiedAttribute = "loadedModified";
} // namespace

void PresetManager::writeLoadedPreset (juce::XmlElement& stateXml) const
{
    const auto loaded = getLoadedPreset();
    const char* names[] { "defaults", "factory", "user", "random" };
    stateXml.setAttribute (loadedAttribute, names[static_cast<int> (loaded.source)]);
    stateXml.removeAttribute (programAttribute);
    stateXml.removeAttribute (fileAttribute);
    if (loaded.source == LoadedPreset::Source::factory)
        stateXml.setAttribute (programAttribute, loaded.program);
    if (loaded.isUserPreset())
        stateXml.setAttribute (fileAttribute, loaded.userFile.getFullPathName());
    stateXml.setAttribute (modifiedAttribute, isModified() ? 1 : 0);
}

void PresetManager::restoreLoadedPreset (const juce::XmlElement& stateXml)
{
    const auto name = stateXml.getStringAttribute (loadedAttribute);
    const auto program = stateXml.getIntAttribute (programAttribute, -1);
    const auto path = stateXml.getStringAttribute (fileAttribute);

    auto source = fromDefaults;
    if (name == "factory" && juce::isPositiveAndBelow (program, getFactoryPresetNames().size()))
        source = program;
    else if (name == "user" && juce::File::isAbsolutePath (path))
    {
        loadedUserFile = juce::File (path);
        source = fromUserFile;
    }
    else if (name == "random")
        source = fromRandomizer;

    if (name.isEmpty())
    {
        // A state saved before the source was kept: its settings are compared with the defaults.
        for (std::size_t i = 0; i < veltrane::numParameters; ++i)
            loadedValues[i].store (veltrane::parameterTable[i].defaultValue);
        restoredAsModified.store (false);
        loadedSource.store (fromDefaults);
        loadedPresetChanged.sendChangeMessage();
        return;
    }

    // The values the preset had are not in the state: the restored ones stand for them, and a
    // state saved after a change keeps its mark until the next load.
    noteLoaded (source);
    restoredAsModified.store (stateXml.getIntAttribute (modifiedAttribute, 0) != 0);
}

void PresetManager::resetAllToDefaults()
{
    // master.style comes after the three fields its macro writes: were the macros live, a style
    // returning to its default would overwrite those fields with its own row.
    {
        const Macros::Hold holdMacros (macros);
        for (auto* parameter : processor.getParameters())
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
    }
    noteLoaded (fromDefaults);
}

juce::File PresetManager::getUserPresetFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Veltrane")
                            .getChildFile ("Presets");
    [[maybe_unused]] const auto created = folder.createDirectory();
    return folder;
}
