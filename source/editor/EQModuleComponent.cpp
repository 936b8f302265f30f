/*
 * Builds the EQUALIZER panel and binds its enable switch, preset box and four band-gain knobs to
 * their parameters with tooltips. The graph stays in step with the gains by polling the
 * parameters' raw atomic values every 66 ms. The constructor fetches the four atomics once, in the
 * order low, mid, high, presence. updateGraph passes them by position to the graph's setGains, and
 * resized places every child from the shared EQ panel layout.
 */
#include "EQModuleComponent.h"

#include "PanelLayouts.h"
#include "processor/ParameterIds.h"

EQModuleComponent::EQModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("EQUALIZER", true), bindings (parameters)
{
    // This order must match setGains's low, mid, high, presence arguments, because updateGraph
    // reads bandGains by index 0 to 3.
    const veltrane::Param bands[] { veltrane::Param::eqLowGain, veltrane::Param::eqMidGain, veltrane::Param::eqHighGain, veltrane::Param::eqPresenceGain };
    for (size_t i = 0; i < bandGains.size(); ++i)
        bandGains[i] = parameters.getRawParameterValue (veltrane::parameterId (bands[i]));

    addChoiceItems (preset, veltrane::Param::eqPreset);
    show ({ &preset, &graph, &low, &mid, &high, &presence });

    bindings.toggle (enableSwitch, veltrane::Param::eqEnabled, "Enable / disable this module");
    bindings.comboBox (preset, veltrane::Param::eqPreset, "EQ preset: sets the four band gains at once");
    bindings.knob (low, veltrane::Param::eqLowGain, "Low shelf gain at 200 Hz");
    bindings.knob (mid, veltrane::Param::eqMidGain, "Mid peak gain at 2 kHz");
    bindings.knob (high, veltrane::Param::eqHighGain, "High shelf gain at 8 kHz");
    bindings.knob (presence, veltrane::Param::eqPresenceGain, "Presence peak gain at 5 kHz");

    // Called once here so the graph shows the stored gains before the first timer tick.
    updateGraph();
    startTimer (66);
}

EQModuleComponent::~EQModuleComponent() { stopTimer(); }

void EQModuleComponent::updateGraph()
{
    graph.setGains (bandGains[0]->load(), bandGains[1]->load(), bandGains[2]->load(), bandGains[3]->load());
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
    presence.setBounds (layout.presence);
}
