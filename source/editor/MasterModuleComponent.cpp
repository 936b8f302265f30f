/*
 * Builds the MASTER panel by filling the style list from the parameter table, showing the five
 * controls, and binding the switch, list and four knobs to their parameters with tooltips. resized
 * takes every box from panelLayout::master for the current size.
 */
#include "MasterModuleComponent.h"

#include "PanelLayouts.h"

MasterModuleComponent::MasterModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("MASTER", true), bindings (parameters)
{
    // The items go in before comboBox binds the list, so the list already holds every choice when
    // the attachment sets its selection.
    addChoiceItems (style, veltrane::Param::masterStyle);
    // ModulePanel's constructor has already added title and enableSwitch, so only the module's own
    // widgets are listed here.
    show ({ &style, &saturate, &width, &glue, &depth });

    bindings.toggle (enableSwitch, veltrane::Param::masterEnabled, "Enable / disable this module");
    bindings.comboBox (style, veltrane::Param::masterStyle, "Saturation style of the master stage");
    bindings.knob (saturate, veltrane::Param::masterSaturate, "Amount of master saturation");
    bindings.knob (width, veltrane::Param::masterWidth, "Stereo width of the whole mix");
    bindings.knob (glue, veltrane::Param::masterGlue, "Glue: a gentle compressor over the whole mix");
    bindings.knob (depth, veltrane::Param::masterDepth, "Depth: how far away the mix sounds; the middle does nothing, down brings it closer, up moves it away");
}

void MasterModuleComponent::resized()
{
    const auto layout = panelLayout::master (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    style.setBounds (layout.style);
    saturate.setBounds (layout.saturate);
    width.setBounds (layout.width);
    glue.setBounds (layout.glue);
    depth.setBounds (layout.depth);
}
