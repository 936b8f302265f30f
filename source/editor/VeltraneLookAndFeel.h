#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Turns the current palette into the framework's colour ids and draws the standard controls
    (buttons, toggles, combo boxes, labels, sliders, group outlines) in one style. Every drawing
    reads the palette at the moment it draws. */
class VeltraneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VeltraneLookAndFeel();

    /** Copies the current palette into the colour ids; call after every theme switch. */
    void refreshColors();

    /** Knobs narrower than this draw the small body, pointer and cap. */
    static constexpr int smallKnobWidth = 44;

    /** The colour a rotary slider is drawn with: its "accentOverride" property (hexadecimal
        ARGB, other characters skipped) when present, else the palette's accent. */
    static juce::Colour rotaryAccentFor (const juce::Slider& slider);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text, const juce::Justification&, juce::GroupComponent&) override;
};
