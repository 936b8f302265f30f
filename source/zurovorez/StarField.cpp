/*
 * Lays out a fixed star table from a constant seed and rebuilds it only when the area changes. It
 * counts the rebuilds for sprite caches.
 */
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
    ++numLayouts;

    // Reseeding on every layout makes the same area always give the same stars.
    juce::Random random (zurovorez::starSeed);
    for (auto& star : stars)
    {
        star.x = nextDraw (random) * w + 1.0f;
        star.y = nextDraw (random) * h + 1.0f;
        star.size = 0.5f + 1.5f * nextDraw (random);
        star.brightness = nextDraw (random);
        star.twinkle = nextDraw (random);
    }
}

int StarField::countFor (float coreZ) noexcept
{
    // A depth of 0.5 gives 140 stars. The clamp keeps depths outside 0..1 within the table.
    return juce::jlimit (0, zurovorez::maxStars, (int) (80.0f + 120.0f * coreZ));
}
