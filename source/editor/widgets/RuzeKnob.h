#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary knob with its caption below. Panels attach `slider` to a parameter. */
class RuzeKnob : public juce::Component
{
public:
    RuzeKnob (const juce::String& name, bool isSmall = false);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Slider slider;
    juce::Label label;
    const bool isSmall;
    /** Chosen at construction from the palette; a theme switch keeps it. */
    const juce::Colour accent;

    /** Caption height: 12 for small knobs, 14 otherwise (at most the knob's height). */
    static int captionHeight (bool isSmall, int height) noexcept;

private:
    // The accent as the look-and-feel reads it back, made once: storing it before each paint
    // then shares the string instead of building a new one.
    const juce::String accentHex;
};
