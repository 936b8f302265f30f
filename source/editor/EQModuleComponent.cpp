#include "EQModuleComponent.h"

#include "PanelLayouts.h"

EQModuleComponent::EQModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("EQUALIZER", true), apvts (parameters), bindings (parameters)
{
    addChoiceItems (preset, veltrane::Param::eqPreset);
    show ({ &preset, &graph, &low, &mid, &high });

    bindings.toggle (enableSwitch, "eq.enabled", "Enable / disable this module");
    bindings.comboBox (preset, "eq.preset", "EQ preset: sets the four band gains at once");
    bindings.knob (low, "eq.lowGain", "Low shelf gain at 200 Hz");
    bindings.knob (mid, "eq.midGain", "Mid peak gain at 2 kHz");
    bindings.knob (high, "eq.highGain", "High shelf gain at 8 kHz");

    updateGraph();
    startTimer (66);
}

EQModuleComponent::~EQModuleComponent() { stopTimer(); }

void EQModuleComponent::updateGraph()
{
    const auto gain = [this] (const char* id)
    { return apvts.getRawParameterValue (id)->load(); };
    graph.setGains (gain ("eq.lowGain"), gain ("eq.midGain"), gain ("eq.highGain"), gain ("eq.presenceGain"));
}

void EQModuleComponent::resized()
{
    const auto layout = panelLayout::eq (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    preset.setBounds (layout.preset);
    graph.setBounds (layout.graph);
    low.setBounds (layout.low);
    mid.setBounds (layout.mid);
    high.setBounds (layout.high);
}
