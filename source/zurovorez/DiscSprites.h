#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Small filled discs of one colour, pre-drawn at quantised diameters and quarter-pixel offsets,
    so that many tiny moving dots cost one image blit each and no path. */
class DiscSprites
{
public:
    static constexpr float minDiameter = 1.0f, maxDiameter = 3.0f, diameterStep = 0.25f;
    static constexpr int numDiameters = 9, numOffsets = 4, side = 6;

    /** Draws the sprites once; call again only for another colour. */
    void prepare (juce::Colour colour);
    bool isPrepared() const noexcept { return prepared; }

    /** A disc of about this diameter centred on this point, at this opacity. */
    void draw (juce::Graphics& g, juce::Point<float> centre, float diameter, float opacity) const;

private:
    static int indexOf (int diameterIndex, int offsetX, int offsetY) noexcept
    {
        return (diameterIndex * numOffsets + offsetY) * numOffsets + offsetX;
    }

    std::array<juce::Image, numDiameters * numOffsets * numOffsets> sprites;
    bool prepared = false;
};
