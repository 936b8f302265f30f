#pragma once

#include "compat/Fonts.h"

/** The window's text sizes, in the pixels of its 1400 x 920 layout (a larger or smaller window
    draws them at its scale). The smallest, 14.5, gives capitals 9 pixels tall in the default
    sans-serif face (DejaVu Sans: cap height 0.626 of the font height), the least that reads at
    arm's length; nothing in the window is drawn smaller. */
namespace veltrane::typography
{
/** Capitals of the smallest text at the default size, in pixels. */
inline constexpr float minimumCapHeight = 9.0f;

/** Captions, switch and list text, read-outs, the meter scale, tooltips. */
inline constexpr float textHeight = 14.5f;
/** Panel titles, button text. */
inline constexpr float titleHeight = 15.0f;
/** The preset box and the preset browser's rows. */
inline constexpr float presetHeight = 15.5f;
/** A heading: the tour card's title. */
inline constexpr float headingHeight = 17.0f;

/** The height of a row holding one line of text: a caption, a title, a read-out. */
inline constexpr int lineHeight = 18;

inline juce::Font text() { return fonts::make (textHeight); }
/** Bold text at the caption size: sphere labels, the meters' IN and OUT, the view's read-outs. */
inline juce::Font strong() { return fonts::make (textHeight, juce::Font::bold); }
inline juce::Font title() { return fonts::make (titleHeight, juce::Font::bold); }
inline juce::Font preset (bool bold = false) { return fonts::make (presetHeight, bold ? juce::Font::bold : juce::Font::plain); }
inline juce::Font heading() { return fonts::make (headingHeight, juce::Font::bold); }
} // namespace veltrane::typography
