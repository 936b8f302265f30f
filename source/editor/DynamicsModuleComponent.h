/*
 * The DYNAMICS panel: threshold and ratio as large knobs, and attack, release, gate and makeup as
 * small ones. The private bindings hold their ties to the parameters for the panel's lifetime.
 */
#pragma once

#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSmallKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The DYNAMICS panel. */
class DynamicsModuleComponent : public ModulePanel
{
public:
    explicit DynamicsModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    void resized() override;

    RuzeKnob threshold { "THRESHOLD" };
    RuzeKnob ratio { "RATIO" };
    RuzeSmallKnob attack { "ATTACK" };
    RuzeSmallKnob release { "RELEASE" };
    RuzeSmallKnob gate { "GATE" };
    RuzeSmallKnob makeup { "MAKEUP" };

private:
    ParameterBindings bindings;
};
