#include "MasterModuleComponent.h"

#include "PanelLayouts.h"

MasterModuleComponent::MasterModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("MASTER", true), bindings (parameters)
{
    addChoiceItems (style, veltrane::Param::masterStyle);
    show ({ &style, &saturate, &width });

    bindings.toggle (enableSwitch, "master.enabled", "Enable / disable this module");
    bindings.comboBox (style, "master.style", "Saturation style of the master stage");
    bindings.knob (saturate, "master.saturate", "Amount of master saturation");
    bindings.knob (width, "master.width", "Stereo width of the whole mix");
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
