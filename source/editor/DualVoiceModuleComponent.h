/*
 * The DUAL VOICE panel: two large knobs and four small ones, labelled by their constructor
 * strings. The bindings that tie them to parameters are private and live as long as the panel.
 */
#pragma once

#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSmallKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The DUAL VOICE panel. */
class DualVoiceModuleComponent : public ModulePanel
{
public:
    explicit DualVoiceModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    void resized() override;

    RuzeKnob detune { "DETUNE" };
    RuzeKnob width { "WIDTH" };
    RuzeSmallKnob drift { "DRIFT" };
    RuzeSmallKnob delay { "DELAY" };
    RuzeSmallKnob tone { "TONE" };
    RuzeSmallKnob humanize { "HUMAN" };

private:
    ParameterBindings bindings;
};
