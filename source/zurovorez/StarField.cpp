#include "StarField.h"

namespace
{
float nextDraw (juce::Random& random) noexcept { return juce::jmin (random.nextFloat(), 0.9999999f); }
} // namespace

void StarField::layOut (float w, float h)
{
    if (juce::approximatelyEqual (w, laidOutW) && juce::approximatelyEqual (h, laidOutH))
        return;
    laidOutW = w;
    laidOutH = h;

    juce::Random random (zurovorez::starSeed);
    for (size_t i = 0; i < stars.size(); ++i)
    {
        auto& star = stars[i];
        star.x = nextDraw (random) * w + 1.0f;
        star.y = nextDraw (random) * h + 1.0f;
        star.size = 0.5f + 1.5f * nextDraw (random);
        star.brightness = nextDraw (random);
        star.twinkle = nextDraw (random);

        // White disc of diameter 2d at the star's exact sub-pixel place inside its sprite.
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

int StarField::countFor (float coreZ) noexcept
{
    return juce::jlimit (0, zurovorez::maxStars, (int) (80.0f + 120.0f * coreZ));
}

float StarField::alphaOf (const Star& star, int index, double clock) noexcept
{
    const auto wave = 0.5 + 0.5 * std::sin ((1.0 + 3.0 * (double) star.twinkle) * clock + index);
    return (float) wave * (0.3f + 0.7f * star.brightness) * 0.8f;
}

void StarField::draw (juce::Graphics& g, int count, double clock, juce::Rectangle<int> clip) const
{
    for (int i = 0; i < juce::jmin (count, zurovorez::maxStars); ++i)
    {
        const auto& at = spritePositions[(size_t) i];
        if (! clip.intersects (juce::Rectangle<int> (at.x, at.y, spriteSide, spriteSide)))
            continue;
        const auto alpha = alphaOf (stars[(size_t) i], i, clock);
        if (alpha < 1.0f / 512.0f)
            continue; // below one step of eight-bit alpha
        g.setOpacity (alpha);
        g.drawImageAt (sprites[(size_t) i], at.x, at.y);
    }
}
