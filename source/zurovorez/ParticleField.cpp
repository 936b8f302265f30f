/*
 * Keeps particles in a fixed array with a live count. spawn appends bursts with random direction,
 * speed, size and alpha. step moves and ages them and compacts the survivors to the front. bounds
 * measures the area they cover. The cut in spawn and the compaction in step only ever lower the
 * count, and appends stop at capacity.
 */
#include "ParticleField.h"

namespace
{
// Capping the draw just below 1 keeps every mapped range half-open; for example, the angle stays
// under two pi.
float nextDraw (juce::Random& random) noexcept { return juce::jmin (random.nextFloat(), 0.9999999f); }
} // namespace

void ParticleField::spawn (juce::Point<float> at, int numToAdd)
{
    juce::Random random; // seeded anew on every call
    spawn (at, numToAdd, random);
}

void ParticleField::spawn (juce::Point<float> at, int numToAdd, juce::Random& random)
{
    for (int n = 0; n < numToAdd; ++n)
    {
        // All four draws are taken before the capacity check, so a dropped particle still uses up
        // its draws. A seeded generator therefore gives the same sequence whatever the array
        // holds.
        const auto angle = juce::MathConstants<float>::twoPi * nextDraw (random);
        const auto speed = 0.3f + 1.5f * nextDraw (random);
        const auto diameter = 1.0f + 2.0f * nextDraw (random);
        const auto alpha = 0.5f + 0.5f * nextDraw (random);

        // A burst larger than the spare room keeps only what fits; the cut below follows anyway.
        if (count == capacity)
            continue;
        // The -0.5 biases vertical speed upward, since y grows downward. vy ranges over roughly
        // -2.3 to 1.3.
        particles[(size_t) count++] = { at.x, at.y, speed * std::cos (angle), speed * std::sin (angle) - 0.5f, 1.0f, diameter, alpha };
    }

    // The cut keeps the first, oldest entries. A burst that brings the count to 210 leaves 175.
    if (count > cutAbove)
        count = keepAfterCut;
}

void ParticleField::step() noexcept
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        auto p = particles[(size_t) i];
        p.x += p.vx;
        p.y += p.vy;
        p.vx *= 0.97f;
        // Subtracting 0.03 each tick accelerates particles toward smaller y, so they float up.
        p.vy = p.vy * 0.97f - 0.03f;
        p.life -= 0.02f;
        // From the first tick on, alpha follows life and replaces the spawned value: 0.98 life
        // gives 0.784 alpha.
        p.alpha = p.life * 0.8f;
        // Fifty steps of 0.02 leave a rounding rest of about 1e-8, not 0: count that as dead too.
        if (p.life > 1.0e-4f)
            particles[(size_t) kept++] = p;
    }
    count = kept;
}

juce::Rectangle<float> ParticleField::bounds() const noexcept
{
    if (count == 0)
        return {};
    auto left = particles[0].x, right = left, top = particles[0].y, bottom = top;
    auto largest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const auto& p = particles[(size_t) i];
        left = juce::jmin (left, p.x);
        right = juce::jmax (right, p.x);
        top = juce::jmin (top, p.y);
        bottom = juce::jmax (bottom, p.y);
        largest = juce::jmax (largest, p.size);
    }
    // The margin is half the largest diameter plus 2 pixels. A single particle of size 3 gives a 7
    // x 7 box around its point.
    return juce::Rectangle<float> (left, top, right - left, bottom - top).expanded (largest * 0.5f + 2.0f);
}
