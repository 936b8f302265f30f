#include "DynamicsModuleComponent.h"

#include "PanelLayouts.h"

DynamicsModuleComponent::DynamicsModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("DYNAMICS", true), bindings (parameters)
{
    show ({ &threshold, &ratio, &attack, &release });

    bindings.toggle (enableSwitch, veltrane::Param::dynamicsEnabled, "Enable / disable this module");
    bindings.knob (threshold, veltrane::Param::compThreshold, "Compressor threshold");
    bindings.knob (ratio, veltrane::Param::compRatio, "Compressor ratio");
    bindings.knob (attack, veltrane::Param::compAttack, "Compressor attack time");
    bindings.knob (release, veltrane::Param::compRelease, "Compressor release time");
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
