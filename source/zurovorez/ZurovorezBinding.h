#pragma once

#include "ZurovorezScene.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

/** Connects the seven spheres to their parameters, the one part of the sphere view that knows
    them. It reads each sphere's X, Y and Z, the module switches that hide spheres and the voice
    levels for the scene's steps, and writes what a hand does the way a host expects it: a drag is
    one change gesture per parameter from its first move to the release; a wheel step, a reset and
    a mute are one complete gesture each. It remembers the drag under way and each voice's level
    before it was muted. */
class ZurovorezBinding
{
public:
    enum MenuItem
    {
        muteItem = 1,
        resetItem = 3
    };

    ZurovorezBinding (juce::AudioProcessorValueTreeState& parameters, ZurovorezScene& scene);
    /** Closes the change gestures of a drag still under way. */
    ~ZurovorezBinding();

    /** What the scene follows on its next step. */
    ZurovorezScene::Readings read() const noexcept;
    /** The space values alone, as the drawing reads them on every frame. */
    ZurovorezScene::SpaceReading readSpace() const noexcept
    {
        ZurovorezScene::SpaceReading space;
        space.shimmer = rawValue (spaceShimmer, 0.0f);
        space.coreX = rawValue (coreX, 0.5f);
        space.coreY = rawValue (coreY, 0.5f);
        space.coreZ = rawValue (coreZ, 0.5f);
        space.delayFeedback = rawValue (delayFeedback, 0.0f);
        space.motionAmount = rawValue (motionAmount, 0.0f);
        space.orbitSpeed = rawValue (orbitSpeed, 0.3f);
        return space;
    }

    // The interaction in view pixels, callable without a mouse; the view's mouse handlers only
    // forward to these (and open the menu, and repaint).
    /** A press: selects the sphere under the point and arms a drag, unless it is a right-button
        press, which opens the sphere's menu instead. Returns the sphere pressed, -1 for none. */
    int press (juce::Point<float> position, bool rightButton);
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

    int getDraggedIndex() const noexcept { return dragged; }
    bool isMuted (int nodeIndex) const noexcept;

private:
    struct NodeParameters
    {
        std::array<juce::RangedAudioParameter*, 3> xyz {};
        std::array<std::atomic<float>*, 3> rawXyz {};
        std::atomic<float>* enable = nullptr;
        juce::RangedAudioParameter* level = nullptr;
    };

    static float rawValue (const std::atomic<float>* value, float fallback) noexcept
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
    }
    /** Writes the sphere's x, y and z into its three parameters. */
    void writePosition (int nodeIndex);
    void resetNode (int nodeIndex);
    void toggleMute (int nodeIndex);
    void endDragGestures();

    ZurovorezScene& scene;
    std::array<NodeParameters, zurovorez::numNodes> nodeParameters;
    std::atomic<float>*spaceShimmer = nullptr, *coreX = nullptr, *coreY = nullptr, *coreZ = nullptr;
    std::atomic<float>*delayFeedback = nullptr, *motionAmount = nullptr, *orbitSpeed = nullptr;

    int dragged = -1;
    bool dragArmed = false, dragGesturesOpen = false;
    juce::Point<float> dragStartMouse, dragStartXY;
    std::array<float, zurovorez::numNodes> levelBeforeMute {};

    JUCE_DECLARE_NON_COPYABLE (ZurovorezBinding)
};
