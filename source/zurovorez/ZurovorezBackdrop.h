#pragma once

#include <juce_graphics/juce_graphics.h>

/** The slow layers of the sphere view (space gradient, nebulae, galaxy arms, perspective floor)
    drawn into an image and blitted every frame. Two stages: the space gradient with the nebulae
    (the costly radial fills, drifting at most 1.2 pixels a second) is drawn again every
    nebulaRefreshSeconds; the arms and the floor go on a copy of it every armRefreshSeconds, or
    sooner once the arms turned armRefreshRadians (they turn at the orbit speed). A change of size, scale or a CORE coordinate redraws what
    depends on it at once. */
class ZurovorezBackdrop
{
public:
    struct Inputs
    {
        int width = 0, height = 0; // component size
        float scale = 1.0f; // physical pixels per component pixel
        float coreX = 0.5f, coreY = 0.5f, coreZ = 0.5f;
        double clock = 0.0;
        double armAngle = 0.0; // how far the galaxy arms have turned, radians
    };

    static constexpr double nebulaRefreshSeconds = 2.0, armRefreshSeconds = 1.0 / 3.0, armRefreshRadians = 0.01;

    /** Whether the image still stands for these inputs. */
    bool isCurrentFor (const Inputs& inputs) const noexcept;
    /** Draws the layers for these inputs into the image. */
    void render (const Inputs& inputs);
    /** Blits the image at the component's origin. */
    void draw (juce::Graphics& g) const;

    /** The four slow layers drawn straight into a context of component size, all for the same
        moment: what the image shows right after a full render. */
    void paintLayers (juce::Graphics& g, const Inputs& inputs);

    /** How often the image was brought up to date, and how often its nebula stage was drawn. */
    int getNumRenders() const noexcept { return numRenders; }
    int getNumNebulaRenders() const noexcept { return numNebulaRenders; }

private:
    void paintSpace (juce::Graphics& g, float w, float h) const;
    void paintNebulae (juce::Graphics& g, float w, float h, double clock, float coreY);
    void paintArms (juce::Graphics& g, float w, float h, double armAngle, float coreX, float coreZ);
    void paintFloor (juce::Graphics& g, float w, float h, float coreY) const;

    bool nebulaeCurrentFor (const Inputs& inputs) const noexcept;
    void paintSpaceAndNebulae (juce::Graphics& g, const Inputs& inputs);
    void paintArmsAndFloor (juce::Graphics& g, const Inputs& inputs);

    juce::Image nebulaStage, image;
    Inputs renderedFor, nebulaeFor;
    bool rendered = false;
    int numRenders = 0, numNebulaRenders = 0;
    juce::Path scratch, stroke, clipShape;
};
