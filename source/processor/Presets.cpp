#include "PluginProcessor.h"

const juce::StringArray& VeltraneProcessor::getFactoryPresetNames()
{
    static const juce::StringArray names {
        "001 Moonlit Fifths", "002 Dual Orbit Lead", "003 Angelic Thirds", "004 Reverse Ruze Delay",
        "005 Infinite Freeze", "006 Desert Night Solo", "007 Dark Matter Rhythm", "008 Shimmer Cathedral",
        "009 Lunar Blues", "010 Cosmic Slide", "011 Velvet Doubler", "012 Neon Phrygian",
        "013 Aurora Lead", "014 Sunrise Lead", "015 Twilight Solo", "016 Eclipse Rhythm",
        "017 Stardust Shimmer"
    };
    return names;
}

void VeltraneProcessor::setCurrentProgram (int index)
{
    currentProgram = juce::jlimit (0, getNumPrograms() - 1, index);
}

void VeltraneProcessor::parameterChanged (const juce::String&, float)
{
    if (macrosSuspended)
        return;
}
