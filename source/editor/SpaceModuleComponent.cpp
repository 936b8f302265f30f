/*
 * Builds the reverb panel. The constructor hands its six controls to the base panel and binds the
 * switch, the five knobs and FREEZE to their parameters, each with a tooltip. resized places every
 * control, the inherited title and switch included, in rectangles that panelLayout::space computes
 * from the panel's current size.
 */
#include "SpaceModuleComponent.h"

#include "PanelLayouts.h"

SpaceModuleComponent::SpaceModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("SPACE", true), bindings (parameters)
{
    show ({ &decay, &size, &diffusion, &shimmer, &mod, &freeze });

    // The bindings own the attachments, so each widget and its parameter stay in step both ways;
    // each call also sets the tooltip and an accessible title naming the parameter.
    bindings.toggle (enableSwitch, veltrane::Param::spaceEnabled, "Enable / disable the reverb");
    bindings.knob (decay, veltrane::Param::spaceDecay, "Decay: how long the reverb rings on");
    bindings.knob (size, veltrane::Param::spaceSize, "Size of the room: small and close to large and far");
    bindings.knob (diffusion, veltrane::Param::spaceDiffusion, "Diffusion: from distinct early echoes to a smooth wash");
    bindings.knob (shimmer, veltrane::Param::spaceShimmer, "Shimmer: an octave above rising through the tail");
    bindings.knob (mod, veltrane::Param::spaceModDepth, "Modulation of the tail: a slow chorus that keeps long tails from ringing metallic");
    bindings.toggle (freeze, veltrane::Param::spaceFreeze, "Freeze: the tail holds for as long as it is on");
}

void SpaceModuleComponent::resized()
{
    const auto layout = panelLayout::space (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    decay.setBounds (layout.decay);
    size.setBounds (layout.size);
    diffusion.setBounds (layout.diffusion);
    shimmer.setBounds (layout.shimmer);
    mod.setBounds (layout.mod);
    freeze.setBounds (layout.freeze);
}
