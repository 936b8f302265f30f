#include "HarmonyModuleComponent.h"

#include "PanelLayouts.h"

HarmonyModuleComponent::HarmonyModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("HARMONY", true), bindings (parameters)
{
    addChoiceItems (key, veltrane::Param::harmonyKey);
    // The box is narrow: the three minor scales show their first word shortened.
    addChoiceItems (scale, veltrane::Param::harmonyScale, [] (const juce::String& item)
                    { return item.replace ("Natural ", "Nat. ").replace ("Harmonic ", "Harm. ").replace ("Melodic ", "Mel. "); });
    addChoiceItems (voiceA, veltrane::Param::harmonyVoiceAInterval);
    addChoiceItems (voiceB, veltrane::Param::harmonyVoiceBInterval);
    show ({ &key, &scale, &voiceA, &voiceB, &levelA, &levelB, &spread, &humanize });

    bindings.toggle (enableSwitch, "harmony.enabled", "Enable / disable this module");
    bindings.comboBox (key, "harmony.key", "Key the harmony intervals snap to");
    bindings.comboBox (scale, "harmony.scale", "Scale the harmony intervals snap to");
    bindings.comboBox (voiceA, "harmony.voiceA.interval", "Interval of voice A in semitones, snapped to the key and scale");
    bindings.comboBox (voiceB, "harmony.voiceB.interval", "Interval of voice B in semitones, snapped to the key and scale");
    bindings.knob (levelA, "harmony.voiceA.level", "Level of harmony voice A");
    bindings.knob (levelB, "harmony.voiceB.level", "Level of harmony voice B");
    bindings.knob (spread, "harmony.spread", "Stereo spread of the two voices");
    bindings.knob (humanize, "harmony.humanize", "Humanize: slight, slow pitch wandering of the voices");
}

void HarmonyModuleComponent::resized()
{
    const auto layout = panelLayout::harmony (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    key.setBounds (layout.key);
    scale.setBounds (layout.scale);
    voiceA.setBounds (layout.voiceA);
    voiceB.setBounds (layout.voiceB);
    levelA.setBounds (layout.levelA);
    levelB.setBounds (layout.levelB);
    spread.setBounds (layout.spread);
    humanize.setBounds (layout.humanize);
}
