#pragma once

#include "EQGraphComponent.h"
#include "ModulePanel.h"
#include "ParameterBindings.h"
#include "ui/widgets/RuzeComboBox.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSmallKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The EQUALIZER panel. */
class EQModuleComponent : public ModulePanel, private juce::Timer
{
public:
    explicit EQModuleComponent (juce::AudioProcessorValueTreeState& parameters);

    ~EQModuleComponent() override;

    void resized() override;

    /** Copies the four band gains into the graph (the 66 ms timer's work); repaints it when they changed. */
    void updateGraph();

    RuzeComboBox preset { "EQ Preset" };
    EQGraphComponent graph;
    RuzeKnob low { "LOW" };
    RuzeKnob mid { "MID" };
    RuzeKnob high { "HIGH" };
    RuzeSmallKnob presence { "PRESENCE" };

private:
    void timerCallback() override { updateGraph(); }

    // Low, mid, high and presence gains, as the timer reads them.
    std::array<const std::atomic<float>*, 4> bandGains {};
    ParameterBindings bindings;
};
