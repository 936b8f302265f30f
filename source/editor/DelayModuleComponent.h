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
    /** Dims the control that does not act: TIME while SYNC is on, the division list while off. */
    void showWhichTimeActs();

    RuzeKnob time { "TIME" };
    RuzeKnob feedback { "FEEDBACK" };
    RuzeComboBox mode { "Mode" };
    RuzeSmallKnob tone { "TONE" };
    RuzeSmallKnob duck { "DUCK" };
    RuzeSwitch pingPong { "PING PONG" };
    RuzeComboBox division { "Division" };
    RuzeSmallKnob width { "WIDTH" };
    RuzeSwitch sync { "SYNC" };
    RuzeSwitch reverse { "REVERSE" };

private:
    ParameterBindings bindings;
};
