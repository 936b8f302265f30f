/*
 * Maps the sphere view's 0..1 coordinates to pixels and back: Area strips the 1-pixel margin,
 * CentreSpan fits the insets into it, and centreOf, nodeAt and dragPosition all measure through
 * that same span, so drawing, hitting and dragging agree. The other functions are stateless rules
 * for fades, wobble, wheel depth, shimmer timing, label placement and repaint bounds.
 */
#include "ZurovorezMath.h"

namespace zurovorez
{
Area Area::of (float width, float height) noexcept
{
    // A 100 x 50 view gives 98 x 48; a side of 2 pixels or less gives 0.
    return { juce::jmax (width - 2.0f, 0.0f), juce::jmax (height - 2.0f, 0.0f) };
}

CentreSpan CentreSpan::of (Area area) noexcept
{
    const auto width = juce::jmax (area.w - 2.0f * sideInset, 0.0f);
    const auto height = juce::jmax (area.h - topInset - bottomInset, 0.0f);
    // When the insets take the whole width, e.g. w = 60 < 80, width is 0 and every x lands on the
    // middle, 1 + 30 = 31.
    const auto left = width > 0.0f ? 1.0f + sideInset : 1.0f + area.w / 2.0f;
    const auto top = height > 0.0f ? 1.0f + topInset : 1.0f + area.h / 2.0f;
    return { left, top, width, height };
}

juce::Point<float> centreOf (float x, float y, Area area) noexcept
{
    const auto span = CentreSpan::of (area);
    return { span.left + x * span.width, span.top + (1.0f - y) * span.height };
}

int nodeAt (const std::array<RuzeNode, 7>& nodes, juce::Point<float> point, Area area) noexcept
{
    // Walks backwards so the last visible sphere within reach wins; the reach uses node.radius,
    // not the depth-scaled radius.
    for (int i = (int) nodes.size() - 1; i >= 0; --i)
    {
        const auto& node = nodes[(size_t) i];
        if (node.hidden)
            continue;
        if (point.getDistanceFrom (centreOf (node.x, node.y, area)) < node.radius + 6.0f)
            return i;
    }
    return -1;
}

juce::Point<float> dragPosition (juce::Point<float> startXY, juce::Point<float> startMouse, juce::Point<float> mouse, Area area, bool fine) noexcept
{
    // A view squeezed to nothing has no distance to move in.
    const auto span = CentreSpan::of (area);
    const auto dx = span.width > 0.0f ? (mouse.x - startMouse.x) / span.width : 0.0f;
    const auto dy = span.height > 0.0f ? (mouse.y - startMouse.y) / span.height : 0.0f;
    const auto factor = fine ? 0.15f : 1.0f;
    // dy is subtracted because dragging up lowers mouse.y yet raises y. Example: span.width 200
    // and a 50-pixel move give dx 0.25, or 0.0375 when fine.
    return { juce::jlimit (0.0f, 1.0f, startXY.x + dx * factor), juce::jlimit (0.0f, 1.0f, startXY.y - dy * factor) };
}

bool dragLeavesTrail (juce::Point<float> startMouse, juce::Point<float> mouse, Area area) noexcept
{
    const auto dx = area.w > 0.0f ? (mouse.x - startMouse.x) / area.w : 0.0f;
    const auto dy = area.h > 0.0f ? (mouse.y - startMouse.y) / area.h : 0.0f;
    return std::abs (dx) + std::abs (dy) > 0.002f;
}

float wheelDepth (float z, float wheelDeltaY) noexcept
{
    return juce::jlimit (0.0f, 1.0f, z + wheelDeltaY * 0.6f);
}

float shimmerInterval (float spaceShimmer, float coreZ) noexcept
{
    // Both inputs at 0 give 1 s between emissions; shimmer 1 with core z 1 gives 1/13, about 0.077
    // s.
    return 1.0f / (8.0f * (spaceShimmer + 0.5f * coreZ) + 1.0f);
}

juce::Point<float> shimmerEmitPoint (float x, float y, float width, float height) noexcept
{
    // y = 1 maps to 5% down the inner height and y = 0 to 90%.
    return { 8.0f + x * (width - 16.0f), 8.0f + (0.05f + 0.85f * (1.0f - y)) * (height - 16.0f) };
}

float wobbledX (float x, double clock, int index, float motionAmount) noexcept
{
    const auto offset = (float) std::sin (0.5 * clock + 0.7 * index) * motionAmount * 0.05f;
    return juce::jlimit (0.0f, 1.0f, x + offset);
}

float nextFade (float fade, bool hidden) noexcept
{
    // Ten ticks take a fade fully from 0 to 1 or back.
    return hidden ? juce::jmax (fade - 0.1f, 0.0f) : juce::jmin (fade + 0.1f, 1.0f);
}

juce::Point<float> labelPosition (juce::Point<float> centre, float radius, const std::vector<std::pair<juce::Point<float>, float>>& others) noexcept
{
    const juce::Point<float> below { centre.x - 0.5f * labelWidth, centre.y + radius + 2.0f };
    const auto lands = [&others] (juce::Rectangle<float> box)
    {
        for (const auto& [c, r] : others)
        {
            // The disc reaches the box where its centre lies within r of the box.
            const auto dx = juce::jmax (box.getX() - c.x, 0.0f, c.x - box.getRight());
            const auto dy = juce::jmax (box.getY() - c.y, 0.0f, c.y - box.getBottom());
            if (dx * dx + dy * dy < r * r)
                return true;
        }
        return false;
    };
    if (! lands ({ below.x, below.y, labelWidth, labelHeight }))
        return below;
    // The place above is not tested; it is used whenever the one below touches any disc.
    return { below.x, centre.y - radius - 2.0f - labelHeight };
}

juce::Rectangle<float> sphereBounds (const RuzeNode& node, juce::Point<float> centre) noexcept
{
    const auto r = depthRadius (node);
    const auto halo = r * (1.5f + 2.0f * juce::jmax (node.glow, 0.0f));
    // Example: radius 10, z 0.5 and glow 0 give r = 11 and halo 16.5, so left = max(16.5, 36, 16)
    // + 1 = 37.
    const auto left = juce::jmax (halo, 0.5f * labelWidth, r + 5.0f) + 1.0f;
    const auto top = juce::jmax (halo, r + 2.0f + labelHeight) + 1.0f; // a label may go above
    const auto bottom = juce::jmax (halo, r + 2.0f + labelHeight, r + 17.0f) + 1.0f;
    return { centre.x - left, centre.y - top, 2.0f * left, top + bottom };
}
} // namespace zurovorez
