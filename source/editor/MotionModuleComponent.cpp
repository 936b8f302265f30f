#include "MotionModuleComponent.h"

#include "PanelLayouts.h"

MotionModuleComponent::MotionModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("RUZE MOTION", true), bindings (parameters)
{
    addChoiceItems (type, veltrane::Param::motionType);
    show ({ &type, &scope, &rate, &depth });

    bindings.toggle (enableSwitch, veltrane::Param::motionEnabled, "Enable / disable this module");
    bindings.comboBox (type, veltrane::Param::motionType, "Motion type: the shape that moves the target");
    bindings.knob (rate, veltrane::Param::motionRate, "Motion rate");
    bindings.knob (depth, veltrane::Param::motionDepth, "Motion depth: how far the target moves");
}

void MotionModuleComponent::resized()
{
    const auto layout = panelLayout::motion (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    type.setBounds (layout.type);
    scope.setBounds (layout.scope);
    rate.setBounds (layout.rate);
    depth.setBounds (layout.depth);
}
