/*
 * Declares the FILTER panel: a ModulePanel whose public type box, knobs and series switch are
 * placed in resized and tied to parameters through the private bindings member, which is built
 * from the parameter tree.
 */
#pragma once

#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "ui/widgets/RuzeComboBox.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSmallKnob.h"
#include "ui/widgets/RuzeSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The FILTER panel. */
class FilterModuleComponent : public ModulePanel
{
public:
    explicit FilterModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    void resized() override;

    RuzeComboBox type { "Filter Type" };
    RuzeKnob cutoff { "CUTOFF" };
    RuzeKnob resonance { "RESONANCE" };
    RuzeSmallKnob drive { "DRIVE" };
    RuzeSmallKnob env { "ENV" };
    RuzeSwitch series { "SERIES" };

private:
    ParameterBindings bindings;
};
