#pragma once

#include "ContextMenu.h"
#include "ui/Typography.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A knob's dial: a rotary slider that a vertical drag turns (Shift for ten times finer), the
    arrow keys step (1 % of its range, 0.1 % with Shift, at least one step of a stepped
    parameter) and Enter, or "Type a value..." in its right-click menu, opens a box for a
    typed value. */
class KnobSlider : public juce::Slider
{
public:
    KnobSlider();

    /** Pixels of vertical drag for the whole range, and with Shift held. */
    static constexpr double dragPixels = 250.0, fineDragPixels = 2500.0;
    /** Shares of the range an arrow key moves, and with Shift held. */
    static constexpr double keyStep = 0.01, fineKeyStep = 0.001;

    /** The value an arrow key (direction +1 or -1) moves `value` to. */
    double steppedValue (double value, int direction, bool fine);

    /** Opens the box for a typed value over the knob's caption. */
    void showValueEditor();
    /** Applies typed text as the control's own text box would: parsed by the parameter
        (with or without its unit), limited to the range. False when it says no number. */
    bool applyTypedText (const juce::String& text);

    /** The right-click menu: "Type a value...", then the items the window adds. */
    ContextMenu contextMenu;

    /** The menu's own item IDs; the window's start at firstAddedItem. */
    enum MenuItem
    {
        typeValueItem = 1,
        firstAddedItem = 100
    };

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void showMenu();

    double dragProportion = 0.0;
    float lastDragY = 0.0f;
    void closeValueEditor();

    std::unique_ptr<juce::TextEditor> valueEditor;
};

/** A rotary knob with its caption below. Panels attach `slider` to a parameter. */
class RuzeKnob : public juce::Component
{
public:
    RuzeKnob (const juce::String& name, bool isSmall = false);

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Re-reads the accent and the caption colour from the window's palette (a theme switch). */
    void lookAndFeelChanged() override;

    KnobSlider slider;
    juce::Label label;
    const bool isSmall;
    /** The palette's accent, re-read on every theme switch. */
    juce::Colour accent;

    /** The caption's height under every knob, large or small: a line of the window's text. */
    static constexpr int captionRow = veltrane::typography::lineHeight;
    /** The caption's height in a knob `height` tall (at most the knob's height). */
    static int captionHeight (int height) noexcept;

private:
    // The accent as the look-and-feel reads it back, made once per theme: storing it before
    // each paint then shares the string instead of building a new one.
    juce::String accentHex;
};
