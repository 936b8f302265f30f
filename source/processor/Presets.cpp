#include "PlainValue.h"
#include "PluginProcessor.h"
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

const juce::StringArray& VeltraneProcessor::getFactoryPresetNames()
{
    static const juce::StringArray names {
        "001 Moonlit Fifths", "002 Dual Orbit Lead", "003 Angelic Thirds", "004 Reverse Ruze Delay", "005 Infinite Freeze", "006 Desert Night Solo", "007 Dark Matter Rhythm", "008 Shimmer Cathedral", "009 Lunar Blues", "010 Cosmic Slide", "011 Velvet Doubler", "012 Neon Phrygian", "013 Aurora Lead", "014 Sunrise Lead", "015 Twilight Solo", "016 Eclipse Rhythm", "017 Stardust Shimmer"
    };
    return names;
}

juce::String VeltraneProcessor::getEmbeddedPresetXml (int index)
{
    if (index < 0 || index >= static_cast<int> (std::size (presetResourceNames)))
        return {};

    int size = 0;
    const auto* data = BinaryData::getNamedResource (presetResourceNames[index], size);
    if (data == nullptr || size <= 0)
        return {};

    return juce::String::fromUTF8 (data, size);
}

void VeltraneProcessor::setCurrentProgram (int index)
{
    // A program chosen after a state restore is the host's choice: its values stand.
    restoreWatchPending.store (false);

    // The clamped index is kept whatever happens next, as hosts expect.
    currentProgram = juce::jlimit (0, getNumPrograms() - 1, index);

    const auto text = getEmbeddedPresetXml (currentProgram);
    if (text.isEmpty())
        return;

    if (loadFactoryPresetText (text, getProgramName (currentProgram)) && wrapperType == wrapperType_LV2)
        reportValuesToHost();

    // Whoever set the program (the preset list, a host), the list shows it.
    loadedProgram.store (currentProgram);
    loadedPresetChanged.sendChangeMessage();
}

bool VeltraneProcessor::loadFactoryPresetText (const juce::String& xmlText, const juce::String& listName)
{
    const auto document = veltrane::parseUntrustedXml (xmlText);
    if (document == nullptr)
        return false;

    const auto setByDocument = veltrane::presetParameterIds (apvts, *document);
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
            if (auto* parameter = apvts.getParameter (id))
                veltrane::writePlainValue (*parameter, definition.defaultValue);
        }
    }

    if (! veltrane::applyPresetXml (apvts, *document))
        return false;

    std::fputs (("Preset loaded: " + listName + "\n").toRawUTF8(), stderr);
    std::fflush (stderr);
    resetRequested.store (true);
    return true;
}
