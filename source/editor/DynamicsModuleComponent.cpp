/*
 * Builds the DYNAMICS panel. It shows two large and four small knobs, ties each one and the enable
 * switch to a compressor or gate parameter with help text, and places them from
 * panelLayout::dynamics when the panel is resized.
 */
#include "DynamicsModuleComponent.h"

#include "PanelLayouts.h"

DynamicsModuleComponent::DynamicsModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("DYNAMICS", true), bindings (parameters)
{
    show ({ &threshold, &ratio, &attack, &release, &gate, &makeup });

    bindings.toggle (enableSwitch, veltrane::Param::dynamicsEnabled, "Enable / disable this module");
    bindings.knob (threshold, veltrane::Param::compThreshold, "Compressor threshold");
    bindings.knob (ratio, veltrane::Param::compRatio, "Compressor ratio");
    bindings.knob (attack, veltrane::Param::compAttack, "Compressor attack time");
    bindings.knob (release, veltrane::Param::compRelease, "Compressor release time");
    bindings.knob (gate, veltrane::Param::gateThreshold, "Gate threshold: below it the gate closes");
    bindings.knob (makeup, veltrane::Param::compMakeup, "Makeup gain after the compressor");
}

void DynamicsModuleComponent::resized()
{
    // Every rectangle comes from the layout for the current size. Each control is placed from its
    // own field of that layout.
    const auto layout = panelLayout::dynamics (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    threshold.setBounds (layout.threshold);
    ratio.setBounds (layout.ratio);
    attack.setBounds (layout.attack);
    release.setBounds (layout.release);
    gate.setBounds (layout.gate);
    makeup.setBounds (layout.makeup);
}
