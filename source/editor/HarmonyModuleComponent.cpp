#include "HarmonyModuleComponent.h"

#include "PanelLayouts.h"

HarmonyModuleComponent::HarmonyModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("HARMONY", true), bindings (parameters)
{
    addChoiceItems (key, { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" });
    addChoiceItems (scale, { "Major", "Nat. Minor", "Harm. Minor", "Mel. Minor", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Blues", "Chromatic" });
    addChoiceItems (voiceA, { "-12", "-7", "-5", "-3", "Unison", "+3", "+4", "+5", "+7", "+12" });
    addChoiceItems (voiceB, { "-12", "-7", "-5", "-3", "Unison", "+3", "+4", "+5", "+7", "+12" });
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
