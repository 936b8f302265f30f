#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The outline around the control that has the keyboard focus, drawn over the window. It shows
    when the focus moves by the keyboard (Tab, Shift-Tab, or back from a value box) and not when
    a click gives it, where the pointer already shows what was touched. */
class FocusOutline : public juce::Component, private juce::FocusChangeListener
{
public:
    explicit FocusOutline (juce::Component& window);
    ~FocusOutline() override;

    void paint (juce::Graphics&) override;

    /** Outlines `focused` (nothing when null or outside the window); `byClick` (any change not
        made by a key) hides it. */
    void showFor (juce::Component* focused, bool byClick);

    /** What the outline goes around: a knob's dial stands for the whole knob, caption and all. */
    static juce::Component& outlinedPart (juce::Component& focused);

    /** Its bounds in the window: the part's, 3 pixels wider all round. */
    static juce::Rectangle<int> boundsFor (juce::Component& window, juce::Component& focused);

    /** Follows the focused control after the window is laid out again. */
    void update();

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component& window;
    juce::Component::SafePointer<juce::Component> target;
};
