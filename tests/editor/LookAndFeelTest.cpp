/*
 * Checks the look-and-feel through its published colour IDs, its knob geometry, and single pixels
 * sampled from snapshots of drawn controls. A table ties each colour ID to a palette field and an
 * optional fixed alpha, and one helper compares every row against the dark or the light palette
 * after a theme switch. Knob tests pin the switch between small and large geometry by width, the
 * pointer's angle range, and where the pointer and arc fall at both ends of travel. Other tests
 * cover the accent override text, disabled labels, standard controls and combo menu row height.
 */
#include "ImageChecks.h"
#include "ThemedLookAndFeel.h"
#include "compat/Fonts.h"
#include "ui/ThemeManager.h"
#include "ui/VeltraneLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltrane::test;

namespace
{

// field is a pointer to a member of ThemeColors, so one table serves both palettes.
struct ColourIdEntry
{
    int id;
    juce::Colour ThemeColors::*field;
    int alpha; // -1: the palette entry's own
    const char* what;
};

// The ids the look-and-feel publishes and the palette entries they come from.
const ColourIdEntry colourIdTable[] = {
    { juce::Slider::backgroundColourId, &ThemeColors::surface, -1, "slider background" },
    { juce::Slider::thumbColourId, &ThemeColors::accent, -1, "slider thumb" },
    { juce::Slider::trackColourId, &ThemeColors::accent, 0x99, "slider track" },
    { juce::Slider::rotarySliderFillColourId, &ThemeColors::accent, -1, "rotary fill" },
    { juce::Slider::rotarySliderOutlineColourId, &ThemeColors::outline, -1, "rotary outline" },
    { juce::ComboBox::backgroundColourId, &ThemeColors::surface, -1, "combo background" },
    { juce::ComboBox::textColourId, &ThemeColors::text, -1, "combo text" },
    { juce::ComboBox::outlineColourId, &ThemeColors::outline, -1, "combo outline" },
    { juce::ComboBox::arrowColourId, &ThemeColors::textDim, -1, "combo arrow" },
    { juce::PopupMenu::backgroundColourId, &ThemeColors::panel, -1, "menu background" },
    { juce::PopupMenu::textColourId, &ThemeColors::text, -1, "menu text" },
    { juce::PopupMenu::highlightedBackgroundColourId, &ThemeColors::accent, 0x4C, "menu highlight" },
    { juce::TextButton::buttonColourId, &ThemeColors::surface, -1, "button" },
    { juce::TextButton::buttonOnColourId, &ThemeColors::accent, 0x66, "button on" },
    { juce::TextButton::textColourOffId, &ThemeColors::textDim, -1, "button text off" },
    { juce::TextButton::textColourOnId, &ThemeColors::accent, -1, "button text on" },
    { juce::ToggleButton::textColourId, &ThemeColors::text, -1, "toggle text" },
    { juce::ToggleButton::tickColourId, &ThemeColors::accent, -1, "toggle tick" },
    { juce::ToggleButton::tickDisabledColourId, &ThemeColors::textDim, -1, "toggle tick disabled" },
    { juce::Label::textColourId, &ThemeColors::text, -1, "label text" },
    { juce::GroupComponent::outlineColourId, &ThemeColors::outline, -1, "group outline" },
    // Pop-ups readable on both palettes: menu rows, the slider value bubble and tooltips.
    { juce::PopupMenu::highlightedTextColourId, &ThemeColors::text, -1, "menu highlighted text" },
    { juce::PopupMenu::headerTextColourId, &ThemeColors::textDim, -1, "menu header" },
    { juce::BubbleComponent::backgroundColourId, &ThemeColors::panel, -1, "bubble background" },
    { juce::BubbleComponent::outlineColourId, &ThemeColors::outline, -1, "bubble outline" },
    { juce::TooltipWindow::backgroundColourId, &ThemeColors::panel, -1, "tooltip background" },
    { juce::TooltipWindow::textColourId, &ThemeColors::text, -1, "tooltip text" },
    { juce::TooltipWindow::outlineColourId, &ThemeColors::outline, -1, "tooltip outline" },
    // Every role of the palette has an id of its own.
    { VeltraneLookAndFeel::backgroundColourId, &ThemeColors::background, -1, "the background role" },
    { VeltraneLookAndFeel::panelColourId, &ThemeColors::panel, -1, "the panel role" },
    { VeltraneLookAndFeel::panelAltColourId, &ThemeColors::panelAlt, -1, "the panelAlt role" },
    { VeltraneLookAndFeel::surfaceColourId, &ThemeColors::surface, -1, "the surface role" },
    { VeltraneLookAndFeel::surfaceRaisedColourId, &ThemeColors::surfaceRaised, -1, "the surfaceRaised role" },
    { VeltraneLookAndFeel::textColourId, &ThemeColors::text, -1, "the text role" },
    { VeltraneLookAndFeel::textDimColourId, &ThemeColors::textDim, -1, "the textDim role" },
    { VeltraneLookAndFeel::outlineColourId, &ThemeColors::outline, -1, "the outline role" },
    { VeltraneLookAndFeel::accentColourId, &ThemeColors::accent, -1, "the accent role" },
    { VeltraneLookAndFeel::accentBlueColourId, &ThemeColors::accentBlue, -1, "the accentBlue role" },
    { VeltraneLookAndFeel::accentCyanColourId, &ThemeColors::accentCyan, -1, "the accentCyan role" },
    { VeltraneLookAndFeel::accentMagentaColourId, &ThemeColors::accentMagenta, -1, "the accentMagenta role" },
    { VeltraneLookAndFeel::accentPinkColourId, &ThemeColors::accentPink, -1, "the accentPink role" },
    { VeltraneLookAndFeel::accentAltColourId, &ThemeColors::accentAlt, -1, "the accentAlt role" },
};

// Each row's palette field is read through the member pointer, and the fixed alpha is applied when
// one is given. Full ARGB is compared, so an alpha mismatch fails too: the slider track expects
// the accent at alpha 0x99.
void expectColourIdsFollow (const juce::LookAndFeel& lnf, const ThemeColors& palette, const char* paletteName)
{
    for (const auto& e : colourIdTable)
    {
        const auto base = palette.*(e.field);
        const auto expected = e.alpha < 0 ? base : withAlpha (base, e.alpha);
        EXPECT_EQ (lnf.findColour (e.id).getARGB(), expected.getARGB()) << e.what << " in the " << paletteName << " palette";
    }
}

// Scans every pixel and keeps the first one with the highest alpha, since only a strictly greater
// alpha replaces it. An empty image, or one whose pixels all have alpha 0, gives transparent
// black.
juce::Colour maximumAlphaPixel (const juce::Image& image)
{
    juce::Colour best = juce::Colours::transparentBlack;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

/** A rotary slider as the knobs use it, 0..1, drawn in a chosen colour. */
struct DrawnKnob
{
    // The accent is stored as its ARGB hex text under accentOverrideId, the property
    // rotaryAccentFor reads.
    explicit DrawnKnob (int size, juce::Colour accent)
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0);
        slider.setLookAndFeel (&lnf);
        slider.setBounds (0, 0, size, size);
        slider.getProperties().set (VeltraneLookAndFeel::accentOverrideId(), juce::String::toHexString (accent.getARGB()));
    }
    // The destructor body runs before either member is destroyed, so the slider drops its pointer
    // to lnf while lnf still exists.
    ~DrawnKnob() { slider.setLookAndFeel (nullptr); }

    juce::Image at (double position)
    {
        // The value is set without notification, and a snapshot is taken at that position.
        slider.setValue (position, juce::dontSendNotification);
        return snapshot (slider);
    }

    VeltraneLookAndFeel lnf;
    juce::Slider slider;
};
} // namespace

TEST (LookAndFeelTest, AThemeSwitchPublishesThePaletteInEveryColourId)
{
    ThemedLookAndFeel lnf (ThemeManager::Mode::dark);
    expectColourIdsFollow (lnf, ThemeManager::makeDark(), "dark");

    // One setTheme call must republish every ID from the new palette.
    lnf.setTheme (ThemeManager::Mode::light);
    expectColourIdsFollow (lnf, ThemeManager::makeLight(), "light");
    EXPECT_TRUE (lnf.isLight());

    // A combo box draws from its window's palette; a window of the other theme beside it keeps
    // its own.
    const ThemedLookAndFeel otherWindow (ThemeManager::Mode::dark);
    expectColourIdsFollow (otherWindow, ThemeManager::makeDark(), "dark (the other window)");
    juce::ComboBox box;
    // With the box styled by the light look-and-feel, its colours, palette and theme query must
    // follow that object, not the dark one built just before.
    const Styled styled (box, lnf);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), ThemeManager::makeLight().surface);
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId), ThemeManager::makeLight().textDim);
    EXPECT_EQ (paletteOf (box), lnf.palette());
    EXPECT_TRUE (isLightTheme (box));

    // Switching back to dark must restore every ID, so the theme change works in both directions.
    lnf.setTheme (ThemeManager::Mode::dark);
    expectColourIdsFollow (lnf, ThemeManager::makeDark(), "dark (switched back)");
}

TEST (LookAndFeelTest, RotaryAccentReadsTheOverrideSkippingNonHexCharactersAndFallsBackToTheAccent)
{
    struct Case
    {
        const char* text;
        juce::uint32 argb;
    };
    // Non-hex characters are dropped before parsing: "#ff-2d:7d ff!" leaves ff2d7dff, and the g
    // and z letters vanish from the fourth case. Case does not matter, and the first byte is the
    // alpha, so "80ea37ff" keeps alpha 0x80.
    const Case cases[] = {
        { "ffd82cff", 0xFFD82CFF },
        { "FF00E7FF", 0xFF00E7FF },
        { "#ff-2d:7d ff!", 0xFF2D7DFF },
        { "gg ff00e7ff zz", 0xFF00E7FF },
        { "80ea37ff", 0x80EA37FF },
    };

    juce::Slider slider;
    for (const auto& c : cases)
    {
        slider.getProperties().set ("accentOverride", juce::String (c.text));
        EXPECT_EQ (VeltraneLookAndFeel::rotaryAccentFor (slider).getARGB(), c.argb) << c.text;
    }

    // Without the property, the accent comes from the palette: the dark one when no themed
    // look-and-feel is set, the light one once the slider is styled light.
    slider.getProperties().remove ("accentOverride");
    EXPECT_EQ (VeltraneLookAndFeel::rotaryAccentFor (slider), ThemeManager::makeDark().accent);
    ThemedLookAndFeel light (ThemeManager::Mode::light);
    const Styled styled (slider, light);
    EXPECT_EQ (VeltraneLookAndFeel::rotaryAccentFor (slider), ThemeManager::makeLight().accent);
}

TEST (LookAndFeelTest, KnobGeometrySwitchesToTheSmallBodyBelowFortyFourPixelsOfWidth)
{
    struct Case
    {
        float x, y, w, h;
        bool small;
        float centreX, centreY, arcRadius, inset, bodyRadius, pointerLength, pointerThickness, capRadius;
    };
    // The arc area is inset 4 on every side, and its radius is half the smaller side less 8: 43
    // gives 17.5, 44 gives 18, and 120 by 44 also gives 18. The body radius is the arc radius less
    // the inset: 17.5 - 4 = 13.5 small, 18 - 6 = 12 large. The pointer is 0.55 of the body when
    // small and 0.6 when large. Height moves only the centre: (10, 5, 43, 80) centres at (31.5,
    // 45).
    const Case cases[] = {
        { 0, 0, 43, 43, true, 21.5f, 21.5f, 17.5f, 4, 13.5f, 7.425f, 1.5f, 1.5f },
        { 0, 0, 44, 44, false, 22, 22, 18, 6, 12, 7.2f, 2, 2.5f },
        { 10, 5, 43, 80, true, 31.5f, 45, 17.5f, 4, 13.5f, 7.425f, 1.5f, 1.5f },
        { 10, 5, 60, 80, false, 40, 45, 26, 6, 20, 12, 2, 2.5f },
        // Only the width decides: short and wide is still the large knob.
        { 0, 0, 120, 44, false, 60, 22, 18, 6, 12, 7.2f, 2, 2.5f },
    };

    for (const auto& c : cases)
    {
        const auto k = VeltraneLookAndFeel::knobGeometry (c.x, c.y, c.w, c.h);
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        EXPECT_EQ (k.isSmall, c.small);
        EXPECT_EQ (k.arcArea, juce::Rectangle<float> (c.x + 4, c.y + 4, c.w - 8, c.h - 8));
        EXPECT_NEAR (k.centre.x, c.centreX, 1e-4);
        EXPECT_NEAR (k.centre.y, c.centreY, 1e-4);
        EXPECT_NEAR (k.arcRadius, c.arcRadius, 1e-4);
        EXPECT_NEAR (k.bodyInset, c.inset, 1e-4);
        EXPECT_NEAR (k.bodyRadius, c.bodyRadius, 1e-4);
        EXPECT_NEAR (k.pointerLength, c.pointerLength, 1e-4);
        EXPECT_NEAR (k.pointerThickness, c.pointerThickness, 1e-4);
        EXPECT_NEAR (k.capRadius, c.capRadius, 1e-4);
    }
}

TEST (LookAndFeelTest, PointerSpansTwoHundredTwentyFiveToFourHundredNinetyFiveDegrees)
{
    const double degree = juce::MathConstants<double>::pi / 180.0;
    // Position 0 gives 225 degrees, 0.5 gives 360 and 1 gives 495: a 270 degree sweep whose end is
    // not wrapped back below 360.
    EXPECT_NEAR (VeltraneLookAndFeel::pointerAngle (0.0f), 225.0 * degree, 1e-5);
    EXPECT_NEAR (VeltraneLookAndFeel::pointerAngle (0.5f), 360.0 * degree, 1e-5);
    EXPECT_NEAR (VeltraneLookAndFeel::pointerAngle (1.0f), 495.0 * degree, 1e-5);
}

TEST (LookAndFeelTest, DrawnKnobPointsLowerLeftAtZeroAndLowerRightAtOneInItsOverrideColour)
{
    // 100 px: centre (50, 50), arc radius 46, body radius 40, pointer 24 long and 2 thick.
    // Pixels (39, 60) and (60, 60) have their centres 14.8 px from the centre on the 225 and
    // 135 degree rays; (49, 4) lies on the arc at 12 o'clock, inside the slider's default angles.
    const auto accent = ThemeManager::makeDark().accentCyan;
    // A plain VeltraneLookAndFeel draws in the dark palette, so the unfilled arc is expected in
    // its outline colour.
    const auto& dark = ThemeManager::makeDark();
    DrawnKnob knob (100, accent);

    const auto atZero = knob.at (0.0);
    EXPECT_TRUE (colourNear (atZero.getPixelAt (39, 60), accent));
    EXPECT_FALSE (colourNear (atZero.getPixelAt (60, 60), accent, 40, 255));
    EXPECT_TRUE (colourNear (atZero.getPixelAt (49, 4), dark.outline));

    const auto atOne = knob.at (1.0);
    EXPECT_TRUE (colourNear (atOne.getPixelAt (60, 60), accent));
    EXPECT_FALSE (colourNear (atOne.getPixelAt (39, 60), accent, 40, 255));
    // At 1 the filled arc reaches 12 o'clock, so the pixel that was outline at 0 turns to the
    // accent.
    EXPECT_TRUE (colourNear (atOne.getPixelAt (49, 4), accent));
}

TEST (LookAndFeelTest, ALabelDrawsAtHalfOpacityWhenItOrAParentIsDisabled)
{
    VeltraneLookAndFeel lnf;
    juce::Component parent;
    juce::Label label ("label", "M");
    label.setLookAndFeel (&lnf);
    label.setFont (veltrane::fonts::make (40.0f, juce::Font::bold));
    parent.addAndMakeVisible (label);
    parent.setBounds (0, 0, 100, 60);
    label.setBounds (0, 0, 100, 60);
    const auto text = ThemeManager::makeDark().text;

    // Bold 40 px strokes cover whole pixels, so the densest pixel shows the label's alpha.
    EXPECT_TRUE (colourNear (maximumAlphaPixel (snapshot (label)), text));

    label.setEnabled (false);
    // Disabling the label halves its text alpha to 0x80.
    EXPECT_TRUE (colourNear (maximumAlphaPixel (snapshot (label)), withAlpha (text, 0x80), 3));

    label.setEnabled (true);
    // A disabled parent has the same effect while the label itself stays enabled.
    parent.setEnabled (false);
    EXPECT_TRUE (colourNear (maximumAlphaPixel (snapshot (label)), withAlpha (text, 0x80), 3));

    label.setLookAndFeel (nullptr);
}

TEST (LookAndFeelTest, StandardControlsDrawTheirPartsInThePaletteColours)
{
    const auto& c = ThemeManager::makeDark();
    VeltraneLookAndFeel lnf;

    // Toggle 120 x 24: track (2, 4, 32, 16); thumb centred at (25.28, 12) when on, (10.72, 12) off.
    juce::ToggleButton toggle;
    toggle.setLookAndFeel (&lnf);
    toggle.setBounds (0, 0, 120, 24);
    auto image = snapshot (toggle);
    // Off: the thumb around x 10 is textDim, and the track where the on thumb would sit shows
    // surface.
    EXPECT_TRUE (colourNear (image.getPixelAt (10, 11), c.textDim));
    EXPECT_TRUE (colourNear (image.getPixelAt (25, 11), c.surface));
    toggle.setToggleState (true, juce::dontSendNotification);
    image = snapshot (toggle);
    EXPECT_TRUE (colourNear (image.getPixelAt (25, 11), c.accent));
    // On: the thumb moves to x 25 in the accent, and the track under its old place is the accent
    // at alpha 0x59.
    EXPECT_TRUE (colourNear (image.getPixelAt (10, 11), withAlpha (c.accent, 0x59), 4));
    toggle.setLookAndFeel (nullptr);

    // Combo box 120 x 24: the arrow spans x 104..112 from y 9.84 down to its tip at 14.88.
    juce::ComboBox box;
    box.setLookAndFeel (&lnf);
    box.setBounds (0, 0, 120, 24);
    image = snapshot (box);
    EXPECT_TRUE (colourNear (image.getPixelAt (107, 10), c.textDim));
    EXPECT_TRUE (colourNear (image.getPixelAt (107, 16), c.surface));
    EXPECT_TRUE (colourNear (image.getPixelAt (60, 12), c.surface));
    box.setLookAndFeel (nullptr);

    // Text button: surface when off; on, the accent at 0x40 plus the faint centre light.
    juce::TextButton button;
    button.setLookAndFeel (&lnf);
    button.setBounds (0, 0, 120, 24);
    image = snapshot (button);
    EXPECT_TRUE (colourNear (image.getPixelAt (60, 12), c.surface));
    button.setToggleState (true, juce::dontSendNotification);
    image = snapshot (button);
    // Composites the 0x26 centre light over the 0x40 accent: (38 x 191 + 127) / 255 is 28 in
    // integer division, so the expected alpha is 64 + 28 = 92.
    const int centreAlpha = 0x40 + (0x26 * (255 - 0x40) + 127) / 255;
    EXPECT_TRUE (colourNear (image.getPixelAt (59, 11), withAlpha (c.accent, centreAlpha), 5, 3));
    button.setLookAndFeel (nullptr);

    // Group: panel fill from y 8, outline along y 8..9, the title band from x 10 over the top.
    juce::GroupComponent group ("group", "TITLE");
    group.setLookAndFeel (&lnf);
    group.setBounds (0, 0, 200, 100);
    image = snapshot (group);
    EXPECT_TRUE (colourNear (image.getPixelAt (100, 50), c.panel));
    EXPECT_TRUE (colourNear (image.getPixelAt (100, 8), c.outline));
    EXPECT_TRUE (colourNear (image.getPixelAt (10, 1), c.panel));
    // Left of the title band, at (5, 2), nothing is drawn and the pixel stays fully transparent.
    EXPECT_EQ (image.getPixelAt (5, 2).getAlpha(), 0);
    group.setLookAndFeel (nullptr);

    // Horizontal slider 200 x 30, drawn in (12, 0, 176, 30) (the framework keeps 12 px at each end
    // for the thumb): track rows 13..16 over x 20..180; value fill left of the thumb at x 100.
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lnf);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setBounds (0, 0, 200, 30);
    image = snapshot (slider);
    // Left of the thumb, the track is the accent at alpha 0xB2 laid over surface; right of it,
    // plain surface.
    EXPECT_TRUE (colourNear (image.getPixelAt (30, 14), c.surface.overlaidWith (withAlpha (c.accent, 0xB2)), 3));
    EXPECT_TRUE (colourNear (image.getPixelAt (170, 14), c.surface));
    // Above the track at y 11 nothing is drawn.
    EXPECT_EQ (image.getPixelAt (170, 11).getAlpha(), 0);
    // Thumb centred at (100, 15): a gradient from surfaceRaised at y 8 to surface at y 22.
    EXPECT_TRUE (colourNear (image.getPixelAt (100, 14), c.surfaceRaised.interpolatedWith (c.surface, 6.5f / 14.0f), 3));
    slider.setLookAndFeel (nullptr);
}

TEST (LookAndFeelTest, ComboBoxMenuRowsStayReadableWhateverTheBoxHeight)
{
    VeltraneLookAndFeel lookAndFeel;
    juce::ComboBox box;
    juce::Label label;
    // A 16 pixel label gives 20 pixel rows, 22 stays 22, and 64 is held to 26. The box is kept 2
    // pixels taller than the label in each case.
    for (const auto& [labelHeight, rowHeight] : { std::pair { 16, 20 }, std::pair { 22, 22 }, std::pair { 64, 26 } })
    {
        label.setSize (100, labelHeight);
        box.setSize (100, labelHeight + 2);
        EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (box, label).getStandardItemHeight(), rowHeight) << labelHeight;
    }
}
