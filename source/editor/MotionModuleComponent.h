#pragma once

#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "WaveScopeComponent.h"
#include "ui/widgets/RuzeComboBox.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSmallKnob.h"
#include "ui/widgets/RuzeSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The RUZE MOTION panel. */
class MotionModuleComponent : public ModulePanel
{
public:
    explicit MotionModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    void resized() override;
    /** Dims RATE while SYNC is on: the delay's division then sets the rate. */
    void showWhichRateActs();

    RuzeComboBox type { "Type" };
    WaveScopeComponent scope;
    RuzeKnob rate { "RATE" };
    RuzeKnob depth { "DEPTH" };
    RuzeSwitch sync { "SYNC" };
    RuzeSmallKnob shape { "SHAPE" };
    RuzeComboBox target { "Target" };
    juce::Label targetCaption;

private:
    ParameterBindings bindings;
};
