/*
 * Declares the MASTER panel: a style list, two large knobs and two small ones as public members,
 * bound to parameters by a private bindings member.
 */
#pragma once

#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "ui/widgets/RuzeComboBox.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSmallKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The MASTER panel. */
class MasterModuleComponent : public ModulePanel
{
public:
    explicit MasterModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    void resized() override;

    RuzeComboBox style { "Style" };
    RuzeKnob saturate { "SATURATE" };
    RuzeKnob width { "WIDTH" };
    RuzeSmallKnob glue { "GLUE" };
    RuzeSmallKnob depth { "DEPTH" };

private:
    /* Declared after the widgets, so it is destroyed first and its attachments never outlive the
       controls they refer to. */
    ParameterBindings bindings;
};
