/*
 * Declares the SPACE panel's knobs and switches and the bindings that tie them to the reverb
 * parameters; the constructor binds them, resized lays them out.
 */
#pragma once

#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "ui/widgets/RuzeSmallKnob.h"
#include "ui/widgets/RuzeSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The SPACE strip: the reverb's switch, its five knobs and FREEZE. */
class SpaceModuleComponent : public ModulePanel
{
public:
    explicit SpaceModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    void resized() override;

    RuzeSmallKnob decay { "DECAY" };
    RuzeSmallKnob size { "SIZE" };
    RuzeSmallKnob diffusion { "DIFFUSION" };
    RuzeSmallKnob shimmer { "SHIMMER" };
    RuzeSmallKnob mod { "MOD" };
    RuzeSwitch freeze { "FREEZE" };

private:
    /* Declared after the widgets so its attachments are destroyed before the widgets they bind. */
    ParameterBindings bindings;
};
