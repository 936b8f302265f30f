/*
 * Builds the RUZE MOTION panel. It fills the type and target lists, captions the target list, and
 * binds the switch, lists, knobs and SYNC to parameters. RATE is dimmed whenever SYNC is on, and
 * resized places every widget, the scope included, from panelLayout::motion.
 */
#include "MotionModuleComponent.h"

#include "PanelLayouts.h"

MotionModuleComponent::MotionModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("RUZE MOTION", true), bindings (parameters)
{
    addChoiceItems (type, veltrane::Param::motionType);
    addChoiceItems (target, veltrane::Param::motionTarget);
    makeListCaption (targetCaption, "TARGET");
    // The scope and the caption are shown here but get no parameter binding.
    show ({ &type, &scope, &rate, &depth, &sync, &shape, &target, &targetCaption });

    bindings.toggle (enableSwitch, veltrane::Param::motionEnabled, "Enable / disable this module");
    bindings.comboBox (type, veltrane::Param::motionType, "Motion type: the shape that moves the target");
    bindings.knob (rate, veltrane::Param::motionRate, "Motion rate");
    bindings.knob (depth, veltrane::Param::motionDepth, "Motion depth: how far the target moves");
    bindings.toggle (sync, veltrane::Param::motionSync, "Sync: the motion follows the host tempo at the DELAY panel's note value");
    bindings.knob (shape, veltrane::Param::motionShape, "LFO shape: sine, through triangle, to square");
    bindings.comboBox (target, veltrane::Param::motionTarget, "What the motion moves");

    // Any change of SYNC, from a click or from the parameter, updates RATE's opacity.
    sync.onStateChange = [this]
    { showWhichRateActs(); };
    // The attachment set SYNC before this callback existed, so the starting opacity is applied by
    // hand.
    showWhichRateActs();
}

// RATE drops to idleAlpha (0.4) while SYNC is on and returns to full opacity when it is off.
void MotionModuleComponent::showWhichRateActs() { rate.setAlpha (sync.getToggleState() ? idleAlpha : 1.0f); }

void MotionModuleComponent::resized()
{
    const auto layout = panelLayout::motion (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    type.setBounds (layout.type);
    scope.setBounds (layout.scope);
    rate.setBounds (layout.rate);
    depth.setBounds (layout.depth);
    sync.setBounds (layout.sync);
    shape.setBounds (layout.shape);
    target.setBounds (layout.target);
    targetCaption.setBounds (layout.targetCaption);
}
