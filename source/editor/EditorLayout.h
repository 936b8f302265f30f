#pragma once

#include <juce_graphics/juce_graphics.h>

/** Sizes of the window that the layout and the tests share. */
namespace veltrane::editorSize
{
inline constexpr int defaultWidth = 1400, defaultHeight = 920;
inline constexpr int minWidth = 1050, minHeight = 690;
inline constexpr int maxWidth = 2800, maxHeight = 1840;
inline constexpr int topBarHeight = 76, topGap = 4, footerHeight = 38;
inline constexpr int captionHeight = 16;
inline constexpr double upperRowShare = 0.62;
} // namespace veltrane::editorSize

/** Where every child of the editor goes for a window of a given size. */
struct EditorLayout
{
    juce::Rectangle<int> topBar;
    juce::Rectangle<int> filter, harmony, caption, zurovorez, mix, eq, output;
    juce::Rectangle<int> delay, dual, motion, dynamics, master;
    juce::Rectangle<int> footerBand, footerLabel;
    juce::Rectangle<int> tour;

    /** The two-row layout: everything is taken from what is left, so nothing goes negative in a
        small window. */
    static EditorLayout compute (int width, int height);
};
