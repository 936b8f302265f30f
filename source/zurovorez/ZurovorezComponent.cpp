#include "ZurovorezComponent.h"

#include "compat/Fonts.h"
#include "processor/PlainValue.h"
#include "ui/ThemeManager.h"

namespace
{
// Levels have a step of 0.001: anything under half a step is silence.
constexpr float mutedBelow = 0.0005f;

void layOutText (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& text, float width, float height, juce::Justification justification)
{
    // As Graphics::drawText lays out one line in a box whose corner is the origin.
    glyphs.clear();
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, width, true);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), 0.0f, 0.0f, width, height, justification);
}

float fractionOf (double v) noexcept { return (float) (v - std::floor (v)); }
} // namespace

ZurovorezComponent::ZurovorezComponent (juce::AudioProcessorValueTreeState& parameters)
    : apvts (parameters)
{
    static const char* const suffixes[] = { ".x", ".y", ".z" };
    const auto labelFont = veltrane::fonts::make (8.5f, juce::Font::bold);

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const auto& entry = zurovorez::nodeTable[i];
        auto& node = nodes[i];
        node.id = entry.id;
        node.label = entry.label;
        node.x = entry.x;
        node.y = entry.y;
        node.z = entry.z;
        node.colour = entry.argb != 0 ? juce::Colour (entry.argb) : ThemeManager::darkColors().accent;
        node.radius = entry.radius;

        auto& bound = nodeParameters[i];
        for (size_t axis = 0; axis < 3; ++axis)
        {
            bound.xyz[axis] = apvts.getParameter (node.id + suffixes[axis]);
            bound.rawXyz[axis] = apvts.getRawParameterValue (node.id + suffixes[axis]);
        }
        if (entry.enableParameter != nullptr)
            bound.enable = apvts.getRawParameterValue (entry.enableParameter);
        if (entry.levelParameter != nullptr)
            bound.level = apvts.getParameter (entry.levelParameter);

        layOutText (labels[i], labelFont, node.label, 48.0f, 10.0f, juce::Justification::centred);
    }

    spaceShimmer = apvts.getRawParameterValue ("space.shimmer");
    coreX = apvts.getRawParameterValue ("zurovorez.core.x");
    coreY = apvts.getRawParameterValue ("zurovorez.core.y");
    coreZ = apvts.getRawParameterValue ("zurovorez.core.z");
    delayFeedback = apvts.getRawParameterValue ("delay.feedback");
    motionAmount = apvts.getRawParameterValue ("zurovorez.motionAmount");

    const auto readoutFont = veltrane::fonts::make (10.0f, juce::Font::bold);
    layOutText (sizeCaption, readoutFont, "SIZE", 40.0f, 12.0f, juce::Justification::centredLeft);
    layOutText (widthCaption, readoutFont, "WIDTH", 40.0f, 12.0f, juce::Justification::centredRight);

    interior.paintScene = [this] (juce::Graphics& g)
    { paintScene (g); };
    addAndMakeVisible (interior);

    startTimer (zurovorez::timerIntervalMs);
}

ZurovorezComponent::~ZurovorezComponent()
{
    stopTimer();
    endDragGestures();
}

void ZurovorezComponent::setLevels (float inputLeft, float outputLeft, float outputRight) noexcept
{
    inputLevel = inputLeft;
    outputLevelL = outputLeft;
    outputLevelR = outputRight;
}

void ZurovorezComponent::setMotionActive (bool active) noexcept { motionActive = active; }

//==============================================================================
float ZurovorezComponent::rawValue (std::atomic<float>* value, float fallback) const noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

int ZurovorezComponent::nodeAt (juce::Point<float> position) const noexcept
{
    return zurovorez::nodeAt (nodes, position, area());
}

juce::Point<float> ZurovorezComponent::centreOf (int nodeIndex) const noexcept
{
    const auto& node = nodes[(size_t) nodeIndex];
    return zurovorez::centreOf (node.x, node.y, area());
}

bool ZurovorezComponent::isMuted (int nodeIndex) const noexcept
{
    const auto* level = nodeParameters[(size_t) nodeIndex].level;
    return level != nullptr && level->convertFrom0to1 (level->getValue()) < mutedBelow;
}

void ZurovorezComponent::writeParameter (juce::RangedAudioParameter& parameter, float value)
{
    veltrane::writePlainValueInGesture (parameter, value);
}

void ZurovorezComponent::updateAPVTSFromNode (const RuzeNode& node)
{
    // Inside a drag the gestures opened by its first move hold every write; anything else
    // (wheel step, reset) is one complete gesture per parameter.
    const auto insideDrag = dragGesturesOpen && dragged >= 0 && nodes[(size_t) dragged].id == node.id;
    const float values[] = { node.x, node.y, node.z };

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        if (nodes[i].id != node.id)
            continue;
        for (size_t axis = 0; axis < 3; ++axis)
        {
            auto* parameter = nodeParameters[i].xyz[axis];
            if (parameter == nullptr)
                continue;
            if (! insideDrag)
                parameter->beginChangeGesture();
            writeParameter (*parameter, values[axis]);
            if (! insideDrag)
                parameter->endChangeGesture();
        }
        return;
    }
}

void ZurovorezComponent::endDragGestures()
{
    if (! dragGesturesOpen)
        return;
    dragGesturesOpen = false;
    if (dragged < 0)
        return;
    for (auto* parameter : nodeParameters[(size_t) dragged].xyz)
        if (parameter != nullptr)
            parameter->endChangeGesture();
}

void ZurovorezComponent::spawnParticles (juce::Point<float> at, int count, juce::Colour)
{
    particles.spawn (at, count);
}

//==============================================================================
void ZurovorezComponent::press (juce::Point<float> position, bool rightButton)
{
    endDragGestures(); // a release we never saw
    dragArmed = false;
    dragged = nodeAt (position);
    for (auto& node : nodes)
        node.selected = false;

    if (dragged >= 0)
    {
        auto& node = nodes[(size_t) dragged];
        node.selected = true;
        dragStartMouse = position;
        dragStartXY = { node.x, node.y };
        if (rightButton)
            showMenu (dragged);
        else
            dragArmed = true;
    }
    repaint();
}

void ZurovorezComponent::dragTo (juce::Point<float> position, bool fine)
{
    if (! dragArmed || dragged < 0)
        return;
    auto& node = nodes[(size_t) dragged];
    if (node.hidden)
        return; // its module was switched off under the pointer

    const auto xy = zurovorez::dragPosition (dragStartXY, dragStartMouse, position, area(), fine);
    node.x = xy.x;
    node.y = xy.y;
    node.glow = 0.8f;

    if (! dragGesturesOpen)
    {
        for (auto* parameter : nodeParameters[(size_t) dragged].xyz)
            if (parameter != nullptr)
                parameter->beginChangeGesture();
        dragGesturesOpen = true;
    }
    updateAPVTSFromNode (node);

    if (zurovorez::dragLeavesTrail (dragStartMouse, position, area()))
        spawnParticles (centreOf (dragged), 1, node.colour);
    repaint();
}

void ZurovorezComponent::release()
{
    endDragGestures();
    dragArmed = false;
}

void ZurovorezComponent::wheel (juce::Point<float> position, float deltaY)
{
    const auto index = nodeAt (position);
    if (index < 0)
        return;
    auto& node = nodes[(size_t) index];
    node.z = zurovorez::wheelDepth (node.z, deltaY);
    node.glow = 0.8f;
    updateAPVTSFromNode (node);
    repaint();
}

void ZurovorezComponent::doubleClick (juce::Point<float> position)
{
    const auto index = nodeAt (position);
    if (index < 0)
        return;
    // The reset replaces whatever the second press started.
    if (index == dragged)
    {
        endDragGestures();
        dragArmed = false;
    }
    resetNode (index);
    nodes[(size_t) index].glow = 1.0f;
    spawnParticles (centreOf (index), 8, nodes[(size_t) index].colour);
    repaint();
}

void ZurovorezComponent::resetNode (int nodeIndex)
{
    if (nodeIndex == dragged)
    {
        endDragGestures();
        dragArmed = false;
    }
    for (auto* parameter : nodeParameters[(size_t) nodeIndex].xyz)
    {
        if (parameter == nullptr)
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
}

void ZurovorezComponent::toggleMute (int nodeIndex)
{
    auto* level = nodeParameters[(size_t) nodeIndex].level;
    if (level == nullptr)
        return;

    auto& before = levelBeforeMute[(size_t) nodeIndex];
    float target = 0.0f;
    if (isMuted (nodeIndex))
        // Back to the level it had; muted by a preset or by hand, back to the level's default.
        target = before >= mutedBelow ? before : level->convertFrom0to1 (level->getDefaultValue());
    else
        before = level->convertFrom0to1 (level->getValue());

    level->beginChangeGesture();
    writeParameter (*level, target);
    level->endChangeGesture();
    nodes[(size_t) nodeIndex].muted = isMuted (nodeIndex);
    repaint();
}

juce::PopupMenu ZurovorezComponent::createMenu (int nodeIndex) const
{
    juce::PopupMenu menu;
    if (nodeIndex < 0 || nodeIndex >= (int) nodes.size())
        return menu;
    // Only the two voices have a level of their own to silence without moving anything else.
    if (nodeParameters[(size_t) nodeIndex].level != nullptr)
        menu.addItem (muteItem, "Mute", true, isMuted (nodeIndex));
    menu.addItem (resetItem, "Reset to Default");
    return menu;
}

void ZurovorezComponent::showMenu (int nodeIndex)
{
    createMenu (nodeIndex).showMenuAsync (juce::PopupMenu::Options(),
                                          [view = juce::Component::SafePointer<ZurovorezComponent> (this), nodeIndex] (int result)
                                          {
                                              if (view != nullptr && result != 0)
                                                  view->menuItemChosen (nodeIndex, result);
                                          });
}

void ZurovorezComponent::menuItemChosen (int nodeIndex, int itemId)
{
    if (nodeIndex < 0 || nodeIndex >= (int) nodes.size())
        return;
    if (itemId == resetItem)
    {
        resetNode (nodeIndex);
        repaint();
    }
    else if (itemId == muteItem)
    {
        toggleMute (nodeIndex);
    }
}

//==============================================================================
void ZurovorezComponent::tick()
{
    clock += (double) zurovorez::tickSeconds;

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        auto& node = nodes[i];
        const auto& bound = nodeParameters[i];
        if (bound.rawXyz[0] != nullptr && bound.rawXyz[1] != nullptr && bound.rawXyz[2] != nullptr)
        {
            node.x = bound.rawXyz[0]->load (std::memory_order_relaxed);
            node.y = bound.rawXyz[1]->load (std::memory_order_relaxed);
            node.z = bound.rawXyz[2]->load (std::memory_order_relaxed);
        }
        node.hidden = bound.enable != nullptr && bound.enable->load (std::memory_order_relaxed) <= 0.5f;
        node.muted = isMuted ((int) i);
    }

    particles.step();

    for (auto& node : nodes)
    {
        node.glow = juce::jmax (node.glow - 0.05f, 0.0f);
        node.fade = zurovorez::nextFade (node.fade, node.hidden);
    }

    auto& dry = nodes[zurovorez::dryNode];
    dry.glow = juce::jmax (dry.glow, 2.0f * inputLevel);
    auto& core = nodes[zurovorez::coreNode];
    core.glow = juce::jmax (core.glow, (outputLevelL + outputLevelR) * 0.5f);

    emissionTimer += zurovorez::tickSeconds;
    if (emissionTimer > zurovorez::shimmerInterval (rawValue (spaceShimmer, 0.0f), rawValue (coreZ, 0.5f)))
    {
        emissionTimer = 0.0f;
        const auto& shimmer = nodes[zurovorez::shimmerNode];
        spawnParticles (zurovorez::shimmerEmitPoint (shimmer.x, shimmer.y, (float) getWidth(), (float) getHeight()), 2, shimmer.colour);
    }

    if (motionActive)
    {
        const auto amount = rawValue (motionAmount, 0.0f);
        for (size_t i = 0; i < nodes.size(); ++i)
            nodes[i].x = zurovorez::wobbledX (nodes[i].x, clock, (int) i, amount);
    }

    repaint();
}

//==============================================================================
void ZurovorezComponent::resized()
{
    const auto a = area();
    clipShape.clear();
    frameStroke.clear();
    squareInside.clear();
    cornerSquares.clear();
    if (a.w > 0.0f && a.h > 0.0f)
    {
        clipShape.addRoundedRectangle (1.0f, 1.0f, a.w, a.h, 10.0f);
        juce::PathStrokeType (1.5f).createStrokedPath (frameStroke, clipShape);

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
    stars.layOut (a.w, a.h);
}

void ZurovorezComponent::paint (juce::Graphics& g) { paintScene (g); }

void ZurovorezComponent::paintScene (juce::Graphics& g)
{
    const auto a = area();
    if (a.w <= 0.0f || a.h <= 0.0f)
        return;

    ZurovorezBackdrop::Inputs inputs;
    inputs.width = getWidth();
    inputs.height = getHeight();
    inputs.scale = juce::jmax (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
    inputs.coreX = rawValue (coreX, 0.5f);
    inputs.coreY = rawValue (coreY, 0.5f);
    inputs.coreZ = rawValue (coreZ, 0.5f);
    inputs.clock = clock;
    if (! backdrop.isCurrentFor (inputs))
        backdrop.render (inputs);

    if (! squareInside.isEmpty())
    {
        juce::Graphics::ScopedSaveState inside (g);
        if (g.reduceClipRegion (squareInside))
            backdrop.draw (g);
    }
    {
        juce::Graphics::ScopedSaveState corners (g);
        if (g.reduceClipRegion (cornerSquares) && g.reduceClipRegion (clipShape))
            backdrop.draw (g);
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (clipShape);
    // Called for the middle and for the two corner strips: what lies elsewhere is skipped.
    const auto clip = g.getClipBounds();
    stars.draw (g, StarField::countFor (inputs.coreZ), clock, clip);
    paintParticles (g, clip);
    paintEchoes (g, clip);
    for (int i = 0; i < (int) nodes.size(); ++i)
        paintSphere (g, i, clip);
    paintFrameAndReadouts (g);
}

void ZurovorezComponent::paintParticles (juce::Graphics& g, juce::Rectangle<int> clip)
{
    if (particles.size() == 0 || ! clip.toFloat().intersects (particles.bounds()))
        return;
    if (! particleSprites.isPrepared())
        particleSprites.prepare (ThemeManager::darkColors().accentCyan);
    for (int i = 0; i < particles.size(); ++i)
    {
        const auto& p = particles[i];
        particleSprites.draw (g, { p.x, p.y }, p.size, p.alpha);
    }
}

void ZurovorezComponent::paintEchoes (juce::Graphics& g, juce::Rectangle<int> clip)
{
    const auto feedback = rawValue (delayFeedback, 0.0f);
    const auto& delay = nodes[zurovorez::delayNode];
    if (feedback < 0.1f || delay.hidden || delay.fade < 0.05f)
        return;

    const auto centre = centreOf (zurovorez::delayNode);
    const auto reach = 80.0f * feedback + 1.0f;
    if (! clip.toFloat().intersects (juce::Rectangle<float> (centre.x - reach, centre.y - 0.6f * reach, 2.0f * reach, 1.2f * reach)))
        return;
    const auto p0 = fractionOf (2.0 * clock * (double) feedback);
    const float phases[] = { p0, fractionOf ((double) p0 + 0.33), fractionOf ((double) p0 + 0.66) };
    const juce::PathStrokeType line (1.0f);
    for (const auto p : phases)
    {
        const auto radius = 80.0f * feedback * p;
        if (radius <= 0.0f)
            continue;
        scratch.clear();
        scratch.addEllipse (centre.x - radius, centre.y - 0.6f * radius, 2.0f * radius, 1.2f * radius);
        line.createStrokedPath (scratchStroke, scratch);
        g.setColour (delay.colour.withAlpha (juce::jlimit (0.0f, 1.0f, (1.0f - p) * feedback * 0.5f * delay.fade)));
        g.fillPath (scratchStroke);
    }
}

void ZurovorezComponent::paintSphere (juce::Graphics& g, int index, juce::Rectangle<int> clip)
{
    const auto& node = nodes[(size_t) index];
    if (node.fade <= 0.01f)
        return;
    const auto centre = centreOf (index);
    if (! clip.toFloat().intersects (zurovorez::sphereBounds (node, centre)))
        return;

    const auto opacity = node.fade * (node.muted ? zurovorez::mutedOpacity : 1.0f);
    const auto r = zurovorez::depthRadius (node);
    const auto colour = node.colour;

    // A layer only while the sphere is see-through, and only as large as the sphere.
    const auto layered = opacity < 0.999f;
    if (layered)
    {
        g.saveState();
        g.reduceClipRegion (zurovorez::sphereBounds (node, centre).getSmallestIntegerContainer());
        g.beginTransparencyLayer (opacity);
    }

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
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.3f), centre - offset, colour.darker (0.4f), centre + offset, true));
    fillCircle (centre, r);

    g.setColour (colour.brighter (0.6f).withAlpha ((juce::uint8) 0x99));
    strokeCircle (centre, r - 0.5f, 1.0f);

    g.setColour (zurovorez::sphereHighlight);
    fillCircle (centre - juce::Point<float> (0.4f * r, 0.4f * r), 0.25f * r);

    g.setColour (zurovorez::sphereLabel);
    labels[(size_t) index].draw (g, juce::AffineTransform::translation (centre.x - 24.0f, centre.y + r + 2.0f));

    g.setColour (colour.withAlpha ((juce::uint8) 0xB2));
    fillCircle ({ centre.x + r * (1.4f * node.z - 0.7f), centre.y + r + 15.0f }, 2.0f);

    if (layered)
    {
        g.endTransparencyLayer();
        g.restoreState();
    }
}

void ZurovorezComponent::updateReadout (juce::GlyphArrangement& glyphs, int& shownValue, float value, bool rightAligned)
{
    const auto percent = juce::roundToInt (value * 100.0f);
    if (percent == shownValue)
        return;
    shownValue = percent;
    layOutText (glyphs, veltrane::fonts::make (10.0f, juce::Font::bold), juce::String (percent) + "%", 40.0f, 12.0f, rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft);
}

void ZurovorezComponent::paintFrameAndReadouts (juce::Graphics& g)
{
    const auto& palette = ThemeManager::darkColors();
    g.setColour (palette.outline.withAlpha ((juce::uint8) 0xCC));
    g.fillPath (frameStroke);

    updateReadout (sizeValue, shownSize, rawValue (coreY, 0.5f), false);
    updateReadout (widthValue, shownWidth, rawValue (coreX, 0.5f), true);
    const auto right = (float) getWidth() - 7.0f - 40.0f;

    g.setColour (palette.textDim);
    sizeCaption.draw (g, juce::AffineTransform::translation (7.0f, 7.0f));
    widthCaption.draw (g, juce::AffineTransform::translation (right, 7.0f));
    g.setColour (palette.text);
    sizeValue.draw (g, juce::AffineTransform::translation (7.0f, 19.0f));
    widthValue.draw (g, juce::AffineTransform::translation (right, 19.0f));
}

//==============================================================================
void ZurovorezComponent::mouseDown (const juce::MouseEvent& e) { press (e.position, e.mods.isPopupMenu()); }

void ZurovorezComponent::mouseDrag (const juce::MouseEvent& e) { dragTo (e.position, e.mods.isShiftDown()); }

void ZurovorezComponent::mouseUp (const juce::MouseEvent&) { release(); }

void ZurovorezComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        doubleClick (e.position);
}

void ZurovorezComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    wheel (e.position, details.deltaY);
}
