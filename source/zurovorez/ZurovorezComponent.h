#pragma once

#include "DiscSprites.h"
#include "StarSprites.h"
#include "ZurovorezBackdrop.h"
#include "ZurovorezBinding.h"
#include "ZurovorezInterior.h"
#include "ZurovorezScene.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The sphere view in the middle of the window: seven spheres in an animated space. Each
    sphere's X, Y and Z are parameters; dragging moves X and Y (Shift for fine steps), the wheel
    changes Z, a double-click resets the sphere and a right-click opens its menu. The view reads
    the parameters back 30 times a second, so presets and automation move it too. Always drawn
    in the dark palette.

    The view paints its scene (ZurovorezScene: what moves) and hands the mouse to its binding
    (ZurovorezBinding: the parameters); it keeps what drawing can reuse between frames. */
class ZurovorezComponent : public juce::Component,
                           public juce::TooltipClient,
                           private juce::Timer
{
public:
    explicit ZurovorezComponent (juce::AudioProcessorValueTreeState& parameters);
    ~ZurovorezComponent() override;

    ZurovorezScene& getScene() noexcept { return scene; }
    const ZurovorezScene& getScene() const noexcept { return scene; }
    ZurovorezBinding& getBinding() noexcept { return binding; }
    const ZurovorezBinding& getBinding() const noexcept { return binding; }

    /** One 33 ms step of the animation: the scene follows the parameters; the timer calls it. */
    void tick();

    /** While nothing is touched and no signal plays, the view is drawn at a third of its rate
        (the scene still steps every 33 ms of time, three steps a frame): the slow drift of the
        stars and the galaxy looks the same and costs a third. */
    static constexpr int restFrameTicks = 3;
    /** How long after the last touch the view counts as at rest. */
    static constexpr juce::uint32 restAfterMs = 2000;
    /** Scene steps per frame at a time (Time::getMillisecondCounter): 1, or restFrameTicks at
        rest. */
    int ticksPerFrame (juce::uint32 now) const noexcept;
    /** A touch (press, drag, wheel, hover): full rate for the next restAfterMs. */
    void noteActivity() noexcept;

    /** How often the slow layers were drawn again (they are kept in an image between frames). */
    int getNumBackdropRenders() const noexcept { return backdrop.getNumRenders(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMove (const juce::MouseEvent&) override;

    /** The sphere under the pointer: its name and what moving it does. */
    juce::String getTooltip() override;
    /** The same for any point of the view ("" where there is no sphere). */
    juce::String tooltipAt (juce::Point<float> position) const;

    /** How long the depth read-out stays after the wheel moved a sphere. */
    static constexpr juce::uint32 depthReadoutMs = 1500;
    /** The sphere whose depth the read-out shows, or -1. */
    int getDepthReadoutNode() const noexcept { return depthReadoutNode; }
    juce::String getDepthReadoutText() const { return depthReadoutText; }

private:
    void timerCallback() override;
    void showMenu (int nodeIndex);

    void paintScene (juce::Graphics& g);
    void paintParticles (juce::Graphics& g, juce::Rectangle<int> clip);
    void paintEchoes (juce::Graphics& g, juce::Rectangle<int> clip, float feedback);
    void paintSphere (juce::Graphics& g, int nodeIndex, juce::Rectangle<int> clip);
    void paintFrameAndReadouts (juce::Graphics& g, const ZurovorezScene::SpaceReading& space);
    void updateReadout (juce::GlyphArrangement& glyphs, int& shownValue, float value, bool rightAligned);

    ZurovorezScene scene;
    ZurovorezBinding binding;

    // Drawing, kept between frames.
    ZurovorezBackdrop backdrop;
    StarSprites starSprites;
    DiscSprites particleSprites;
    juce::Path clipShape, frameStroke, scratch, scratchStroke;
    // The frame's inside split where the rounded corners cannot reach (a plain, fast clip for
    // the backdrop blit) and the four corner squares (clipped by the rounded shape).
    juce::RectangleList<int> squareInside, cornerSquares;
    ZurovorezInterior interior;
    std::array<juce::GlyphArrangement, zurovorez::numNodes> labels;
    juce::GlyphArrangement sizeCaption, widthCaption, sizeValue, widthValue;
    int shownSize = -1, shownWidth = -1;
    // The discs a label must not land on, gathered for each sphere (room for all made once).
    std::vector<std::pair<juce::Point<float>, float>> otherDiscs;
    // The depth read-out beside a sphere the wheel moved, until depthReadoutUntil.
    juce::uint32 lastActivity = 0;
    int framesTicks = 1; // scene steps per frame the timer runs at
    int depthReadoutNode = -1;
    juce::uint32 depthReadoutUntil = 0;
    juce::String depthReadoutText;
    juce::GlyphArrangement depthReadout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZurovorezComponent)
};
