#pragma once

#include "ZurovorezConstants.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The view's stars: a fixed field from a generator seeded with 12345, so it is the same on
    every frame; only their brightness twinkles (StarSprites draws them). */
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

    /** Rebuilds the table for a drawing area of w x h; nothing changes for the same area. */
    void layOut (float w, float h);
    /** How often the table was built, so that drawings made from it know when to follow. */
    int getNumLayouts() const noexcept { return numLayouts; }

    /** Stars shown for a core depth: integer part of 80 + 120 z, at most 200. */
    static int countFor (float coreZ) noexcept;

    /** Opacity of star i at a time: (0.5 + 0.5 sin ((1 + 3 s) t + i)) x (0.3 + 0.7 b) x 0.8.
        Inline: the sprites ask for it for every star on every frame. */
    static float alphaOf (const Star& star, int index, double clock) noexcept
    {
        const auto wave = 0.5 + 0.5 * std::sin ((1.0 + 3.0 * (double) star.twinkle) * clock + index);
        return (float) wave * (0.3f + 0.7f * star.brightness) * 0.8f;
    }

    const Star& operator[] (int index) const noexcept { return stars[(size_t) index]; }

private:
    std::array<Star, zurovorez::maxStars> stars {};
    float laidOutW = -1, laidOutH = -1;
    int numLayouts = 0;
};
