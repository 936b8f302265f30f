/*
 * Builds the DUAL VOICE panel. It shows six knobs, ties each one and the enable switch to its
 * dual-voice parameter with help text, and places them all from panelLayout::dual whenever the
 * panel is resized.
 */
#include "DualVoiceModuleComponent.h"

#include "PanelLayouts.h"

DualVoiceModuleComponent::DualVoiceModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("DUAL VOICE", true), bindings (parameters)
{
    // Only the controls listed here are shown; the title and enable switch are placed in resized
    // as well.
    show ({ &detune, &width, &drift, &delay, &tone, &humanize });

    bindings.toggle (enableSwitch, veltrane::Param::dualEnabled, "Enable / disable this module");
    bindings.knob (detune, veltrane::Param::dualDetune, "Detune of the doubled voice in cents: its left copy this far up, its right copy this far down");
    bindings.knob (width, veltrane::Param::dualWidth, "Stereo width of the doubler: at 0 both detuned copies on both sides, at 1 the higher one left and the lower one right");
    bindings.knob (drift, veltrane::Param::dualDrift, "Drift: a slow, slight swell of each side's level, different on the two sides");
    bindings.knob (delay, veltrane::Param::dualDelayMs, "Delay of the doubled voice behind the original");
    bindings.knob (tone, veltrane::Param::dualToneOffset, "Tone of the doubled voice: a tilt around 800 Hz, brighter to the right, darker to the left");
    bindings.knob (humanize, veltrane::Param::dualHumanize, "Humanize: a slow random wander of the doubled voice's delay, above 0.2");
}

void DualVoiceModuleComponent::resized()
{
    // The layout is worked out anew for each size. It gives one rectangle per control, plus the
    // title and enable switch.
    const auto layout = panelLayout::dual (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    detune.setBounds (layout.detune);
    width.setBounds (layout.width);
    drift.setBounds (layout.drift);
    delay.setBounds (layout.delay);
    tone.setBounds (layout.tone);
    humanize.setBounds (layout.humanize);
}
