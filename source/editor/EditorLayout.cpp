/*
 * Turns a window size into the editor's rectangles, and in editorSize picks window sizes that keep
 * the default 1400 x 920 proportions. compute carves the top bar, a gap and the footer off the
 * area. It splits the rest into an upper row of fixed-width panels around a stretching sphere-view
 * column, and a lower row of five columns. The sizing functions clamp a width between the minimum
 * and a largest size, then derive the height from that width.
 */
#include "EditorLayout.h"

#include "PanelLayouts.h"
#include "zurovorez/ZurovorezMath.h"

#include <algorithm>

using namespace veltrane::editorSize;

EditorLayout EditorLayout::compute (int width, int height)
{
    EditorLayout layout;
    // Negative sizes count as zero, so every rectangle below is cut from a non-negative area.
    width = std::max (width, 0);
    height = std::max (height, 0);

    juce::Rectangle<int> area (0, 0, width, height);
    layout.topBar = area.removeFromTop (topBarHeight);
    area.removeFromTop (topGap);
    layout.footerBand = area.removeFromBottom (footerHeight);
    // The footer label is anchored to the right edge: it starts 280 pixels from it and is 268
    // wide, ending 12 pixels short.
    layout.footerLabel = { width - 280, layout.footerBand.getY(), 268, layout.footerBand.getHeight() };

    const auto main = area;
    const auto mainHeight = main.getHeight();
    // Example: at the default height the main area is 920 - 76 - 4 - 38 = 802 high, and the upper
    // row gets 802 x 0.62 = 497 after truncation.
    const auto upperHeight = std::max (0, std::min (mainHeight, static_cast<int> (mainHeight * upperRowShare)));

    // Upper row: fixed-width panels around the sphere view, whose column takes what the window adds.
    auto upper = juce::Rectangle<int> (5, main.getY(), std::max (width - 10, 0), upperHeight);
    layout.filter = upper.removeFromLeft (filterWidth);
    upper.removeFromLeft (5);
    layout.harmony = upper.removeFromLeft (harmonyWidth);
    upper.removeFromLeft (5);
    // The sphere-view column gets the width the fixed panels and margins leave: at 1400 wide that
    // is 1400 - 892 = 508.
    auto column = upper.removeFromLeft (std::max (width - fixedUpperWidth, 0));
    layout.caption = column.removeFromTop (captionHeight);
    layout.zurovorez = column;
    const auto corner = [&column] (bool right)
    {
        using namespace zurovorez;
        // Each corner knob is at most its set size, and shrinks so that two fit across the column
        // with their insets and one fits its height; in a tiny column they reach zero.
        const auto w = std::min (cornerKnobWidth, std::max (column.getWidth() / 2 - cornerKnobInset, 0));
        const auto h = std::min (cornerKnobHeight, std::max (column.getHeight() - cornerKnobInset, 0));
        const auto x = right ? column.getRight() - cornerKnobInset - w : column.getX() + cornerKnobInset;
        return juce::Rectangle<int> (x, column.getBottom() - cornerKnobInset - h, w, h);
    };
    layout.orbit = corner (false);
    layout.motionAmount = corner (true);
    upper.removeFromLeft (5);
    layout.mix = upper.removeFromLeft (mixWidth);
    upper.removeFromLeft (5);
    layout.eq = upper.removeFromLeft (eqWidth);
    upper.removeFromLeft (5);
    layout.output = upper;

    // The SPACE strip takes the foot of the mix and EQ columns, never what the EQ's controls need.
    const auto spaceHeight = std::clamp (upperHeight - panelLayout::eqContentHeight - 5, 0, panelLayout::spaceMaxHeight);
    if (spaceHeight > 0)
    {
        layout.space = layout.mix.getUnion (layout.eq).removeFromBottom (spaceHeight);
        layout.mix.setBottom (layout.space.getY() - 5);
        layout.eq.setBottom (layout.space.getY() - 5);
    }
    else
        layout.space = { layout.mix.getX(), layout.mix.getBottom(), layout.eq.getRight() - layout.mix.getX(), 0 };

    // Lower row: five equal columns, the last taking the remainder, each narrowed by 2 a side.
    const auto lowerTop = main.getY() + upperHeight + 4;
    // The lower row leaves 4 pixels free above and 4 below.
    const auto lowerHeight = std::max (mainHeight - upperHeight - 8, 0);
    const auto strip = std::max (width - 10, 0);
    const auto columnWidth = strip / 5;
    juce::Rectangle<int>* lower[] { &layout.delay, &layout.dual, &layout.motion, &layout.dynamics, &layout.master };
    for (int i = 0; i < 5; ++i)
    {
        const auto x = 5 + i * columnWidth;
        // The last column takes the division's remainder: at width 1401 the strip is 1391, columns
        // are 278, and the last is 1391 - 4 x 278 = 279.
        const auto w = i == 4 ? strip - 4 * columnWidth : columnWidth;
        *lower[i] = juce::Rectangle<int> (x, lowerTop, w, lowerHeight).reduced (2, 0);
    }

    layout.tour = { 0, 0, width, height };
    return layout;
}

namespace veltrane::editorSize
{
juce::Point<int> largestFor (juce::Rectangle<int> screenArea) noexcept
{
    // Example: a 1920 x 1080 area allows 1904 by width and (1080 - 110) x 1400 / 920 = 1476 by
    // height, so the window is 1476 wide and round(1476 x 920 / 1400) = 970 high.
    const auto aspect = static_cast<double> (defaultWidth) / defaultHeight;
    const auto byWidth = screenArea.getWidth() - frameWidth;
    const auto byHeight = static_cast<int> ((screenArea.getHeight() - frameHeight) * aspect);
    const auto width = juce::jlimit (minWidth, maxWidth, juce::jmin (byWidth, byHeight));
    return { width, juce::roundToInt (width / aspect) };
}

juce::Point<int> largestWithin (juce::Point<int> largest, juce::Point<int> room) noexcept
{
    const auto aspect = static_cast<double> (defaultWidth) / defaultHeight;
    // The upper bound is never below minWidth, so jlimit's bounds stay ordered; a room too small
    // still yields minWidth.
    const auto width = juce::jlimit (minWidth, juce::jmax (minWidth, largest.x), juce::jmin (room.x, static_cast<int> (room.y * aspect)));
    return { width, juce::roundToInt (width / aspect) };
}

juce::Point<int> openingSize (int keptWidth, int keptHeight, juce::Point<int> largest) noexcept
{
    // With no kept size the window opens at the default width, or at largest's width if that is
    // smaller, with the height in the default proportions.
    if (keptWidth <= 0 || keptHeight <= 0)
        return { juce::jmin (defaultWidth, largest.x), juce::roundToInt (juce::jmin (defaultWidth, largest.x) * static_cast<double> (defaultHeight) / defaultWidth) };
    // Only the kept width is used here; the height is derived again from it, so the proportions
    // stay fixed whatever height was kept.
    const auto width = juce::jlimit (minWidth, juce::jmax (minWidth, largest.x), keptWidth);
    return { width, juce::roundToInt (width * static_cast<double> (defaultHeight) / defaultWidth) };
}
} // namespace veltrane::editorSize
