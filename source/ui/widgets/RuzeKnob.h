#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary knob with its caption below. Panels attach `slider` to a parameter. */
class RuzeKnob : public juce::Component
{
public:
    RuzeKnob (const juce::String& name, bool isSmall = false);

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Re-reads the accent and the caption colour from the window's palette (a theme switch). */
    void lookAndFeelChanged() override;

    juce::Slider slider;
    juce::Label label;
    const bool isSmall;
    /** The palette's accent, re-read on every theme switch. */
    juce::Colour accent;

    /** Caption height: 12 for small knobs, 14 otherwise (at most the knob's height). */
    static int captionHeight (bool isSmall, int height) noexcept;

private:
    // The accent as the look-and-feel reads it back, made once per theme: storing it before
    // each paint then shares the string instead of building a new one.
    juce::String accentHex;
};
