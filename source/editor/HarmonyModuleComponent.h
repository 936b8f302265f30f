#pragma once

#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "ui/widgets/RuzeComboBox.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSmallKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The HARMONY panel. */
class HarmonyModuleComponent : public ModulePanel
{
public:
    explicit HarmonyModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    void resized() override;

    /** Shows the note the voices follow (MIDI numbering, -1 for none); only a change repaints. */
    void setTrackedNote (int note);
    /** "A4" for 69, "C4" for 60; "-" for no note. */
    static juce::String noteName (int note);

    RuzeComboBox key { "Key" };
    RuzeComboBox scale { "Scale" };
    RuzeComboBox voiceA { "Voice A" };
    RuzeComboBox voiceB { "Voice B" };
    RuzeKnob levelA { "VOL A" };
    RuzeKnob levelB { "VOL B" };
    RuzeSmallKnob spread { "SPREAD" };
    RuzeSmallKnob humanize { "HUMAN" };
    RuzeComboBox tracking { "Tracking" };
    juce::Label trackingCaption;
    RuzeSmallKnob formant { "FORMANT" };
    juce::Label trackedNote;

private:
    int shownNote = -1;
    ParameterBindings bindings;
};
