#pragma once

#include "RuzeNode.h"
#include "ui/Typography.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>
#include <vector>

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

/** A sphere's label box (room for "SHIMMER" in the window's bold text), centred under or over
    the sphere. */
inline constexpr float labelWidth = 72.0f, labelHeight = static_cast<float> (veltrane::typography::lineHeight);
/** The SIZE and WIDTH read-outs' boxes (caption over value) in the view's top corners, and the
    depth read-out's box beside a sphere while the wheel moves it. */
inline constexpr float readoutWidth = 56.0f, readoutHeight = static_cast<float> (veltrane::typography::lineHeight), readoutInset = 7.0f, depthReadoutWidth = 96.0f;

/** The ORBIT and MOTION knobs the editor lays over the view's bottom corners: their boxes' size
    and their distance from the view's edges. */
inline constexpr int cornerKnobWidth = 56, cornerKnobHeight = 62, cornerKnobInset = 6;

/** The largest sphere as drawn: the table's largest radius, nearest (see depthRadius). */
inline constexpr float largestSphereRadius = 18.0f;

/** Room kept free of sphere centres along the view's edges, so that every sphere with its label
    stays wholly inside the view: beside a sphere half its label's width and a little more, above
    it the SIZE and WIDTH read-outs; below it its label, all above the corner knobs' band, where a
    sphere would be hidden and could not be caught. */
inline constexpr float sideInset = 40.0f, topInset = 82.0f;
inline constexpr float bottomInset = (float) (cornerKnobInset + cornerKnobHeight) + largestSphereRadius + 2.0f + labelHeight + 1.0f;

/** Where sphere centres go: x from the left inset to the right one, y = 1 at the top inset and
    y = 0 at the bottom one (a view too small for the insets puts them in its middle). */
struct CentreSpan
{
    float left, top, width, height;
    static CentreSpan of (Area area) noexcept;
};

/** Centre of a sphere at (x, y) in the view's centre span. */
juce::Point<float> centreOf (float x, float y, Area area) noexcept;

/** The sphere under a point: later spheres win, hidden ones are skipped, a sphere is hit within
    its radius + 6. -1 when none. */
int nodeAt (const std::array<RuzeNode, 7>& nodes, juce::Point<float> point, Area area) noexcept;

/** New (x, y) of a dragged sphere: the mouse movement in units of the centre span (so the sphere
    stays under the pointer; times 0.15 when fine), up is larger y, each clamped to 0..1. */
juce::Point<float> dragPosition (juce::Point<float> startXY, juce::Point<float> startMouse, juce::Point<float> mouse, Area area, bool fine) noexcept;

/** Whether a drag moved far enough for a trail particle: |dx| + |dy| > 0.002 in view units. */
bool dragLeavesTrail (juce::Point<float> startMouse, juce::Point<float> mouse, Area area) noexcept;

/** Z after a wheel movement: z + deltaY x 0.6, clamped to 0..1 (a notch of a mouse wheel,
    0.14 or so, moves it by about a twelfth). */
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

/** Sphere radius with depth: from 0.7 of its radius far away (z 0) to 1.5 times near (z 1). */
inline float depthRadius (const RuzeNode& node) noexcept { return node.radius * (0.7f + 0.8f * node.z); }

/** Where a sphere's label goes: under the sphere, or above it where the place under it would lie
    on another visible sphere's disc (`others`: their centres and radii). Top-left corner of the
    label box. */
juce::Point<float> labelPosition (juce::Point<float> centre, float radius, const std::vector<std::pair<juce::Point<float>, float>>& others) noexcept;

/** Everything a sphere draws (halo, label, depth marker), for clipping and repaint areas. */
juce::Rectangle<float> sphereBounds (const RuzeNode& node, juce::Point<float> centre) noexcept;
} // namespace zurovorez
