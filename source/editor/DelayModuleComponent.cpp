#include "DelayModuleComponent.h"

#include "PanelLayouts.h"

DelayModuleComponent::DelayModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("DELAY", true), bindings (parameters)
{
    addChoiceItems (mode, veltrane::Param::delayMode);
    show ({ &time, &feedback, &mode, &tone, &duck, &pingPong });

    bindings.toggle (enableSwitch, veltrane::Param::delayEnabled, "Enable / disable this module");
    bindings.knob (time, veltrane::Param::delayTime, "Delay time (when not synced to the host tempo)");
    bindings.knob (feedback, veltrane::Param::delayFeedback, "Feedback: how long the echoes repeat");
    bindings.comboBox (mode, veltrane::Param::delayMode, "Delay mode: sets time and feedback for a style");
    bindings.knob (tone, veltrane::Param::delayTone, "Tone of the echoes: darker to brighter");
    bindings.knob (duck, veltrane::Param::delayDucking, "Ducking: echoes step back while you play");
    bindings.toggle (pingPong, veltrane::Param::delayPingPong, "Ping pong: echoes one delay time apart, from the left, then right, then left again");
}

void DelayModuleComponent::resized()
{
    const auto layout = panelLayout::delay (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    time.setBounds (layout.time);
    feedback.setBounds (layout.feedback);
    mode.setBounds (layout.mode);
    tone.setBounds (layout.tone);
    duck.setBounds (layout.duck);
    pingPong.setBounds (layout.pingPong);
}
