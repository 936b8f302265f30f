#pragma once

#include "RuzeNode.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// The sphere view's arithmetic, free of any window so it can be checked on its own.
namespace zurovorez
{
/** The drawing area inside the 1-pixel margin: w = max(W - 2, 0), h = max(H - 2, 0). */
struct Area
{
    float w = 0, h = 0;
    static Area of (float width, float height) noexcept;
    static Area of (juce::Rectangle<int> bounds) noexcept { return of ((float) bounds.getWidth(), (float) bounds.getHeight()); }
};

/** Centre of a sphere at (x, y): y = 1 lies 5 % below the top, y = 0 10 % above the bottom. */
juce::Point<float> centreOf (float x, float y, Area area) noexcept;

/** The sphere under a point: later spheres win, hidden ones are skipped, a sphere is hit within
    its radius + 6. -1 when none. */
int nodeAt (const std::array<RuzeNode, 7>& nodes, juce::Point<float> point, Area area) noexcept;

/** New (x, y) of a dragged sphere: the mouse movement in view units (times 0.15 when fine),
    up is larger y, each clamped to 0..1. */
juce::Point<float> dragPosition (juce::Point<float> startXY, juce::Point<float> startMouse, juce::Point<float> mouse, Area area, bool fine) noexcept;

/** Whether a drag moved far enough for a trail particle: |dx| + |dy| > 0.002 in view units. */
bool dragLeavesTrail (juce::Point<float> startMouse, juce::Point<float> mouse, Area area) noexcept;

/** Z after a wheel movement: z + deltaY x 0.15, clamped to 0..1. */
float wheelDepth (float z, float wheelDeltaY) noexcept;

/** Seconds between two shimmer emissions: 1 / (8 x (shimmer + 0.5 x core z) + 1). */
float shimmerInterval (float spaceShimmer, float coreZ) noexcept;

/** Where shimmer particles start: the sphere's place with an 8-pixel margin instead of 1. */
juce::Point<float> shimmerEmitPoint (float x, float y, float width, float height) noexcept;

/** How fast the galaxy arms turn, in radians a second: 0.1 x orbit speed (0.03 at its default). */
inline double armTurnRate (float orbitSpeed) noexcept { return 0.1 * (double) orbitSpeed; }

/** The motion wobble of sphere i on top of its parameter x; never written back. */
float wobbledX (float x, double clock, int index, float motionAmount) noexcept;

/** One tick of a sphere's fade toward 0 (hidden) or 1 (shown), 0.1 a tick, no overshoot. */
float nextFade (float fade, bool hidden) noexcept;

/** Sphere radius with depth: radius + 3 z. */
inline float depthRadius (const RuzeNode& node) noexcept { return node.radius + 3.0f * node.z; }

/** Everything a sphere draws (halo, label, depth marker), for clipping and repaint areas. */
juce::Rectangle<float> sphereBounds (const RuzeNode& node, juce::Point<float> centre) noexcept;
} // namespace zurovorez
