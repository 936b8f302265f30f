#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An on/off switch with its caption (the button text) at the right. */
class RuzeSwitch : public juce::ToggleButton
{
public:
    explicit RuzeSwitch (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Label hiddenLabel;
};
