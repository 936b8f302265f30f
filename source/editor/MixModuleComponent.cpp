/*
 * Builds the MIX panel, which has no enable switch. The panel holds wet, dry, harmony-send and
 * reverb-return knobs and the kill-dry switch, each bound to its parameter with a tooltip, and
 * resized places them from panelLayout::mix.
 */
#include "MixModuleComponent.h"

#include "PanelLayouts.h"

MixModuleComponent::MixModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("MIX", false), bindings (parameters)
{
    // Without an enable switch, ModulePanel adds only the title, so these five are the rest of the
    // panel's children.
    show ({ &wet, &dry, &harmony, &space, &killDry });

    bindings.knob (wet, veltrane::Param::mixWet, "Wet: level of the processed signal");
    bindings.knob (dry, veltrane::Param::mixDry, "Dry: level of the original signal");
    bindings.knob (harmony, veltrane::Param::mixHarmony, "Harmony send: how much of the harmony voices reaches the wet bus");
    bindings.knob (space, veltrane::Param::mixSpace, "Reverb return: how loud the SPACE reverb is; 65 % is the reverb as it comes, full is 3.7 dB louder");
    bindings.toggle (killDry, veltrane::Param::mixKillDry, "Kill dry: remove the original signal entirely");
}

void MixModuleComponent::resized()
{
    const auto layout = panelLayout::mix (getWidth(), getHeight());
    title.setBounds (layout.title);
    wet.setBounds (layout.wet);
    dry.setBounds (layout.dry);
    harmony.setBounds (layout.harmony);
    space.setBounds (layout.space);
    killDry.setBounds (layout.killDry);
}
