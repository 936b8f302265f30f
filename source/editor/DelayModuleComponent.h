#pragma once

#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "ui/widgets/RuzeComboBox.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSmallKnob.h"
#include "ui/widgets/RuzeSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The DELAY panel. */
class DelayModuleComponent : public ModulePanel
{
public:
    explicit DelayModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    void resized() override;

    RuzeKnob time { "TIME" };
    RuzeKnob feedback { "FEEDBACK" };
    RuzeComboBox mode { "Mode" };
    RuzeSmallKnob tone { "TONE" };
    RuzeSmallKnob duck { "DUCK" };
    RuzeSwitch pingPong { "PING PONG" };

private:
    ParameterBindings bindings;
};
