#pragma once

#include "ParticleField.h"
#include "RuzeNode.h"
#include "StarField.h"
#include "ZurovorezConstants.h"
#include "ZurovorezMath.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** What the sphere view shows, from one 33 ms step to the next: the seven spheres, the particles,
    the stars, the clock and the signal levels. It needs no window and knows no parameters: each
    step takes the values the spheres follow as plain numbers, so it can run on its own. */
class ZurovorezScene
{
public:
    /** What a sphere follows on a step. */
    struct NodeReading
    {
        float x = 0.5f, y = 0.5f, z = 0.5f;
        bool hidden = false; // its module is switched off
        bool muted = false; // its own level is at zero
    };

    /** The other values the scene and its drawing follow. */
    struct SpaceReading
    {
        float shimmer = 0.0f; // the reverb's shimmer: how often the SHIMMER sphere emits
        float coreX = 0.5f, coreY = 0.5f, coreZ = 0.5f;
        float delayFeedback = 0.0f; // the reach of the echo rings
        float motionAmount = 0.0f; // the sideways wobble while the motion module is on
        float orbitSpeed = 0.3f; // how fast the galaxy arms turn
    };

    struct Readings
    {
        std::array<NodeReading, zurovorez::numNodes> nodes;
        SpaceReading space;
    };

    ZurovorezScene();

    /** The view's size in pixels: its drawing area, the stars' places and where shimmer
        particles start. Lays the stars out again only when the size changed. */
    void setSize (int width, int height);
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    zurovorez::Area area() const noexcept { return drawingArea; }

    /** From the editor's 33 ms poll: input-left, output-left and output-right peak levels. */
    void setLevels (float inputLeft, float outputLeft, float outputRight) noexcept;
    /** Whether a signal lights the spheres (input or output above -60 dB). */
    bool hasSignal() const noexcept { return inputLevel > 0.001f || outputLevelL > 0.001f || outputLevelR > 0.001f; }
    /** From the editor's 33 ms poll: whether the motion module is on. */
    void setMotionActive (bool active) noexcept { motionActive = active; }

    /** One 33 ms step: the spheres take their readings, particles drift and age, glow and fades
        move on, the signal lights DRY and CORE, SHIMMER emits, motion wobbles the spheres and the
        galaxy arms turn at the orbit speed. */
    void tick (const Readings& readings);

    /** Sphere under a point in view pixels, -1 for none. */
    int nodeAt (juce::Point<float> position) const noexcept;
    juce::Point<float> centreOf (int nodeIndex) const noexcept
    {
        const auto& node = nodes[(size_t) nodeIndex];
        return zurovorez::centreOf (node.x, node.y, drawingArea);
    }

    /** Marks the sphere last pressed; -1 leaves none selected. */
    void select (int nodeIndex) noexcept;
    /** A sphere to move or light up in place; the next step takes its readings again. */
    RuzeNode& getNode (int nodeIndex) noexcept { return nodes[(size_t) nodeIndex]; }
    /** Adds particles at a point (drawn in the palette's cyan). */
    void spawnParticles (juce::Point<float> at, int count) { particles.spawn (at, count); }

    const std::array<RuzeNode, zurovorez::numNodes>& getNodes() const noexcept { return nodes; }
    const ParticleField& getParticles() const noexcept { return particles; }
    const StarField& getStars() const noexcept { return stars; }
    double getClock() const noexcept { return clock; }
    /** How far the galaxy arms have turned, in radians. */
    double getArmAngle() const noexcept { return armAngle; }

private:
    std::array<RuzeNode, zurovorez::numNodes> nodes;
    ParticleField particles;
    StarField stars;
    int width = 0, height = 0;
    zurovorez::Area drawingArea; // of width x height, asked for by every sphere on every frame
    float inputLevel = 0, outputLevelL = 0, outputLevelR = 0;
    float emissionTimer = 0;
    bool motionActive = false;
    double clock = 0, armAngle = 0;
};
