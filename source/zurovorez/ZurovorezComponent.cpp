/*
 * Drives and paints the sphere view. A timer steps the scene from the binding's parameter reading
 * and repaints, and it stretches its own interval while the view is at rest. resized() turns the
 * scene area into a rounded clip split into a plain rectangular middle and four corner squares.
 * paintScene() blits the cached backdrop through those clips, then draws stars, particles, echoes,
 * spheres, frame and read-outs on top. It runs both for the opaque interior child and for the
 * view's own paint. Mouse handlers note activity and forward to the binding, which owns the
 * parameter gestures; the view itself only opens the menu, sets the depth read-out and repaints.
 */
#include "ZurovorezComponent.h"

#include "ui/ThemeManager.h"
#include "ui/Typography.h"

namespace
{
// Text is laid out once into a glyph arrangement at the origin, so each draw only translates it
// and never lays it out again; the true flag curtails an overlong line with an ellipsis inside
// width.
void layOutText (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& text, float width, float height, juce::Justification justification)
{
    // As Graphics::drawText lays out one line in a box whose corner is the origin.
    glyphs.clear();
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, width, true);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), 0.0f, 0.0f, width, height, justification);
}

// Keeps the fractional part in [0, 1) because it uses floor: 2.7 gives 0.7 and -0.25 gives 0.75.
float fractionOf (double v) noexcept { return (float) (v - std::floor (v)); }
} // namespace

ZurovorezComponent::ZurovorezComponent (juce::AudioProcessorValueTreeState& parameters)
    : binding (parameters, scene)
{
    // Labels never change, so they are laid out once here; labels[i] pairs with scene node i for
    // each of the numNodes spheres.
    const auto labelFont = veltrane::typography::strong();
    for (size_t i = 0; i < labels.size(); ++i)
        layOutText (labels[i], labelFont, scene.getNodes()[i].label, zurovorez::labelWidth, zurovorez::labelHeight, juce::Justification::centred);

    const auto readoutFont = veltrane::typography::strong();
    // The captions are fixed, while the percentages beneath them are laid out in updateReadout
    // only when their rounded value changes.
    layOutText (sizeCaption, readoutFont, "SIZE", zurovorez::readoutWidth, zurovorez::readoutHeight, juce::Justification::centredLeft);
    layOutText (widthCaption, readoutFont, "WIDTH", zurovorez::readoutWidth, zurovorez::readoutHeight, juce::Justification::centredRight);

    // paintSphere() refills this vector for every sphere on every frame; reserving room for all
    // spheres here keeps painting from allocating.
    otherDiscs.reserve (zurovorez::numNodes);

    // The interior is a member, so it cannot outlive the `this` it captures.
    interior.paintScene = [this] (juce::Graphics& g)
    { paintScene (g); };
    addAndMakeVisible (interior);

    // Starts at one scene step per frame; timerCallback() lengthens the interval once the view is
    // at rest.
    startTimer (zurovorez::timerIntervalMs);
}

// Stops the timer before the members go, so no step runs on a view being torn down.
ZurovorezComponent::~ZurovorezComponent() { stopTimer(); }

void ZurovorezComponent::tick()
{
    // The parameters are read on every step, so presets and automation move the spheres without
    // any mouse input.
    scene.tick (binding.read());
    repaint();
}

int ZurovorezComponent::ticksPerFrame (juce::uint32 now) const noexcept
{
    // The unsigned subtraction stays correct across a counter wrap. A drag under way keeps the
    // full rate even when the mouse is held still.
    const auto touched = now - lastActivity < restAfterMs || binding.getDraggedIndex() >= 0;
    return touched || scene.hasSignal() ? 1 : restFrameTicks;
}

void ZurovorezComponent::noteActivity() noexcept
{
    lastActivity = juce::Time::getMillisecondCounter();
    // Only leaving rest restarts the timer. startTimer resets the countdown, so calling it on
    // every mouse move faster than 33 ms would keep pushing the next step back.
    if (framesTicks != 1)
    {
        framesTicks = 1;
        startTimer (zurovorez::timerIntervalMs);
    }
}

void ZurovorezComponent::timerCallback()
{
    // The scene steps as often as the time that passed holds 33 ms steps; one paint follows.
    for (int i = 1; i < framesTicks; ++i)
        scene.tick (binding.read());
    // With framesTicks at 3, the loop steps twice and tick() steps once more and paints, so one 99
    // ms interval holds three 33 ms steps.
    tick();

    // The rate is chosen after stepping, and the timer is restarted only when it changes, for
    // example to 33 × 3 = 99 ms.
    if (const auto wanted = ticksPerFrame (juce::Time::getMillisecondCounter()); wanted != framesTicks)
    {
        framesTicks = wanted;
        startTimer (zurovorez::timerIntervalMs * framesTicks);
    }
}

//==============================================================================
void ZurovorezComponent::resized()
{
    // The size must reach the scene before the stars are prepared and the area is read, since both
    // depend on it.
    scene.setSize (getWidth(), getHeight());
    starSprites.prepare (scene.getStars());
    const auto a = scene.area();
    clipShape.clear();
    frameStroke.clear();
    squareInside.clear();
    cornerSquares.clear();
    // For a zero-sized area every clip stays empty and the interior gets empty bounds;
    // paintScene() returns early in that case.
    if (a.w > 0.0f && a.h > 0.0f)
    {
        clipShape.addRoundedRectangle (1.0f, 1.0f, a.w, a.h, 10.0f);
        juce::PathStrokeType (1.5f).createStrokedPath (frameStroke, clipShape);

        // For a 300×200 area, squareInside becomes the crossing rectangles {1,11,300,180} and
        // {11,1,280,200}, and cornerSquares becomes the whole rectangle minus them: four 10×10
        // squares. When w or h is at most 20, squareInside stays empty and the whole area goes
        // through the rounded clip.
        const auto w = (int) a.w, h = (int) a.h, corner = 10;
        cornerSquares.add ({ 1, 1, w, h });
        if (w > 2 * corner && h > 2 * corner)
        {
            squareInside.add ({ 1, 1 + corner, w, h - 2 * corner });
            squareInside.add ({ 1 + corner, 1, w - 2 * corner, h });
            cornerSquares.subtract (squareInside);
        }
    }
    // The opaque middle: between the corner rows, full width, never past a rounded corner.
    interior.setBounds (squareInside.isEmpty() ? juce::Rectangle<int>() : juce::Rectangle<int> (1, 11, (int) a.w, (int) a.h - 20));
}

void ZurovorezComponent::paint (juce::Graphics& g) { paintScene (g); }

void ZurovorezComponent::paintScene (juce::Graphics& g)
{
    const auto a = scene.area();
    if (a.w <= 0.0f || a.h <= 0.0f)
        return;

    const auto space = binding.readSpace();
    const auto clock = scene.getClock();
    ZurovorezBackdrop::Inputs inputs;
    inputs.width = getWidth();
    inputs.height = getHeight();
    // The backdrop image is rendered at the physical pixel scale, floored at 0.25.
    inputs.scale = juce::jmax (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
    inputs.coreX = space.coreX;
    inputs.coreY = space.coreY;
    inputs.coreZ = space.coreZ;
    inputs.clock = clock;
    inputs.armAngle = scene.getArmAngle();
    // The slow layers are rendered again only when isCurrentFor rejects these inputs;
    // getNumBackdropRenders() counts each render.
    if (! backdrop.isCurrentFor (inputs))
        backdrop.render (inputs);

    if (! squareInside.isEmpty())
    {
        juce::Graphics::ScopedSaveState inside (g);
        // A false return means nothing of the middle lies in the current clip, so the blit is
        // skipped.
        if (g.reduceClipRegion (squareInside))
            backdrop.draw (g);
    }
    {
        juce::Graphics::ScopedSaveState corners (g);
        // The costly path clip is applied only after narrowing to the small corner squares.
        if (g.reduceClipRegion (cornerSquares) && g.reduceClipRegion (clipShape))
            backdrop.draw (g);
    }

    // This saved state covers everything drawn below and is restored on return.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (clipShape);
    // Called for the middle and for the two corner strips: what lies elsewhere is skipped.
    const auto clip = g.getClipBounds();
    // The number of stars drawn follows coreZ.
    starSprites.draw (g, scene.getStars(), StarField::countFor (inputs.coreZ), clock, clip);
    paintParticles (g, clip);
    paintEchoes (g, clip, space.delayFeedback);
    for (int i = 0; i < zurovorez::numNodes; ++i)
        paintSphere (g, i, clip);
    paintFrameAndReadouts (g, space);
}

void ZurovorezComponent::paintParticles (juce::Graphics& g, juce::Rectangle<int> clip)
{
    const auto& particles = scene.getParticles();
    if (particles.size() == 0 || ! clip.toFloat().intersects (particles.bounds()))
        return;
    // Sprites are prepared lazily, the first time any particle is in view.
    if (! particleSprites.isPrepared())
        particleSprites.prepare (ThemeManager::darkColors().accentCyan);
    for (int i = 0; i < particles.size(); ++i)
    {
        const auto& p = particles[i];
        particleSprites.draw (g, { p.x, p.y }, p.size, p.alpha);
    }
}

void ZurovorezComponent::paintEchoes (juce::Graphics& g, juce::Rectangle<int> clip, float feedback)
{
    const auto& delay = scene.getNodes()[zurovorez::delayNode];
    // Echoes are skipped at low feedback, or when the delay sphere is hidden or nearly faded out.
    if (feedback < 0.1f || delay.hidden || delay.fade < 0.05f)
        return;

    const auto centre = scene.centreOf (zurovorez::delayNode);
    // reach is the largest ring radius plus one pixel for the stroke. At feedback 0.5 that is a 41
    // px half-width and a 24.6 px half-height.
    const auto reach = 80.0f * feedback + 1.0f;
    if (! clip.toFloat().intersects (juce::Rectangle<float> (centre.x - reach, centre.y - 0.6f * reach, 2.0f * reach, 1.2f * reach)))
        return;
    // Three rings, a third of a cycle apart, cycle faster as feedback rises. With p0 = 0.8 the
    // phases are 0.8, 0.13 and 0.46.
    const auto p0 = fractionOf (2.0 * scene.getClock() * (double) feedback);
    const float phases[] = { p0, fractionOf ((double) p0 + 0.33), fractionOf ((double) p0 + 0.66) };
    const juce::PathStrokeType line (1.0f);
    for (const auto p : phases)
    {
        // A ring grows with its phase while its alpha falls with (1 - p); the ring at phase 0 has
        // no radius and is skipped.
        const auto radius = 80.0f * feedback * p;
        if (radius <= 0.0f)
            continue;
        scratch.clear();
        scratch.addEllipse (centre.x - radius, centre.y - 0.6f * radius, 2.0f * radius, 1.2f * radius);
        line.createStrokedPath (scratchStroke, scratch);
        // At p = 0.5, feedback 0.5 and fade 1, alpha is 0.5 × 0.5 × 0.5 × 1 = 0.125.
        g.setColour (delay.colour.withAlpha (juce::jlimit (0.0f, 1.0f, (1.0f - p) * feedback * 0.5f * delay.fade)));
        g.fillPath (scratchStroke);
    }
}

void ZurovorezComponent::paintSphere (juce::Graphics& g, int index, juce::Rectangle<int> clip)
{
    const auto& node = scene.getNodes()[(size_t) index];
    if (node.fade <= 0.01f)
        return;
    const auto centre = scene.centreOf (index);
    if (! clip.toFloat().intersects (zurovorez::sphereBounds (node, centre)))
        return;

    // A fully faded-in muted sphere draws at 0.35 opacity.
    const auto opacity = node.fade * (node.muted ? zurovorez::mutedOpacity : 1.0f);
    const auto r = zurovorez::depthRadius (node);
    const auto colour = node.colour;

    // A layer only while the sphere is see-through, and only as large as the sphere.
    const auto layered = opacity < 0.999f;
    // The layer composites the see-through sphere as one image, so its halo, body and label do not
    // show through each other. Clipping the layer to the sphere's bounds keeps it small.
    if (layered)
    {
        g.saveState();
        g.reduceClipRegion (zurovorez::sphereBounds (node, centre).getSmallestIntegerContainer());
        g.beginTransparencyLayer (opacity);
    }

    // Both helpers reuse the scratch paths, so drawing circles does not allocate per frame.
    auto fillCircle = [&] (juce::Point<float> c, float radius)
    {
        scratch.clear();
        scratch.addEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
        g.fillPath (scratch);
    };
    auto strokeCircle = [&] (juce::Point<float> c, float radius, float thickness)
    {
        scratch.clear();
        scratch.addEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
        juce::PathStrokeType (thickness).createStrokedPath (scratchStroke, scratch);
        g.fillPath (scratchStroke);
    };

    // Halo
    const auto haloRadius = r * (1.5f + 2.0f * node.glow);
    const auto haloAlpha = juce::jlimit (0.0f, 1.0f, 0.25f + 0.5f * node.glow);
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (haloAlpha), centre, colour.withAlpha (0.0f), centre.translated (haloRadius, 0.0f), true));
    fillCircle (centre, haloRadius);

    if (node.selected)
    {
        g.setColour (zurovorez::selectionRing);
        strokeCircle (centre, r + 3.0f, 1.5f);
    }

    // Body, lit from the upper left
    const auto offset = juce::Point<float> (0.3f * r, 0.3f * r);
    // The bright end sits up and left of centre and the dark end down and right, which gives the
    // upper-left lighting.
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.3f), centre - offset, colour.darker (0.4f), centre + offset, true));
    fillCircle (centre, r);

    g.setColour (colour.brighter (0.6f).withAlpha ((juce::uint8) 0x99));
    strokeCircle (centre, r - 0.5f, 1.0f);

    g.setColour (zurovorez::sphereHighlight);
    fillCircle (centre - juce::Point<float> (0.4f * r, 0.4f * r), 0.25f * r);

    // Only visible spheres other than this one are passed, so labelPosition can keep the label off
    // them.
    otherDiscs.clear();
    for (int j = 0; j < zurovorez::numNodes; ++j)
        if (j != index && ! scene.getNodes()[(size_t) j].hidden)
            otherDiscs.emplace_back (scene.centreOf (j), zurovorez::depthRadius (scene.getNodes()[(size_t) j]));
    const auto labelAt = zurovorez::labelPosition (centre, r, otherDiscs);
    g.setColour (zurovorez::sphereLabel);
    labels[(size_t) index].draw (g, juce::AffineTransform::translation (labelAt.x, labelAt.y));

    g.setColour (colour.withAlpha ((juce::uint8) 0xB2));
    // A small depth dot 15 px below the sphere slides with z, from -0.7r at z = 0 to +0.7r at z =
    // 1.
    fillCircle ({ centre.x + r * (1.4f * node.z - 0.7f), centre.y + r + 15.0f }, 2.0f);

    // Closes the layer and restores the state opened above, keeping the pairs balanced.
    if (layered)
    {
        g.endTransparencyLayer();
        g.restoreState();
    }
}

void ZurovorezComponent::updateReadout (juce::GlyphArrangement& glyphs, int& shownValue, float value, bool rightAligned)
{
    // shownSize and shownWidth start at -1, so the first value from 0 to 1 always gets laid out.
    const auto percent = juce::roundToInt (value * 100.0f);
    if (percent == shownValue)
        return;
    shownValue = percent;
    layOutText (glyphs, veltrane::typography::strong(), juce::String (percent) + "%", zurovorez::readoutWidth, zurovorez::readoutHeight, rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft);
}

void ZurovorezComponent::paintFrameAndReadouts (juce::Graphics& g, const ZurovorezScene::SpaceReading& space)
{
    const auto& palette = ThemeManager::darkColors();
    g.setColour (palette.outline.withAlpha ((juce::uint8) 0xCC));
    g.fillPath (frameStroke);

    // SIZE shows coreY and WIDTH shows coreX, as whole percentages.
    updateReadout (sizeValue, shownSize, space.coreY, false);
    updateReadout (widthValue, shownWidth, space.coreX, true);
    using zurovorez::readoutInset;
    // The right column is inset from the right edge by the same readoutInset as the left one;
    // values sit one row below their captions.
    const auto right = (float) getWidth() - readoutInset - zurovorez::readoutWidth;
    const auto valueY = readoutInset + zurovorez::readoutHeight;

    g.setColour (palette.textDim);
    sizeCaption.draw (g, juce::AffineTransform::translation (readoutInset, readoutInset));
    widthCaption.draw (g, juce::AffineTransform::translation (right, readoutInset));
    g.setColour (palette.text);
    sizeValue.draw (g, juce::AffineTransform::translation (readoutInset, valueY));
    widthValue.draw (g, juce::AffineTransform::translation (right, valueY));

    if (depthReadoutNode >= 0 && juce::Time::getMillisecondCounter() < depthReadoutUntil)
    {
        // Beside the sphere, on the side with room.
        const auto centre = scene.centreOf (depthReadoutNode);
        const auto r = zurovorez::depthRadius (scene.getNodes()[(size_t) depthReadoutNode]);
        const auto w = zurovorez::depthReadoutWidth;
        // The read-out goes 6 px right of the sphere when it fits inside the view's width,
        // otherwise 6 px to its left.
        const auto x = centre.x + r + 6.0f + w < (float) getWidth() ? centre.x + r + 6.0f : centre.x - r - 6.0f - w;
        depthReadout.draw (g, juce::AffineTransform::translation (x, centre.y - 0.5f * zurovorez::readoutHeight));
    }
}

//==============================================================================
void ZurovorezComponent::mouseDown (const juce::MouseEvent& e)
{
    noteActivity();
    // isPopupMenu() also covers the platform's alternative right-click, such as Ctrl-click on
    // macOS.
    const auto rightButton = e.mods.isPopupMenu();
    const auto pressed = binding.press (e.position, rightButton);
    // The menu opens only when the press landed on a sphere.
    if (rightButton && pressed >= 0)
        showMenu (pressed);
    repaint();
}

void ZurovorezComponent::mouseDrag (const juce::MouseEvent& e)
{
    noteActivity();
    binding.dragTo (e.position, e.mods.isShiftDown());
    repaint();
}

void ZurovorezComponent::mouseUp (const juce::MouseEvent&) { binding.release(); }

void ZurovorezComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A right-button double-click must not reset the sphere.
    if (e.mods.isPopupMenu())
        return;
    binding.doubleClick (e.position);
    repaint();
}

void ZurovorezComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    noteActivity();
    // The sphere is looked up before the wheel reaches the binding; its z is then read after the
    // wheel for the read-out.
    const auto index = scene.nodeAt (e.position);
    binding.wheel (e.position, details.deltaY);
    if (index >= 0)
    {
        depthReadoutNode = index;
        depthReadoutUntil = juce::Time::getMillisecondCounter() + depthReadoutMs;
        depthReadoutText = "DEPTH " + juce::String (juce::roundToInt (scene.getNodes()[(size_t) index].z * 100.0f)) + "%";
        layOutText (depthReadout, veltrane::typography::strong(), depthReadoutText, zurovorez::depthReadoutWidth, zurovorez::readoutHeight, juce::Justification::centredLeft);
    }
    repaint();
}

// Hovering counts as activity, so tooltips and hover see full-rate frames.
void ZurovorezComponent::mouseMove (const juce::MouseEvent&) { noteActivity(); }

juce::String ZurovorezComponent::getTooltip() { return tooltipAt (getMouseXYRelative().toFloat()); }

juce::String ZurovorezComponent::tooltipAt (juce::Point<float> position) const
{
    // Tooltips use nodeTable by the same index as the scene's nodes.
    const auto index = scene.nodeAt (position);
    if (index < 0)
        return {};
    return juce::String (zurovorez::nodeTable[(size_t) index].label) + ": " + zurovorez::nodeTable[(size_t) index].help
           + "\nDrag to move it (Shift: fine), the wheel for its depth, double-click to reset, right-click to mute.";
}

void ZurovorezComponent::showMenu (int nodeIndex)
{
    // The menu is asynchronous, so the SafePointer guards against the view being deleted before a
    // choice. A result of 0 means the menu was dismissed without a choice.
    binding.createMenu (nodeIndex).showMenuAsync (juce::PopupMenu::Options(),
                                                  [view = juce::Component::SafePointer<ZurovorezComponent> (this), nodeIndex] (int result)
                                                  {
                                                      if (view != nullptr && result != 0)
                                                      {
                                                          view->binding.menuItemChosen (nodeIndex, result);
                                                          view->repaint();
                                                      }
                                                  });
}
