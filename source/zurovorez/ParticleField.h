#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>

/** The sphere view's drifting particles, in a fixed array so that spawning and ageing never
    allocate. Above 200 particles the list is cut back to its first 175. */
class ParticleField
{
public:
    struct Particle
    {
        float x = 0, y = 0; // component pixels
        float vx = 0, vy = 0; // pixels per tick
        float life = 0; // starts at 1, 0.02 less a tick
        float size = 0; // diameter in pixels
        float alpha = 0;
    };

    static constexpr int cutAbove = 200, keepAfterCut = 175;
    // Room for a full list plus the largest burst the view spawns at once, with margin.
    static constexpr int capacity = 256;

    /** Adds count particles at a point from a freshly seeded generator: per particle four draws,
        angle, speed, size and alpha; a slight upward bias. */
    void spawn (juce::Point<float> at, int count);
    /** Same, from a given generator (tests pass a seeded one). */
    void spawn (juce::Point<float> at, int count, juce::Random& random);

    /** One tick: move, slow down, float up, age; the dead are removed in place, order kept. */
    void step() noexcept;

    int size() const noexcept { return count; }
    const Particle& operator[] (int index) const noexcept { return particles[(size_t) index]; }
    void clear() noexcept { count = 0; }

    /** Smallest box holding every particle, for the repaint area. */
    juce::Rectangle<float> bounds() const noexcept;

private:
    std::array<Particle, capacity> particles {};
    int count = 0;
};
