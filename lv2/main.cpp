// Corrects the dsp.ttl that JUCE's LV2 helper writes into the bundle: the parameters as the
// plug-in reads them (choices, switches, units), one bypass, the plug-in's classes. Runs after every link
// of the LV2 plug-in. Usage: veltrane-lv2-metadata BUNDLE_DIR
#include "DspTurtle.h"

#include "processor/PluginProcessor.h"

#include <iostream>

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (argc != 2)
    {
        std::cerr << "usage: veltrane-lv2-metadata BUNDLE_DIR\n";
        return 2;
    }

    const auto dsp = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])).getChildFile ("dsp.ttl");
    const auto original = dsp.loadFileAsString();
    if (original.isEmpty())
    {
        std::cerr << "veltrane-lv2-metadata: cannot read " << dsp.getFullPathName() << '\n';
        return 1;
    }

    VeltraneProcessor processor;
    juce::String error;
    // LV2 hosts switch the plug-in off with its "enabled" port; the plug-in's own bypass stays a
    // switch of its window, so a host shows one bypass (see VeltraneProcessor::getBypassParameter).
    const auto corrected = veltrane::lv2::correctDspTurtle (original, processor.getParameters(), processor.getBypassParameter(), JucePlugin_LV2URI, error);
    if (corrected.isEmpty())
    {
        std::cerr << "veltrane-lv2-metadata: " << error << '\n';
        return 1;
    }

    if (corrected != original && ! dsp.replaceWithText (corrected, false, false, "\n"))
    {
        std::cerr << "veltrane-lv2-metadata: cannot write " << dsp.getFullPathName() << '\n';
        return 1;
    }
    return 0;
}
