#pragma once

#include <juce_graphics/juce_graphics.h>

/** One sphere of the Zurovorez view. Its three coordinates follow the parameters id + ".x", ".y"
    and ".z" (ZurovorezBinding connects them); everything else is view state. */
struct RuzeNode
{
    juce::String id; // parameter prefix, e.g. "zurovorez.dry"
    juce::String label; // drawn under the sphere
    float x = 0.5f, y = 0.5f, z = 0.5f; // 0..1: left to right, bottom to top, depth/amount
    float glow = 0.0f; // transient brightness, set by interaction and signal level, decays
    bool selected = false; // the sphere last pressed
    bool hidden = false; // its module is switched off: not drawn once faded, not clickable
    bool muted = false; // its own level is at zero: drawn dimmed, still clickable
    juce::Colour colour;
    float radius = 8.0f; // base radius in pixels
    float fade = 1.0f; // drawing opacity, moves toward 0 while hidden and toward 1 otherwise
};
