/*
 * Caches the slow backdrop in two images at physical resolution. nebulaStage holds the space
 * gradient and nebulae; image is a copy of it with the arms and floor drawn on top. isCurrentFor
 * lets the caller skip render while both stages are within their time, angle and coordinate
 * tolerances. render redraws the nebula stage only when its own check fails, and draw scales the
 * image back to component size. paintLayers draws the same layers unscaled without touching the
 * cache.
 */
#include "ZurovorezBackdrop.h"

#include "ZurovorezConstants.h"
#include "ui/ThemeManager.h"

namespace
{
// The tolerance lets float coordinates that round-trip through parameters count as unchanged.
bool near (float a, float b) noexcept { return std::abs (a - b) < 1.0e-4f; }
} // namespace

bool ZurovorezBackdrop::nebulaeCurrentFor (const Inputs& in) const noexcept
{
    // Reset on resize, numNebulaRenders of 0 forces a fresh stage. Requiring clock >= the stored
    // clock makes a clock that went backwards count as stale. Drawn at 3.0, the stage is current
    // until just before 5.0.
    return numNebulaRenders > 0 && in.width == nebulaeFor.width && in.height == nebulaeFor.height && near (in.scale, nebulaeFor.scale)
           && near (in.coreY, nebulaeFor.coreY) && in.clock >= nebulaeFor.clock && in.clock - nebulaeFor.clock < nebulaRefreshSeconds;
}

bool ZurovorezBackdrop::isCurrentFor (const Inputs& in) const noexcept
{
    // coreY is checked again here because the floor depends on it too. coreX and coreZ only affect
    // the arms. An arm turn of 0.01 radians since the last render forces a redraw, whatever the
    // time.
    return rendered && nebulaeCurrentFor (in) && near (in.coreX, renderedFor.coreX) && near (in.coreY, renderedFor.coreY)
           && near (in.coreZ, renderedFor.coreZ) && in.clock >= renderedFor.clock && in.clock - renderedFor.clock < armRefreshSeconds
           && std::abs (in.armAngle - renderedFor.armAngle) < armRefreshRadians;
}

void ZurovorezBackdrop::render (const Inputs& in)
{
    // The size is in physical pixels, at least 1. For example, 300 wide at scale 1.5 gives 450.
    const auto pw = juce::jmax (1, juce::roundToInt ((float) in.width * in.scale));
    const auto ph = juce::jmax (1, juce::roundToInt ((float) in.height * in.scale));
    if (image.getWidth() != pw || image.getHeight() != ph)
    {
        // Neither image is cleared. The stage is filled edge to edge by fillAll, and image is
        // fully overwritten by the stage copy.
        image = juce::Image (juce::Image::RGB, pw, ph, false);
        nebulaStage = juce::Image (juce::Image::RGB, pw, ph, false);
        // Fresh images hold nothing, so the nebula stage must be redrawn before it is copied.
        numNebulaRenders = 0;
    }

    if (! nebulaeCurrentFor (in))
    {
        juce::Graphics g (nebulaStage);
        g.addTransform (juce::AffineTransform::scale (in.scale));
        paintSpaceAndNebulae (g, in);
        nebulaeFor = in;
        ++numNebulaRenders;
    }

    {
        juce::Graphics g (image);
        // The copy is made before the scale transform, because the stage is already in physical
        // pixels.
        g.drawImageAt (nebulaStage, 0, 0);
        g.addTransform (juce::AffineTransform::scale (in.scale));
        paintArmsAndFloor (g, in);
    }
    renderedFor = in;
    rendered = true;
    ++numRenders;
}

void ZurovorezBackdrop::draw (juce::Graphics& g) const
{
    if (! rendered)
        return;
    // Scale 1 blits directly; any other scale shrinks the image by 1/scale back to component
    // pixels.
    if (juce::approximatelyEqual (renderedFor.scale, 1.0f))
        g.drawImageAt (image, 0, 0);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / renderedFor.scale));
}

void ZurovorezBackdrop::paintLayers (juce::Graphics& g, const Inputs& in)
{
    paintSpaceAndNebulae (g, in);
    paintArmsAndFloor (g, in);
}

void ZurovorezBackdrop::paintSpaceAndNebulae (juce::Graphics& g, const Inputs& in)
{
    // The frame is inset one pixel on each side, spanning 1 to w + 1.
    const auto w = juce::jmax ((float) in.width - 2.0f, 0.0f);
    const auto h = juce::jmax ((float) in.height - 2.0f, 0.0f);
    // Outside the rounded frame: the view clips it away when it draws the image.
    g.fillAll (zurovorez::spaceEdge);
    if (w <= 0.0f || h <= 0.0f)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    clipShape.clear();
    clipShape.addRoundedRectangle (1.0f, 1.0f, w, h, 10.0f);
    // Each stage clips to the same rounded frame, because the arms are drawn through a separate
    // Graphics context.
    g.reduceClipRegion (clipShape);
    paintSpace (g, w, h);
    paintNebulae (g, w, h, in.clock, in.coreY);
}

void ZurovorezBackdrop::paintArmsAndFloor (juce::Graphics& g, const Inputs& in)
{
    const auto w = juce::jmax ((float) in.width - 2.0f, 0.0f);
    const auto h = juce::jmax ((float) in.height - 2.0f, 0.0f);
    if (w <= 0.0f || h <= 0.0f)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    clipShape.clear();
    clipShape.addRoundedRectangle (1.0f, 1.0f, w, h, 10.0f);
    g.reduceClipRegion (clipShape);
    paintArms (g, w, h, in.armAngle, in.coreX, in.coreZ);
    paintFloor (g, w, h, in.coreY);
}

void ZurovorezBackdrop::paintSpace (juce::Graphics& g, float w, float h) const
{
    juce::ColourGradient gradient (zurovorez::spaceCentre, w * 0.5f + 1.0f, h * 0.5f + 1.0f, zurovorez::spaceEdge, 1.0f, 1.0f, true);
    gradient.addColour (0.4, zurovorez::spaceMiddle);
    g.setGradientFill (gradient);
    g.fillRect (juce::Rectangle<float> (1.0f, 1.0f, w, h));
}

void ZurovorezBackdrop::paintNebulae (juce::Graphics& g, float w, float h, double clock, float coreY)
{
    for (size_t i = 0; i < zurovorez::nebulae.size(); ++i)
    {
        const auto& nebula = zurovorez::nebulae[i];
        // t advances 0.08 radians a second. With a 15-pixel sine amplitude, that caps drift at 1.2
        // pixels a second. The 1.05 per index keeps the nebulae out of step.
        const auto t = 0.08 * clock + 1.05 * (double) i;
        const auto cx = 1.0f + nebula.k2 * w + 15.0f * (float) std::sin (t);
        const auto cy = 1.0f + nebula.k3 * h + 10.0f * (float) std::cos (0.7 * t);
        // At coreY 0.5 the radius is 70 + 120 k1. The gradient fades to clear at that radius, so
        // the ellipse edge is invisible.
        const auto radius = 40.0f + 60.0f * coreY + 120.0f * nebula.k1;
        g.setGradientFill (juce::ColourGradient (juce::Colour (nebula.argb), cx, cy, zurovorez::clear, cx + radius, cy, true));
        scratch.clear();
        scratch.addEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
        g.fillPath (scratch);
    }
}

void ZurovorezBackdrop::paintArms (juce::Graphics& g, float w, float h, double armAngle, float coreX, float coreZ)
{
    // The centre moves against coreX by up to 5% of the width: coreX 0 shifts it right by 0.05 w.
    const auto cx = w * 0.5f + 1.0f + 0.1f * w * (0.5f - coreX);
    const auto cy = h * 0.5f + 1.0f;
    const auto extent = 0.4f * juce::jmin (w, h);
    const auto fiveTurns = 5.0f * juce::MathConstants<float>::pi;
    const juce::PathStrokeType strokeType (1.5f + 1.5f * coreZ);
    g.setGradientFill (juce::ColourGradient (zurovorez::galaxyArm, cx, cy, zurovorez::clear, cx + extent, cy, true));

    for (int arm = 0; arm < 2; ++arm)
    {
        scratch.clear();
        // theta from 0.05 to 5 pi in steps of 0.05, counted in whole steps so no point is lost.
        const auto numPoints = (int) std::floor (fiveTurns / 0.05f + 1.0e-3f);
        for (int k = 1; k <= numPoints; ++k)
        {
            const auto theta = 0.05f * (float) k;
            // The second arm is the first rotated by half a turn.
            const auto a = armAngle + (double) theta + (arm == 1 ? juce::MathConstants<double>::pi : 0.0);
            // The radius grows linearly to extent at theta = 5 pi. Halving the y term flattens the
            // spiral into a tilted ellipse.
            const auto rho = theta / fiveTurns * extent;
            const juce::Point<float> p (cx + rho * (float) std::cos (a), cy + 0.5f * rho * (float) std::sin (a));
            if (k == 1)
                scratch.startNewSubPath (p);
            else
                scratch.lineTo (p);
        }
        // The stroke is turned into a filled outline in a reused path, so the radial gradient
        // colours it.
        strokeType.createStrokedPath (stroke, scratch);
        g.fillPath (stroke);
    }
}

void ZurovorezBackdrop::paintFloor (juce::Graphics& g, float w, float h, float coreY) const
{
    const auto accent = ThemeManager::darkColors().accent;
    // The horizon sits between 35% and 50% of the height as coreY goes from 0 to 1.
    const auto horizon = 1.0f + (0.35f + 0.15f * coreY) * h;
    const auto midX = w * 0.5f + 1.0f;
    const auto bottom = h + 1.0f;
    for (int k = 1; k <= 6; ++k)
    {
        // There are six lines, at sevenths of the way from the horizon to the bottom, each
        // widening with its distance: k = 1 is one seventh of the full width.
        const auto share = (float) k / 7.0f;
        const auto y = horizon + share * (bottom - horizon);
        const auto halfWidth = share * w * 0.5f;
        g.setColour (accent.withAlpha (zurovorez::floorLineAlphas[(size_t) k - 1]));
        g.drawLine (midX - halfWidth, y, midX + halfWidth, y, 0.5f);
    }
    for (int j = 0; j <= 8; ++j)
    {
        g.setColour (accent.withAlpha (zurovorez::floorRayAlphas[(size_t) j]));
        // Nine rays fan from the horizon's middle to evenly spaced points along the bottom, from x
        // 1 (j = 0) to w + 1 (j = 8).
        g.drawLine (midX, horizon, 1.0f + (float) j * w / 8.0f, bottom, 0.5f);
    }
}
