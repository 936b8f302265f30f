#pragma once

#include "ZurovorezConstants.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The view's stars: a fixed field from a generator seeded with 12345, so it is the same on
    every frame; only their brightness twinkles. Each star is pre-drawn at its exact place into a
    small image, so a frame draws a blit per star and no path. */
class StarField
{
public:
    struct Star
    {
        float x, y; // centre in component pixels
        float size; // d: the star is a disc of diameter 2d
        float brightness; // b
        float twinkle; // s: twinkle rate factor
    };

    /** Rebuilds the table (and the sprites) for a drawing area of w x h. */
    void layOut (float w, float h);

    /** Stars shown for a core depth: integer part of 80 + 120 z, at most 200. */
    static int countFor (float coreZ) noexcept;

    /** Opacity of star i at a time: (0.5 + 0.5 sin ((1 + 3 s) t + i)) x (0.3 + 0.7 b) x 0.8. */
    static float alphaOf (const Star& star, int index, double clock) noexcept;

    /** Draws the first count stars; those whose sprite lies outside clip are skipped. */
    void draw (juce::Graphics& g, int count, double clock, juce::Rectangle<int> clip) const;

    const Star& operator[] (int index) const noexcept { return stars[(size_t) index]; }

private:
    static constexpr int spriteSide = 7, spriteOrigin = 3;

    std::array<Star, zurovorez::maxStars> stars {};
    std::array<juce::Image, zurovorez::maxStars> sprites;
    std::array<juce::Point<int>, zurovorez::maxStars> spritePositions {};
    float laidOutW = -1, laidOutH = -1;
};
