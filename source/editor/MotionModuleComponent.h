#pragma once

#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "WaveScopeComponent.h"
#include "ui/widgets/RuzeComboBox.h"
#include "ui/widgets/RuzeKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The RUZE MOTION panel. */
class MotionModuleComponent : public ModulePanel
{
public:
    explicit MotionModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    void resized() override;

    RuzeComboBox type { "Type" };
    WaveScopeComponent scope;
    RuzeKnob rate { "RATE" };
    RuzeKnob depth { "DEPTH" };

private:
    ParameterBindings bindings;
};
