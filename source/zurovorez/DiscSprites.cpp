/*
 * Pre-renders filled discs into 6 x 6 images, one for each pair of nine diameters and sixteen
 * quarter-pixel offsets. draw picks the nearest diameter and offset and blits that image at a
 * whole-pixel position. prepare must run before draw, because draw blits from the sprite array as
 * it stands.
 */
#include "DiscSprites.h"

namespace
{
// The disc's centre inside its sprite, before the quarter-pixel offset.
constexpr float spriteCentre = 2.0f;
} // namespace

void DiscSprites::prepare (juce::Colour colour)
{
    for (int d = 0; d < numDiameters; ++d)
    {
        // Diameters run from 1.0 in steps of 0.25, so index 8 gives 3.0.
        const auto diameter = minDiameter + diameterStep * (float) d;
        for (int oy = 0; oy < numOffsets; ++oy)
            for (int ox = 0; ox < numOffsets; ++ox)
            {
                juce::Image sprite (juce::Image::ARGB, side, side, true);
                juce::Graphics g (sprite);
                g.setColour (colour);
                // At the largest offset the centre is 2.75. A 3-pixel disc then spans 1.25 to
                // 4.25, still inside the 6-pixel sprite.
                const auto cx = spriteCentre + (float) ox / (float) numOffsets;
                const auto cy = spriteCentre + (float) oy / (float) numOffsets;
                g.fillEllipse (cx - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter);
                sprites[(size_t) indexOf (d, ox, oy)] = sprite;
            }
    }
    prepared = true;
}

void DiscSprites::draw (juce::Graphics& g, juce::Point<float> centre, float diameter, float opacity) const
{
    // This picks the nearest quantised diameter and clamps it to the table. A diameter of 2.1
    // gives 4.4, rounded to index 4 (2.0); a diameter of 5 clamps to index 8.
    const auto d = juce::jlimit (0, numDiameters - 1, juce::roundToInt ((diameter - minDiameter) / diameterStep));
    // Quarter-pixel grid: whole pixel and the quarter within it.
    const auto qx = juce::roundToInt (centre.x * (float) numOffsets);
    const auto qy = juce::roundToInt (centre.y * (float) numOffsets);
    // This is floor division, so negative coordinates still leave an offset of 0 to 3. For qx =
    // -3: px = -1 and ox = 1.
    const auto px = qx >= 0 ? qx / numOffsets : -((-qx + numOffsets - 1) / numOffsets);
    const auto py = qy >= 0 ? qy / numOffsets : -((-qy + numOffsets - 1) / numOffsets);
    const auto ox = qx - px * numOffsets;
    const auto oy = qy - py * numOffsets;
    g.setOpacity (juce::jlimit (0.0f, 1.0f, opacity));
    // Subtracting the sprite centre lands the disc centre at px + ox/4. For centre.x 10.6: qx =
    // 42, px = 10, ox = 2, so the sprite goes at x 8 and the disc centre at 10.5.
    g.drawImageAt (sprites[(size_t) indexOf (d, ox, oy)], px - (int) spriteCentre, py - (int) spriteCentre);
}
