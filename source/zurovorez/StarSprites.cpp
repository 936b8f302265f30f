/*
 * Caches one 7 x 7 image per star, tied to the field's layout counter. Each frame, it blits the
 * stars that are inside the clip and bright enough, at their twinkle opacity.
 */
#include "StarSprites.h"

void StarSprites::prepare (const StarField& field)
{
    // Both counters start at 0, so preparing a field that was never laid out draws nothing until
    // its first layOut.
    if (field.getNumLayouts() == preparedLayout)
        return;
    preparedLayout = field.getNumLayouts();

    for (size_t i = 0; i < sprites.size(); ++i)
    {
        // White disc of diameter 2d at the star's exact sub-pixel place inside its sprite.
        const auto& star = field[(int) i];
        // The sprite's corner is the star's whole pixel minus 3. A star at x 10.4 gets a sprite at
        // 7, with the disc centred at 3.4 inside it. The largest disc, 4 wide, then spans 1.4 to
        // 5.4.
        const auto left = (int) std::floor (star.x) - spriteOrigin;
        const auto top = (int) std::floor (star.y) - spriteOrigin;
        juce::Image sprite (juce::Image::ARGB, spriteSide, spriteSide, true);
        juce::Graphics g (sprite);
        g.setColour (zurovorez::starlight);
        g.fillEllipse (star.x - (float) left - star.size, star.y - (float) top - star.size, 2.0f * star.size, 2.0f * star.size);
        sprites[i] = sprite;
        spritePositions[i] = { left, top };
    }
}

void StarSprites::draw (juce::Graphics& g, const StarField& field, int count, double clock, juce::Rectangle<int> clip) const
{
    for (int i = 0; i < juce::jmin (count, zurovorez::maxStars); ++i)
    {
        const auto& at = spritePositions[(size_t) i];
        if (! clip.intersects (juce::Rectangle<int> (at.x, at.y, spriteSide, spriteSide)))
            continue;
        const auto alpha = StarField::alphaOf (field[i], i, clock);
        // 1/512 is half of one 8-bit alpha step. A fainter star would round to nothing.
        if (alpha < 1.0f / 512.0f)
            continue; // below one step of eight-bit alpha
        g.setOpacity (alpha);
        g.drawImageAt (sprites[(size_t) i], at.x, at.y);
    }
}
