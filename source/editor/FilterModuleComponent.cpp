/*
 * Builds the FILTER panel. It fills the type box from the filter-type parameter's choices and
 * shows the controls. It then binds each widget, and the panel's enable switch, to its parameter
 * with a tooltip through the bindings member. resized places the title, the switch and the six
 * controls from the shared filter panel layout.
 */
#include "FilterModuleComponent.h"

#include "PanelLayouts.h"

FilterModuleComponent::FilterModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("FILTER", true), bindings (parameters)
{
    addChoiceItems (type, veltrane::Param::filterType);
    show ({ &type, &cutoff, &resonance, &drive, &env, &series });

    bindings.comboBox (type, veltrane::Param::filterType, "Filter response: low pass (12 or 24 dB per octave), high pass, band pass, notch, comb or vowel-like formant");
    bindings.knob (cutoff, veltrane::Param::filterCutoff, "Cutoff frequency of the filter on the dry signal before the voices");
    bindings.knob (resonance, veltrane::Param::filterResonance, "Resonance (Q): emphasis around the cutoff");
    bindings.knob (drive, veltrane::Param::filterDrive, "Drive: soft saturation before the filter");
    bindings.knob (env, veltrane::Param::filterEnvAmount, "Envelope amount: how far the input level sweeps the cutoff (up or down)");
    bindings.toggle (series, veltrane::Param::filterSeries, "Series: the voices pass through the filter as well");
    bindings.toggle (enableSwitch, veltrane::Param::filterEnabled, "Enable / disable the Filter module");
}

// Every rectangle comes from panelLayout::filter for the current size, so the panel's geometry is
// kept in that one function.
void FilterModuleComponent::resized()
{
    const auto layout = panelLayout::filter (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    type.setBounds (layout.type);
    cutoff.setBounds (layout.cutoff);
    resonance.setBounds (layout.resonance);
    drive.setBounds (layout.drive);
    env.setBounds (layout.env);
    series.setBounds (layout.series);
}
