#pragma once

#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "ui/widgets/RuzeComboBox.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSmallKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The HARMONY panel. */
class HarmonyModuleComponent : public ModulePanel
{
public:
    explicit HarmonyModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    void resized() override;

    RuzeComboBox key { "Key" };
    RuzeComboBox scale { "Scale" };
    RuzeComboBox voiceA { "Voice A" };
    RuzeComboBox voiceB { "Voice B" };
    RuzeKnob levelA { "VOL A" };
    RuzeKnob levelB { "VOL B" };
    RuzeSmallKnob spread { "SPREAD" };
    RuzeSmallKnob humanize { "HUMAN" };

private:
    ParameterBindings bindings;
};
