#pragma once

#include "ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A window's theme: it carries the palette, puts it into colour ids (one per palette role, and
    the framework's own) and draws the standard controls (buttons, toggles, combo boxes, labels,
    sliders, group outlines) in one style. Every drawing reads the palette at the moment it
    draws; components read theirs with paletteOf and re-read it in lookAndFeelChanged. */
class VeltraneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Opens in the theme last chosen in this process. */
    VeltraneLookAndFeel();

    /** The palette's roles as colour ids. */
    enum PaletteColourIds
    {
        backgroundColourId = 0x2b00100,
        panelColourId,
        panelAltColourId,
        surfaceColourId,
        surfaceRaisedColourId,
        textColourId,
        textDimColourId,
        outlineColourId,
        accentColourId,
        accentBlueColourId,
        accentCyanColourId,
        accentMagentaColourId,
        accentPinkColourId,
        accentAltColourId
    };

    /** Loads the palette of `mode` into every colour id. The window then tells its components
        (sendLookAndFeelChange), which re-read their colours. */
    void setTheme (ThemeManager::Mode mode);
    ThemeManager::Mode getTheme() const noexcept { return mode; }
    bool isLight() const noexcept { return mode == ThemeManager::Mode::light; }
    const ThemeColors& palette() const noexcept { return colours; }

    /** Knobs narrower than this draw the small body, pointer and cap. */
    static constexpr int smallKnobWidth = 44;

    /** The colour a rotary slider is drawn with: its "accentOverride" property (hexadecimal
        ARGB, other characters skipped) when present, else its palette's accent. */
    static juce::Colour rotaryAccentFor (const juce::Slider& slider);
    /** The slider property named "accentOverride". */
    static const juce::Identifier& accentOverrideId();

    /** Where the parts of a rotary knob go when its slider is drawn at (x, y, width, height). */
    struct KnobGeometry
    {
        juce::Rectangle<float> arcArea; // holds the track and value arcs
        juce::Point<float> centre;
        float arcRadius = 0.0f;
        float bodyInset = 0.0f; // from the arc area to the knob body, on each side
        float bodyRadius = 0.0f;
        float pointerLength = 0.0f;
        float pointerThickness = 0.0f;
        float capRadius = 0.0f;
        bool isSmall = false;
    };

    static KnobGeometry knobGeometry (float x, float y, float width, float height) noexcept;

    /** The pointer's angle in radians clockwise from 12 o'clock: 225 degrees at position 0,
        495 at 1, whatever rotary angles the slider itself uses. */
    static float pointerAngle (float position) noexcept;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    /** The framework makes a combo box's menu rows as high as the box: a tall preset box would
        give 66-pixel rows. Rows stay between 20 and 26 pixels whatever the box. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    static int comboMenuRowHeight (int labelHeight) noexcept { return juce::jlimit (20, 26, labelHeight); }
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text, const juce::Justification&, juce::GroupComponent&) override;

    /** The slider value pop-up: a panel-coloured bubble with an outline. */
    /** Tooltips in the window's text size (the framework's are 13-pixel bold). */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip, const juce::Rectangle<float>& body) override;
    int getSliderPopupPlacement (juce::Slider&) override;

private:
    /** Copies the palette into the colour ids. */
    void refreshColors();

    ThemeManager::Mode mode = ThemeManager::Mode::dark;
    ThemeColors colours;

    /** The two-stop gradient kept for every drawing, its points and colours replaced. */
    const juce::ColourGradient& gradient (juce::Colour colour1, juce::Point<float> point1, juce::Colour colour2, juce::Point<float> point2, bool radial);

    // Kept between paints so drawing reuses their storage.
    juce::Path arcPath, bubblePath;
    juce::Path comboArrow; // unit triangle, scaled to each combo box
    juce::ColourGradient scratchGradient;
};

/** The palette `component` draws with: its window's, or the dark one outside a window. */
const ThemeColors& paletteOf (const juce::Component& component);
/** Whether `component`'s window shows the light theme. */
bool isLightTheme (const juce::Component& component);
