#pragma once

#include <juce_graphics/juce_graphics.h>

/** The slow layers of the sphere view (space gradient, nebulae, galaxy arms, perspective floor)
    drawn once into an image and blitted every frame. It is drawn again when the size, the scale
    or a CORE coordinate changes, and every refreshSeconds of view time for the slow drift of the
    nebulae and the arms (fractions of a pixel per frame). */
class ZurovorezBackdrop
{
public:
    struct Inputs
    {
        int width = 0, height = 0; // component size
        float scale = 1.0f; // physical pixels per component pixel
        float coreX = 0.5f, coreY = 0.5f, coreZ = 0.5f;
        double clock = 0.0;
    };

    static constexpr double refreshSeconds = 1.0 / 3.0;

    /** Whether the image still stands for these inputs. */
    bool isCurrentFor (const Inputs& inputs) const noexcept;
    /** Draws the layers for these inputs into the image. */
    void render (const Inputs& inputs);
    /** Blits the image at the component's origin. */
    void draw (juce::Graphics& g) const;

    /** The four slow layers drawn straight into a context of component size (the image uses it). */
    void paintLayers (juce::Graphics& g, const Inputs& inputs);

    int getNumRenders() const noexcept { return numRenders; }

private:
    void paintSpace (juce::Graphics& g, float w, float h) const;
    void paintNebulae (juce::Graphics& g, float w, float h, double clock, float coreY);
    void paintArms (juce::Graphics& g, float w, float h, double clock, float coreX, float coreZ);
    void paintFloor (juce::Graphics& g, float w, float h, float coreY) const;

    juce::Image image;
    Inputs renderedFor;
    bool rendered = false;
    int numRenders = 0;
    juce::Path scratch, stroke, clipShape;
};
