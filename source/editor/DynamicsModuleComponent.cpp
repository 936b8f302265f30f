#include "DynamicsModuleComponent.h"

#include "PanelLayouts.h"

DynamicsModuleComponent::DynamicsModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("DYNAMICS", true), bindings (parameters)
{
    show ({ &threshold, &ratio, &attack, &release });

    bindings.toggle (enableSwitch, "dynamics.enabled", "Enable / disable this module");
    bindings.knob (threshold, "dynamics.compThreshold", "Compressor threshold");
    bindings.knob (ratio, "dynamics.ratio", "Compressor ratio");
    bindings.knob (attack, "dynamics.attack", "Compressor attack time");
    bindings.knob (release, "dynamics.release", "Compressor release time");
}

void DynamicsModuleComponent::resized()
{
    const auto layout = panelLayout::dynamics (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    threshold.setBounds (layout.threshold);
    ratio.setBounds (layout.ratio);
    attack.setBounds (layout.attack);
    release.setBounds (layout.release);
}
