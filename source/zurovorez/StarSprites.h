#pragma once

#include "StarField.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The stars of a field, each pre-drawn at its exact place into a small image, so a frame draws
    a blit per star and no path. */
class StarSprites
{
public:
    /** Draws the sprites for the field as it is laid out; again only after it was laid out anew. */
    void prepare (const StarField& field);

    /** Draws the first count stars; those whose sprite lies outside clip are skipped. */
    void draw (juce::Graphics& g, const StarField& field, int count, double clock, juce::Rectangle<int> clip) const;

private:
    static constexpr int spriteSide = 7, spriteOrigin = 3;

    std::array<juce::Image, zurovorez::maxStars> sprites;
    std::array<juce::Point<int>, zurovorez::maxStars> spritePositions {};
    int preparedLayout = 0;
};
