#pragma once

#include "DiscSprites.h"
#include "ParticleField.h"
#include "RuzeNode.h"
#include "StarField.h"
#include "ZurovorezBackdrop.h"
#include "ZurovorezConstants.h"
#include "ZurovorezInterior.h"
#include "ZurovorezMath.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The sphere view in the middle of the window: seven spheres in an animated space. Each
    sphere's X, Y and Z are parameters; dragging moves X and Y (Shift for fine steps), the wheel
    changes Z, a double-click resets the sphere and a right-click opens its menu. The view reads
    the parameters back 30 times a second, so presets and automation move it too. Always drawn
    in the dark palette. */
class ZurovorezComponent : public juce::Component,
                           private juce::Timer
{
public:
    using Particle = ParticleField::Particle;

    enum MenuItem
    {
        muteItem = 1,
        resetItem = 3
    };

    explicit ZurovorezComponent (juce::AudioProcessorValueTreeState& parameters);
    ~ZurovorezComponent() override;

    /** From the editor's 33 ms poll: input-left, output-left and output-right peak levels. */
    void setLevels (float inputLeft, float outputLeft, float outputRight) noexcept;
    /** From the editor's 33 ms poll: whether the motion module is on. */
    void setMotionActive (bool active) noexcept;

    // The interaction, callable without a mouse; the mouse handlers only forward to these.
    /** A press: selects the sphere under the point and arms a drag, or opens its menu. */
    void press (juce::Point<float> position, bool rightButton);
    /** A drag to the point; fine (Shift) moves at 0.15 of the mouse speed. */
    void dragTo (juce::Point<float> position, bool fine);
    /** The button came up: ends the drag and closes its change gestures. */
    void release();
    void wheel (juce::Point<float> position, float deltaY);
    void doubleClick (juce::Point<float> position);
    /** What the sphere menu does when an item is chosen for a sphere. */
    void menuItemChosen (int nodeIndex, int itemId);
    /** The sphere menu as built for a sphere (shown asynchronously by a right-click). */
    juce::PopupMenu createMenu (int nodeIndex) const;

    /** Sphere under a point in component pixels, -1 for none. */
    int nodeAt (juce::Point<float> position) const noexcept;
    juce::Point<float> centreOf (int nodeIndex) const noexcept;

    /** Writes the sphere's x, y and z into its three parameters. */
    void updateAPVTSFromNode (const RuzeNode& node);
    /** Adds particles at a point (always drawn in the palette's cyan; the colour is not used). */
    void spawnParticles (juce::Point<float> at, int count, juce::Colour colour);

    /** One 33 ms step of the animation; the timer calls it. */
    void tick();

    const std::array<RuzeNode, zurovorez::numNodes>& getNodes() const noexcept { return nodes; }
    const ParticleField& getParticles() const noexcept { return particles; }
    const StarField& getStars() const noexcept { return stars; }
    int getDraggedIndex() const noexcept { return dragged; }
    double getClock() const noexcept { return clock; }
    bool isMuted (int nodeIndex) const noexcept;
    /** How often the slow layers were drawn again (they are kept in an image between frames). */
    int getNumBackdropRenders() const noexcept { return backdrop.getNumRenders(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    struct NodeParameters
    {
        std::array<juce::RangedAudioParameter*, 3> xyz {};
        std::array<std::atomic<float>*, 3> rawXyz {};
        std::atomic<float>* enable = nullptr;
        juce::RangedAudioParameter* level = nullptr;
    };

    void timerCallback() override { tick(); }

    zurovorez::Area area() const noexcept { return zurovorez::Area::of (getLocalBounds()); }
    float rawValue (std::atomic<float>* value, float fallback) const noexcept;
    void writeParameter (juce::RangedAudioParameter& parameter, float value);
    void resetNode (int nodeIndex);
    void toggleMute (int nodeIndex);
    void endDragGestures();
    void showMenu (int nodeIndex);

    void paintScene (juce::Graphics& g);
    void paintParticles (juce::Graphics& g, juce::Rectangle<int> clip);
    void paintEchoes (juce::Graphics& g, juce::Rectangle<int> clip);
    void paintSphere (juce::Graphics& g, int nodeIndex, juce::Rectangle<int> clip);
    void paintFrameAndReadouts (juce::Graphics& g);
    void updateReadout (juce::GlyphArrangement& glyphs, int& shownValue, float value, bool rightAligned);

    juce::AudioProcessorValueTreeState& apvts;
    std::array<RuzeNode, zurovorez::numNodes> nodes;
    std::array<NodeParameters, zurovorez::numNodes> nodeParameters;
    std::atomic<float>*spaceShimmer = nullptr, *coreX = nullptr, *coreY = nullptr, *coreZ = nullptr;
    std::atomic<float>*delayFeedback = nullptr, *motionAmount = nullptr;

    int dragged = -1;
    bool dragArmed = false, dragGesturesOpen = false;
    juce::Point<float> dragStartMouse, dragStartXY;
    std::array<float, zurovorez::numNodes> levelBeforeMute {};

    float inputLevel = 0, outputLevelL = 0, outputLevelR = 0;
    ParticleField particles;
    float emissionTimer = 0;
    bool motionActive = false;
    double clock = 0;

    // Drawing, kept between frames.
    ZurovorezBackdrop backdrop;
    StarField stars;
    DiscSprites particleSprites;
    juce::Path clipShape, frameStroke, scratch, scratchStroke;
    // The frame's inside split where the rounded corners cannot reach (a plain, fast clip for
    // the backdrop blit) and the four corner squares (clipped by the rounded shape).
    juce::RectangleList<int> squareInside, cornerSquares;
    ZurovorezInterior interior;
    std::array<juce::GlyphArrangement, zurovorez::numNodes> labels;
    juce::GlyphArrangement sizeCaption, widthCaption, sizeValue, widthValue;
    int shownSize = -1, shownWidth = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZurovorezComponent)
};
