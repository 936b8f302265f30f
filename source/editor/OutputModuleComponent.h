#pragma once

#include "LevelMeterComponent.h"
#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSmallKnob.h"
#include "ui/widgets/RuzeSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The LEVELS panel. */
class OutputModuleComponent : public ModulePanel
{
public:
    explicit OutputModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    void resized() override;

    LevelMeterComponent inputMeter, outputMeter;
    RuzeKnob gain { "GAIN" };
    RuzeSwitch limiter { "LIMITER" };
    RuzeSmallKnob input { "INPUT" };
    RuzeSmallKnob width { "WIDTH" };
    /** Always shows the current output gain, e.g. "-3.2 dB". */
    juce::Label gainReadout;

    /** The read-out text for a gain in dB: one decimal and the unit. */
    static juce::String readoutText (double gainDb);

private:
    ParameterBindings bindings;
};
