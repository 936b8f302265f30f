#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** An opaque stand-in over the part of the sphere view that the rounded corners cannot reach.
    Being opaque, it spares the window the work of painting its own background behind the view
    on every frame; the view is left to paint only two thin strips holding the corners. It draws
    the view's scene through a callback and lets every mouse event through to the view. */
class ZurovorezInterior : public juce::Component
{
public:
    /** Draws the scene in the view's coordinates. */
    std::function<void (juce::Graphics&)> paintScene;

    ZurovorezInterior()
    {
        setOpaque (true);
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override
    {
        if (paintScene)
        {
            g.setOrigin (-getPosition());
            paintScene (g);
        }
    }
};
