#include "RuzeKnob.h"

#include "compat/Fonts.h"
#include "ui/ThemeManager.h"
#include "ui/VeltraneLookAndFeel.h"

RuzeKnob::RuzeKnob (const juce::String& name, bool smallKnob)
    : isSmall (smallKnob)
{
    setName (name);

    // The rotary angles stay the framework's: the arcs follow them, the pointer has its own span.
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setPopupDisplayEnabled (true, false, nullptr, 2000);
    slider.setTitle (name);
    addAndMakeVisible (slider);

    label.setText (name, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (veltrane::fonts::make (isSmall ? 9.5f : 10.5f));
    label.setTitle (name);
    // Clicks on the caption fall through to the knob, not to the label.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    lookAndFeelChanged();
}

void RuzeKnob::lookAndFeelChanged()
{
    const auto& palette = paletteOf (*this);
    accent = palette.accent;
    accentHex = juce::String::toHexString (accent.getARGB());
    label.setColour (juce::Label::textColourId, palette.textDim);
    repaint();
}

int RuzeKnob::captionHeight (bool smallKnob, int height) noexcept
{
    return juce::jlimit (0, juce::jmax (0, height), smallKnob ? 12 : 14);
}

void RuzeKnob::paint (juce::Graphics&)
{
    // Runs before the children paint, so the slider is drawn in this knob's own accent.
    slider.getProperties().set (VeltraneLookAndFeel::accentOverrideId(), accentHex);
}

void RuzeKnob::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromBottom (captionHeight (isSmall, area.getHeight())));
    slider.setBounds (area);
}
