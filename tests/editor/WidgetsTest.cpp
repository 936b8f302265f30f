#include "ImageChecks.h"
#include "ThemedLookAndFeel.h"
#include "ui/ThemeManager.h"
#include "ui/Typography.h"
#include "ui/VeltraneLookAndFeel.h"
#include "ui/widgets/RuzeButton.h"
#include "ui/widgets/RuzeComboBox.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSmallKnob.h"
#include "ui/widgets/RuzeSwitch.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltrane::test;

namespace
{

} // namespace

TEST (RuzeKnobTest, CaptionTakesOneLineOfTextUnderLargeAndSmallKnobsAndTheSliderTheRest)
{
    EXPECT_EQ (RuzeKnob::captionHeight (80), 18);
    EXPECT_EQ (RuzeKnob::captionHeight (10), 10);
    EXPECT_EQ (RuzeKnob::captionHeight (0), 0);

    struct Case
    {
        bool small;
        int w, h;
        juce::Rectangle<int> slider, caption;
    };
    const Case cases[] = {
        { false, 60, 80, { 0, 0, 60, 62 }, { 0, 62, 60, 18 } },
        { true, 50, 60, { 0, 0, 50, 42 }, { 0, 42, 50, 18 } },
        { false, 40, 10, { 0, 0, 40, 0 }, { 0, 0, 40, 10 } },
    };
    for (const auto& c : cases)
    {
        RuzeKnob knob ("Drive", c.small);
        knob.setSize (c.w, c.h);
        EXPECT_EQ (knob.slider.getBounds(), c.slider) << c.w << " x " << c.h;
        EXPECT_EQ (knob.label.getBounds(), c.caption) << c.w << " x " << c.h;
    }
}

TEST (RuzeKnobTest, IsAVerticalDragRotaryWithoutTextBoxCaptionedAndTitledByItsName)
{
    const RuzeKnob knob ("Cutoff");
    const RuzeSmallKnob small ("Q");
    const juce::Slider plain;

    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    // The framework's own rotary angles are kept.
    EXPECT_NEAR (knob.slider.getRotaryParameters().startAngleRadians, plain.getRotaryParameters().startAngleRadians, 1e-6);
    EXPECT_NEAR (knob.slider.getRotaryParameters().endAngleRadians, plain.getRotaryParameters().endAngleRadians, 1e-6);
    EXPECT_TRUE (knob.slider.isVisible());

    EXPECT_EQ (knob.slider.getTitle(), "Cutoff");
    EXPECT_EQ (knob.label.getTitle(), "Cutoff");
    EXPECT_EQ (knob.label.getText(), "Cutoff");
    EXPECT_EQ (small.label.getText(), "Q");
    EXPECT_TRUE (knob.label.isVisible());
    EXPECT_EQ (knob.label.getJustificationType(), juce::Justification::centred);
    bool labelTakesClicks = true, labelChildrenTakeClicks = true;
    knob.label.getInterceptsMouseClicks (labelTakesClicks, labelChildrenTakeClicks);
    EXPECT_FALSE (labelTakesClicks);
    EXPECT_FALSE (labelChildrenTakeClicks);

    EXPECT_FALSE (knob.isSmall);
    EXPECT_TRUE (small.isSmall);
    // Large and small knobs caption in the window's text size.
    EXPECT_NEAR (knob.label.getFont().getHeight(), veltrane::typography::textHeight, 1e-4);
    EXPECT_NEAR (small.label.getFont().getHeight(), veltrane::typography::textHeight, 1e-4);
    EXPECT_FALSE (knob.label.getFont().isBold());
    EXPECT_EQ (knob.label.findColour (juce::Label::textColourId), ThemeManager::makeDark().textDim);
    EXPECT_EQ (knob.accent, ThemeManager::makeDark().accent);
}

TEST (RuzeKnobTest, AfterASwitchFromLightKnobsSwitchesAndComboBoxesAllFollowThePalette)
{
    const auto& dark = ThemeManager::makeDark();
    const auto& light = ThemeManager::makeLight();
    // A window opened in the light theme.
    ThemedLookAndFeel lnf (ThemeManager::Mode::light);

    RuzeKnob knob ("Mix");
    const Styled styledKnob (knob, lnf);
    knob.slider.setRange (0.0, 1.0);
    knob.slider.setValue (0.0, juce::dontSendNotification);
    knob.setSize (100, 100 + RuzeKnob::captionRow);
    EXPECT_EQ (knob.accent, light.accent);
    EXPECT_EQ (knob.label.findColour (juce::Label::textColourId), light.textDim);

    RuzeSwitch toggle ("Freeze");
    const Styled styledSwitch (toggle, lnf);
    toggle.setSize (100, 20);
    RuzeComboBox box ("Filter Type");
    const Styled styledBox (box, lnf);
    box.setSize (120, 24);

    // The window switches to dark and tells its components.
    lnf.setTheme (ThemeManager::Mode::dark);
    for (auto* component : std::initializer_list<juce::Component*> { &knob, &toggle, &box })
        component->sendLookAndFeelChange();

    // The first paint after the switch draws the pointer (pixel (39, 60) of the 100 px slider at
    // position 0) in the new accent: the knob stores it before the slider draws.
    const auto knobImage = snapshot (knob);
    EXPECT_EQ (knob.slider.getProperties()["accentOverride"].toString(), "ffd82cff");
    EXPECT_EQ (knob.accent, dark.accent);
    EXPECT_EQ (knob.label.findColour (juce::Label::textColourId), dark.textDim);
    EXPECT_TRUE (colourNear (knobImage.getPixelAt (39, 60), dark.accent));
    // The arcs' track is the palette's: (49, 4) lies on the track at 12 o'clock.
    EXPECT_TRUE (colourNear (knobImage.getPixelAt (49, 4), dark.outline));

    // Switch off: thumb at (4, 4.4), 11.2 across; the track beyond it is surface.
    const auto switchImage = snapshot (toggle);
    EXPECT_TRUE (colourNear (switchImage.getPixelAt (9, 9), dark.textDim));
    EXPECT_TRUE (colourNear (switchImage.getPixelAt (22, 9), dark.surface));

    const auto boxImage = snapshot (box);
    EXPECT_TRUE (colourNear (boxImage.getPixelAt (60, 12), dark.surface));
    EXPECT_TRUE (colourNear (boxImage.getPixelAt (107, 10), dark.textDim));
}

TEST (RuzeSwitchTest, DrawsItsTrackThumbAndGlowInTheAccentWhenOnAndIsTitledByItsName)
{
    const auto& c = ThemeManager::makeDark();
    RuzeSwitch toggle ("Limiter");
    EXPECT_EQ (toggle.getTitle(), "Limiter");
    EXPECT_EQ (toggle.getButtonText(), "Limiter");

    // 100 x 20: track (2, 3, 28, 14); thumb (4, 4.4) off, (16.8, 4.4) on, 11.2 across.
    toggle.setSize (100, 20);
    struct Case
    {
        bool on;
        int x, y;
        juce::Colour expected;
        int tolerance;
    };
    const Case cases[] = {
        { false, 9, 9, c.textDim, 2 },
        { false, 22, 9, c.surface, 2 },
        { true, 22, 9, c.accent, 2 },
        { true, 6, 9, withAlpha (c.accent, 0x4C), 6 },
    };
    for (const auto& k : cases)
    {
        toggle.setToggleState (k.on, juce::dontSendNotification);
        EXPECT_TRUE (colourNear (snapshot (toggle).getPixelAt (k.x, k.y), k.expected, k.tolerance))
            << (k.on ? "on" : "off") << " at " << k.x << ", " << k.y;
    }
}

TEST (RuzeButtonTest, PulsePhaseStepsByRateOverFifteenTurnsATickAndWrapsBelowTwoPi)
{
    RuzeButton button ("Random");
    const double twoPi = juce::MathConstants<double>::twoPi;
    EXPECT_NEAR (button.pulsePhase, 0.0, 1e-9);
    EXPECT_NEAR (button.pulseRate, 0.5, 1e-9);

    // 0.5 pulses a second, 15 ticks a second: 1/30 of a turn a tick.
    for (int i = 0; i < 10; ++i)
        button.advancePulse();
    EXPECT_NEAR (button.pulsePhase, twoPi / 3.0, 1e-4);

    for (int i = 0; i < 25; ++i)
    {
        button.advancePulse();
        EXPECT_GE (button.pulsePhase, 0.0f);
        EXPECT_LT (button.pulsePhase, (float) twoPi);
    }
    EXPECT_NEAR (button.pulsePhase, twoPi / 6.0, 1e-4); // 35/30 of a turn

    button.pulseRate = 2.0f;
    button.pulsePhase = 6.2f;
    button.advancePulse();
    EXPECT_NEAR (button.pulsePhase, 6.2 + twoPi / 7.5 - twoPi, 1e-4);

    EXPECT_FALSE (button.isPulseClockRunning());
    button.setPulseClockRunning (true);
    EXPECT_TRUE (button.isPulseClockRunning());
    button.setPulseClockRunning (false);
    EXPECT_FALSE (button.isPulseClockRunning());
}

TEST (RuzeButtonTest, ACustomColourCountsOnlyWhenFullyOpaqueOtherwiseTheAccentIsUsed)
{
    const auto& c = ThemeManager::makeDark();
    struct Case
    {
        juce::Colour custom;
        juce::Colour expected;
    };
    const Case cases[] = {
        { juce::Colours::transparentBlack, c.accent },
        { withAlpha (c.accentCyan, 0xFE), c.accent },
        { c.accentCyan, c.accentCyan },
    };

    // 80 x 42: area (1, 1, 78, 40); row 22 sits just above the 0.55 stop, between the gloss and
    // the foot shade, so an on button shows the base colour at alpha 0x33 there.
    RuzeButton button ("Save");
    EXPECT_EQ (button.accent, c.accent);
    button.setSize (80, 42);
    button.setToggleState (true, juce::dontSendNotification);
    for (const auto& k : cases)
    {
        button.customColour = k.custom;
        EXPECT_EQ (button.baseColour(), k.expected);
        EXPECT_TRUE (colourNear (snapshot (button).getPixelAt (40, 22), withAlpha (k.expected, 0x33), 8, 3))
            << k.custom.toDisplayString (true);
    }

    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (colourNear (snapshot (button).getPixelAt (40, 22), c.surface, 3));
}

TEST (RuzeButtonTest, AnIconPainterGetsTheCentredSquareAndTheContentColour)
{
    const auto& c = ThemeManager::makeDark();
    RuzeButton button ("Menu");
    button.setSize (80, 30); // area (1, 1, 78, 28): square side 28 x 0.55 = 15.4 around (40, 15)

    juce::Rectangle<float> area;
    juce::Colour colour;
    int calls = 0;
    button.iconPainter = [&] (juce::Graphics&, juce::Rectangle<float> a, juce::Colour col)
    {
        area = a;
        colour = col;
        ++calls;
    };

    snapshot (button);
    EXPECT_EQ (calls, 1);
    EXPECT_NEAR (area.getWidth(), 15.4f, 1e-4);
    EXPECT_NEAR (area.getHeight(), 15.4f, 1e-4);
    EXPECT_NEAR (area.getCentreX(), 40.0f, 1e-4);
    EXPECT_NEAR (area.getCentreY(), 15.0f, 1e-4);
    EXPECT_EQ (colour, c.textDim);

    button.customColour = c.accentMagenta;
    button.setToggleState (true, juce::dontSendNotification);
    button.iconScale = 0.5f;
    snapshot (button);
    EXPECT_EQ (colour, c.accentMagenta);
    EXPECT_NEAR (area.getWidth(), 14.0f, 1e-4);
}

TEST (RuzeButtonTest, APulsingButtonBreathesItsBaseColourOverTheBody)
{
    // 120 x 30 pill, area (1, 1, 118, 28): row 15 is clear of the gloss (rows 3.5..12.3) and
    // the foot (from 20.6) and sits near the 0.55 stop, so a still button shows surface there.
    // At full pulse (phase pi/2) the brightened body and the two shadows of the outline's
    // inside tint it towards the accent.
    const auto& c = ThemeManager::makeDark();
    RuzeButton button ("Go");
    button.shape = 1;
    button.setSize (120, 30);
    const auto still = snapshot (button).getPixelAt (60, 15);
    EXPECT_TRUE (colourNear (still, c.surface, 3));

    button.pulsing = true;
    button.pulsePhase = juce::MathConstants<float>::halfPi;
    const auto pulsing = snapshot (button).getPixelAt (60, 15);
    EXPECT_GT (pulsing.getRed(), still.getRed() + 40);
    EXPECT_GT (pulsing.getBlue(), still.getBlue() + 40);
    EXPECT_LT (pulsing.getGreen(), pulsing.getRed());

    // A pulse at its low point (phase -pi/2, p = 0) still glows at 0.45, but less.
    button.pulsePhase = 3.0f * juce::MathConstants<float>::halfPi;
    const auto low = snapshot (button).getPixelAt (60, 15);
    EXPECT_GT (low.getRed(), still.getRed());
    EXPECT_LT (low.getRed(), pulsing.getRed());
}
