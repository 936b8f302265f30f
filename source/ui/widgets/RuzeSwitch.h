#pragma once

#include "ContextMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** An on/off switch with its caption (the button text) at the right. With items in its
    context menu, a right click opens the menu instead of switching. */
class RuzeSwitch : public juce::ToggleButton
{
public:
    explicit RuzeSwitch (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    ContextMenu contextMenu;

private:
    juce::Label hiddenLabel;
};
