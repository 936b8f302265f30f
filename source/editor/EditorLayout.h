#pragma once

#include <juce_graphics/juce_graphics.h>

/** Sizes of the window that the layout and the tests share. */
namespace veltrane::editorSize
{
inline constexpr int defaultWidth = 1400, defaultHeight = 920;
inline constexpr int minWidth = 1050, minHeight = 690;
inline constexpr int maxWidth = 2800, maxHeight = 1840;
inline constexpr int topBarHeight = 76, topGap = 4, footerHeight = 38;
inline constexpr int captionHeight = 20;
inline constexpr double upperRowShare = 0.62;
/** The upper row's panels, as wide as their longest caption or list item needs at the window's
    text size (the LEVELS panel takes what is left right of the EQ: its own width). */
inline constexpr int filterWidth = 176, harmonyWidth = 200, mixWidth = 110, eqWidth = 175, levelsWidth = 196;
/** What the upper row keeps for everything but the sphere view's column: its panels and seven
    5-pixel margins. */
inline constexpr int fixedUpperWidth = filterWidth + harmonyWidth + mixWidth + eqWidth + levelsWidth + 35;
/** Room a window's frame takes beside and above the window's content (title bar, borders, the
    desktop app's own bar), kept free when the window is fitted to a screen. */
inline constexpr int frameWidth = 16, frameHeight = 110;

/** The largest window, in the default proportions, that fits the usable area of a screen with
    its frame: at most the maximum size, and never below the minimum (on a smaller screen the
    smallest window is the most that can be done). */
juce::Point<int> largestFor (juce::Rectangle<int> screenArea) noexcept;

/** `largest` made smaller, in the default proportions, to fit `room` (the space from where the
    window stands to the screen's far corner), never below the minimum. */
juce::Point<int> largestWithin (juce::Point<int> largest, juce::Point<int> room) noexcept;

/** How much a window of `width` pixels is enlarged against the layout's own 1400 x 920: the
    whole window is drawn at that scale, keeping its proportions. */
inline float scaleFor (int width) noexcept { return static_cast<float> (width) / static_cast<float> (defaultWidth); }

/** The size a window opens at: the last one kept (0 for none: the default), in the default
    proportions (by its width), within the minimum and `largest`. */
juce::Point<int> openingSize (int keptWidth, int keptHeight, juce::Point<int> largest) noexcept;
} // namespace veltrane::editorSize

/** Where every child of the editor goes for a window of a given size. */
struct EditorLayout
{
    juce::Rectangle<int> topBar;
    juce::Rectangle<int> filter, harmony, caption, zurovorez, mix, eq, output;
    /** The reverb's strip under the mix and EQ panels, as wide as both. */
    juce::Rectangle<int> space;
    /** The sphere view's ORBIT and MOTION knobs, in its lower left and right corners. */
    juce::Rectangle<int> orbit, motionAmount;
    juce::Rectangle<int> delay, dual, motion, dynamics, master;
    juce::Rectangle<int> footerBand, footerLabel;
    juce::Rectangle<int> tour;

    /** The two-row layout: everything is taken from what is left, so nothing goes negative in a
        small window. */
    static EditorLayout compute (int width, int height);
};
