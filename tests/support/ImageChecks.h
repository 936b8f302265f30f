#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

/** Pictures of components for the editor tests, and comparisons of what they show. */
namespace veltrane::test
{
inline juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** Channel-wise comparison; the rasteriser and unpremultiplying may be off by a step. */
inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2, int alphaTolerance = 2)
{
    const bool near = std::abs (actual.getRed() - expected.getRed()) <= tolerance
                      && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
                      && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
                      && std::abs (actual.getAlpha() - expected.getAlpha()) <= alphaTolerance;
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected " << expected.toDisplayString (true);
}

inline juce::Colour withAlpha (juce::Colour colour, int alpha) { return colour.withAlpha (static_cast<juce::uint8> (alpha)); }

/** Pixels in a rectangle whose colour is not exactly `colour`. */
inline int pixelsDifferingFrom (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getARGB() != colour.getARGB())
                ++count;
    return count;
}

/** Pixels that differ between two pictures of the same size (-1 for different sizes). */
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace veltrane::test
