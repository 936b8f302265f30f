#include "MasterModuleComponent.h"

#include "PanelLayouts.h"

MasterModuleComponent::MasterModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("MASTER", true), bindings (parameters)
{
    addChoiceItems (style, veltrane::Param::masterStyle);
    show ({ &style, &saturate, &width });

    bindings.toggle (enableSwitch, veltrane::Param::masterEnabled, "Enable / disable this module");
    bindings.comboBox (style, veltrane::Param::masterStyle, "Saturation style of the master stage");
    bindings.knob (saturate, veltrane::Param::masterSaturate, "Amount of master saturation");
    bindings.knob (width, veltrane::Param::masterWidth, "Stereo width of the whole mix");
}

void MasterModuleComponent::resized()
{
    const auto layout = panelLayout::master (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    style.setBounds (layout.style);
    saturate.setBounds (layout.saturate);
    width.setBounds (layout.width);
}
