/*
 * Builds the DELAY panel. It fills the mode and division lists, shows the ten controls and ties
 * each one, along with the enable switch, to its delay parameter with a line of help text. On
 * resize it places everything from panelLayout::delay. The SYNC switch decides which of TIME and
 * the division list is drawn dimmed; that is checked once at construction and again whenever the
 * switch changes state.
 */
#include "DelayModuleComponent.h"

#include "PanelLayouts.h"

DelayModuleComponent::DelayModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("DELAY", true), bindings (parameters)
{
    // The two lists get their items here, before the bindings below tie them to the same
    // parameters.
    addChoiceItems (mode, veltrane::Param::delayMode);
    addChoiceItems (division, veltrane::Param::delayDivision);
    show ({ &time, &feedback, &mode, &tone, &duck, &pingPong, &division, &width, &sync, &reverse });

    bindings.toggle (enableSwitch, veltrane::Param::delayEnabled, "Enable / disable this module");
    bindings.knob (time, veltrane::Param::delayTime, "Delay time (when not synced to the host tempo)");
    bindings.knob (feedback, veltrane::Param::delayFeedback, "Feedback: how long the echoes repeat");
    bindings.comboBox (mode, veltrane::Param::delayMode, "Delay mode: sets time and feedback for a style");
    bindings.knob (tone, veltrane::Param::delayTone, "Tone of the echoes: darker to brighter");
    bindings.knob (duck, veltrane::Param::delayDucking, "Ducking: echoes step back while you play");
    bindings.toggle (pingPong, veltrane::Param::delayPingPong, "Ping pong: echoes one delay time apart, from the left, then right, then left again");
    bindings.comboBox (division, veltrane::Param::delayDivision, "Delay time as a note value of the host tempo (when SYNC is on); RUZE MOTION's SYNC follows it too");
    bindings.knob (width, veltrane::Param::delayWidth, "Width of the echoes: from the middle to wide");
    bindings.toggle (sync, veltrane::Param::delaySync, "Sync: the delay time follows the host tempo at the chosen note value");
    bindings.toggle (reverse, veltrane::Param::delayReverse, "Reverse: each echo plays backwards");

    // The attachment sets the switch whenever the parameter moves (a preset, the host, a click).
    sync.onStateChange = [this]
    { showWhichTimeActs(); };
    // Run once here so the dimming is right from the start, before SYNC ever changes.
    showWhichTimeActs();
}

void DelayModuleComponent::showWhichTimeActs()
{
    // With SYNC on, TIME is dimmed to idleAlpha and the division list is fully drawn; with SYNC
    // off it is the other way round. Exactly one of the two is dimmed at any time.
    const auto synced = sync.getToggleState();
    time.setAlpha (synced ? idleAlpha : 1.0f);
    division.setAlpha (synced ? 1.0f : idleAlpha);
}

void DelayModuleComponent::resized()
{
    // Every rectangle comes from the layout for the panel's current size, so the controls scale
    // with the panel.
    const auto layout = panelLayout::delay (getWidth(), getHeight());
    title.setBounds (layout.title);
    enableSwitch.setBounds (layout.enable);
    time.setBounds (layout.time);
    feedback.setBounds (layout.feedback);
    mode.setBounds (layout.mode);
    tone.setBounds (layout.tone);
    duck.setBounds (layout.duck);
    pingPong.setBounds (layout.pingPong);
    division.setBounds (layout.division);
    width.setBounds (layout.width);
    sync.setBounds (layout.sync);
    reverse.setBounds (layout.reverse);
}
