/*
 * Holds the sphere view's state from step to step: the constructor seeds the spheres from
 * nodeTable, setSize fixes the drawing area that hit tests and stars use, setLevels and
 * setMotionActive store the poll's values, and tick advances everything once.
 */
#include "ZurovorezScene.h"

#include "ui/ThemeManager.h"

ZurovorezScene::ZurovorezScene()
{
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const auto& entry = zurovorez::nodeTable[i];
        auto& node = nodes[i];
        node.id = entry.id;
        node.label = entry.label;
        node.x = entry.x;
        node.y = entry.y;
        node.z = entry.z;
        // An argb of 0 in the table means the theme's accent colour.
        node.colour = entry.argb != 0 ? juce::Colour (entry.argb) : ThemeManager::darkColors().accent;
        node.radius = entry.radius;
    }
}

void ZurovorezScene::setSize (int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    drawingArea = zurovorez::Area::of ((float) width, (float) height);
    stars.layOut (drawingArea.w, drawingArea.h);
}

void ZurovorezScene::setLevels (float inputLeft, float outputLeft, float outputRight) noexcept
{
    inputLevel = inputLeft;
    outputLevelL = outputLeft;
    outputLevelR = outputRight;
}

int ZurovorezScene::nodeAt (juce::Point<float> position) const noexcept { return zurovorez::nodeAt (nodes, position, area()); }

void ZurovorezScene::select (int nodeIndex) noexcept
{
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].selected = (int) i == nodeIndex;
}

void ZurovorezScene::tick (const Readings& readings)
{
    clock += (double) zurovorez::tickSeconds;
    armAngle += zurovorez::armTurnRate (readings.space.orbitSpeed) * (double) zurovorez::tickSeconds;

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        auto& node = nodes[i];
        const auto& reading = readings.nodes[i];
        // Positions are replaced on every step, so an edit made through getNode lasts only until
        // the next tick.
        node.x = reading.x;
        node.y = reading.y;
        node.z = reading.z;
        node.hidden = reading.hidden;
        node.muted = reading.muted;
    }

    particles.step();

    for (auto& node : nodes)
    {
        // Glow decays before the signal raises it below, so a steady input of 0.3 holds DRY's glow
        // at 0.6.
        node.glow = juce::jmax (node.glow - 0.05f, 0.0f);
        node.fade = zurovorez::nextFade (node.fade, node.hidden);
    }

    auto& dry = nodes[zurovorez::dryNode];
    dry.glow = juce::jmax (dry.glow, 2.0f * inputLevel);
    auto& core = nodes[zurovorez::coreNode];
    core.glow = juce::jmax (core.glow, (outputLevelL + outputLevelR) * 0.5f);

    emissionTimer += zurovorez::tickSeconds;
    if (emissionTimer > zurovorez::shimmerInterval (readings.space.shimmer, readings.space.coreZ))
    {
        // The timer restarts at 0 rather than subtracting the interval, so any overshoot is
        // dropped.
        emissionTimer = 0.0f;
        const auto& shimmer = nodes[zurovorez::shimmerNode];
        spawnParticles (zurovorez::shimmerEmitPoint (shimmer.x, shimmer.y, (float) width, (float) height), 2);
    }

    // The wobble goes onto the x just read, so it never accumulates across steps.
    if (motionActive)
        for (size_t i = 0; i < nodes.size(); ++i)
            nodes[i].x = zurovorez::wobbledX (nodes[i].x, clock, (int) i, readings.space.motionAmount);
}
