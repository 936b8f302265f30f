#include "RuzeKnob.h"

#include "ui/ThemeManager.h"
#include "ui/Typography.h"
#include "ui/VeltraneLookAndFeel.h"

#include <cmath>

KnobSlider::KnobSlider()
{
    // The rotary angles stay the framework's: the arcs follow them, the pointer has its own span.
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setWantsKeyboardFocus (true);
    // Ctrl (or Alt, Cmd) no longer swaps to the framework's velocity drag: Shift is the fine drag.
    setVelocityModeParameters (1.0, 1, 0.0, false);
    setMouseDragSensitivity (static_cast<int> (dragPixels));
}

double KnobSlider::steppedValue (double value, int direction, bool fine)
{
    const auto share = fine ? fineKeyStep : keyStep;
    auto stepped = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, valueToProportionOfLength (value) + direction * share));
    // A stepped parameter moves at least one of its steps.
    if (const auto interval = getInterval(); interval > 0.0 && std::abs (stepped - value) < interval)
        stepped = value + direction * interval;
    return juce::jlimit (getMinimum(), getMaximum(), stepped);
}

bool KnobSlider::applyTypedText (const juce::String& text)
{
    if (! text.containsAnyOf ("0123456789"))
        return false;
    setValue (juce::jlimit (getMinimum(), getMaximum(), getValueFromText (text)), juce::sendNotificationSync);
    return true;
}

void KnobSlider::showValueEditor()
{
    valueEditor = std::make_unique<juce::TextEditor> ("value");
    auto& editor = *valueEditor;
    editor.setFont (veltrane::typography::text());
    editor.setJustification (juce::Justification::centred);
    editor.setSelectAllWhenFocused (true);
    editor.setText (getTextFromValue (getValue()), false);
    editor.setTitle ("Type a value for " + getTitle());
    // On the window itself, so that a box wider than a small knob is not cut off.
    auto* window = getTopLevelComponent();
    const auto area = window->getLocalArea (this, getLocalBounds());
    window->addAndMakeVisible (editor);
    editor.setBounds (area.withSizeKeepingCentre (juce::jmax (area.getWidth(), 80), 24));
    editor.onReturnKey = [this]
    {
        if (valueEditor != nullptr)
            applyTypedText (valueEditor->getText());
        closeValueEditor();
    };
    editor.onEscapeKey = [this]
    { closeValueEditor(); };
    editor.onFocusLost = [this]
    { closeValueEditor(); };
    editor.grabKeyboardFocus();
}

void KnobSlider::closeValueEditor()
{
    // Called from the box's own callbacks: it goes once they have returned.
    juce::Component::SafePointer<KnobSlider> safeThis (this);
    juce::MessageManager::callAsync ([safeThis]
                                     {
        if (safeThis != nullptr && safeThis->valueEditor != nullptr)
        {
            const auto hadFocus = safeThis->valueEditor->hasKeyboardFocus (false);
            safeThis->valueEditor.reset();
            if (hadFocus)
                safeThis->grabKeyboardFocus();
        } });
}

void KnobSlider::showMenu()
{
    juce::PopupMenu menu;
    menu.addItem (typeValueItem, "Type a value...");
    contextMenu.show (*this, menu, [this] (int result)
                      {
        if (result == typeValueItem)
            showValueEditor();
        else if (contextMenu.onItem != nullptr)
            contextMenu.onItem (result); });
}

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showMenu();
        return;
    }
    juce::Slider::mouseDown (e);
    dragProportion = valueToProportionOfLength (getValue());
    lastDragY = e.position.y;
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || ! isEnabled())
        return;

    // Each move counts from the last one, so pressing or releasing Shift mid-drag changes only
    // the pace from there on.
    const auto pixels = e.mods.isShiftDown() ? fineDragPixels : dragPixels;
    dragProportion = juce::jlimit (0.0, 1.0, dragProportion - static_cast<double> (e.position.y - lastDragY) / pixels);
    lastDragY = e.position.y;
    setValue (proportionOfLengthToValue (dragProportion), juce::sendNotificationSync);
}

bool KnobSlider::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        showValueEditor();
        return true;
    }

    const auto up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const auto down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;
    const auto mods = key.getModifiers().withoutFlags (juce::ModifierKeys::shiftModifier);
    if ((! up && ! down) || mods.isAnyModifierKeyDown())
        return false;

    setValue (steppedValue (getValue(), up ? 1 : -1, key.getModifiers().isShiftDown()), juce::sendNotificationSync);
    return true;
}

RuzeKnob::RuzeKnob (const juce::String& name, bool smallKnob)
    : isSmall (smallKnob)
{
    setName (name);

    slider.setPopupDisplayEnabled (true, false, nullptr, 2000);
    slider.setTitle (name);
    addAndMakeVisible (slider);

    label.setText (name, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (veltrane::typography::text());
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

int RuzeKnob::captionHeight (int height) noexcept
{
    return juce::jlimit (0, juce::jmax (0, height), captionRow);
}

void RuzeKnob::paint (juce::Graphics&)
{
    // Runs before the children paint, so the slider is drawn in this knob's own accent.
    slider.getProperties().set (VeltraneLookAndFeel::accentOverrideId(), accentHex);
}

void RuzeKnob::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromBottom (captionHeight (area.getHeight())));
    slider.setBounds (area);
}
