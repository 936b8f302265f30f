/*
 * Declares the MIX panel: one large knob, three small ones and a switch as public members, with
 * the private bindings declared last so its attachments are destroyed before the controls.
 */
#pragma once

#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSmallKnob.h"
#include "ui/widgets/RuzeSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The MIX panel. */
class MixModuleComponent : public ModulePanel
{
public:
    explicit MixModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    void resized() override;

    RuzeKnob wet { "WET" };
    RuzeSmallKnob dry { "DRY" };
    RuzeSmallKnob harmony { "HARM" };
    RuzeSmallKnob space { "SPACE" };
    RuzeSwitch killDry { "KILL DRY" };

private:
    ParameterBindings bindings;
};
